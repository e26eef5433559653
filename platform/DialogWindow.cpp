// Event routing of a dialog window: keys, the frame's close, pointer, size and paint events go to
// the dialog object's handlers, with the event being handled kept for Default().
#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

#include "Dc.h"
#include "Input.h"
#include "WinApp.h"
#include "WndPrivate.h"

namespace plotmeter::detail {

namespace {
QPointer<QWidget> g_mouseWindow;

CPoint ClientPoint(const QPointF& p) { return ClientPixelAt(p.x(), p.y()); }
}  // namespace

QWidget* MouseWindow() { return g_mouseWindow.data(); }
void SetMouseWindow(QWidget* w) { g_mouseWindow = w; }

// Marks the event being dispatched for the time of one handler call.
class DialogWindow::Current {
 public:
  Current(DialogWindow* w, QEvent* e, Dispatch kind)
      : m_w(w), m_event(w->m_pEvent), m_kind(w->m_kind) {
    w->m_pEvent = e;
    w->m_kind = kind;
  }
  ~Current() {
    m_w->m_pEvent = m_event;
    m_w->m_kind = m_kind;
  }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;

 private:
  DialogWindow* m_w;
  QEvent* m_event;
  Dispatch m_kind;
};

DialogWindow::DialogWindow(CDialog* owner, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pOwner(owner) {}

DialogWindow::~DialogWindow() {
  if (m_pOwner) m_pOwner->OnWindowDestroyed();
}

bool DialogWindow::CallDefault() {
  switch (m_kind) {
    case Dispatch::Press:
      QDialog::mousePressEvent(static_cast<QMouseEvent*>(m_pEvent));
      return true;
    case Dispatch::Move:
      QDialog::mouseMoveEvent(static_cast<QMouseEvent*>(m_pEvent));
      return true;
    case Dispatch::Resize:
      QDialog::resizeEvent(static_cast<QResizeEvent*>(m_pEvent));
      return true;
    case Dispatch::Key:
      QWidget::keyPressEvent(static_cast<QKeyEvent*>(m_pEvent));
      return true;
    case Dispatch::SetCursor:
      // The class cursor: the arrow over the client area.
      if (testAttribute(Qt::WA_SetCursor)) unsetCursor();
      return true;
    case Dispatch::None:
      return false;
  }
  return false;
}

void DialogWindow::keyPressEvent(QKeyEvent* e) {
  if (!m_pOwner) return QWidget::keyPressEvent(e);
  const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  switch (e->key()) {
    case Qt::Key_Escape:
      if (!plain) break;
      m_pOwner->OnCommand(IDCANCEL, BN_CLICKED, false);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!plain) break;
      // A focused push button takes Enter itself; otherwise it is the default button's command.
      m_pOwner->OnCommand(m_pOwner->GetDefID(), BN_CLICKED, false);
      return;
    case Qt::Key_F1:
      if (!plain) break;
      if (CWinApp* app = AfxGetApp()) app->OnCommand(ID_HELP);
      return;
    default:
      if (const UINT vk = VirtualKeyFromToolkitKey(e->key())) {
        Current current(this, e, Dispatch::Key);
        m_pOwner->OnKeyDown(vk, static_cast<UINT>(std::max(e->count(), 1)),
                            e->isAutoRepeat() ? KF_REPEAT : 0);
        return;
      }
      break;
  }
  QWidget::keyPressEvent(e);
}

std::vector<std::string> DialogWindow::DroppedFiles(const QDropEvent* e) const {
  std::vector<std::string> paths;
  if (!m_pOwner || !acceptDrops() || IsHeldBack(this) || !e->mimeData()) return paths;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile())
      paths.push_back(
          QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absoluteFilePath()).toStdString());
  return paths;
}

void DialogWindow::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void DialogWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (DroppedFiles(e).empty()) return e->ignore();
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

void DialogWindow::dropEvent(QDropEvent* e) {
  std::vector<std::string> paths = DroppedFiles(e);
  if (paths.empty()) return e->ignore();
  e->setDropAction(Qt::CopyAction);
  e->accept();
  // The files are opened once the drop is over, so that the source is not kept waiting by
  // what opening them shows (a message box runs a loop of its own).
  // The call is dropped if the window goes first.
  QMetaObject::invokeMethod(
      this,
      [this, paths = std::move(paths)] {
        if (m_pOwner) m_pOwner->OnDropFiles(paths);
      },
      Qt::QueuedConnection);
}

void DialogWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (m_pOwner) m_pOwner->OnSysCommand(SC_CLOSE, 0);
}

void DialogWindow::paintEvent(QPaintEvent* e) {
  if (!m_pOwner || !m_pOwner->m_pSurface) return QDialog::paintEvent(e);
  CScreenSurface& s = *m_pOwner->m_pSurface;
  s.deferred = false;
  s.Resize(width(), height(), devicePixelRatioF());
  if (s.paintPending) {
    if (s.erasePending) s.Erase();
    s.erasePending = false;
    m_pOwner->OnPaint();
    s.paintPending = false;
  }
  // One image pixel to one screen pixel: the image carries the screen's pixel ratio.
  QPainter painter(this);
  painter.setClipRegion(e->region());
  painter.drawImage(QPoint(0, 0), s.image);
}

void DialogWindow::Press(QMouseEvent* e) {
  SetMouseWindow(this);
  if (!m_pOwner) return QDialog::mousePressEvent(e);
  Current current(this, e, Dispatch::Press);
  const CPoint point = ClientPoint(e->position());
  CDialog* owner = m_pOwner;
  const UINT flags = ((e->modifiers() & Qt::ShiftModifier) ? MK_SHIFT : 0) |
                     ((e->modifiers() & Qt::ControlModifier) ? MK_CONTROL : 0);
  if (e->button() == Qt::LeftButton)
    owner->OnLButtonDown(flags, point);
  else if (e->button() == Qt::RightButton)
    owner->OnRButtonDown(flags, point);
  else
    CallDefault();
}

// Dialog windows count no double clicks: the second press, which the toolkit delivers as a double
// click, is a press like the first. Its default processing is a press's too (the toolkit's own for
// a double click would deliver it again as a press).
void DialogWindow::mousePressEvent(QMouseEvent* e) { Press(e); }
void DialogWindow::mouseDoubleClickEvent(QMouseEvent* e) { Press(e); }

void DialogWindow::mouseMoveEvent(QMouseEvent* e) {
  SetMouseWindow(this);
  if (!m_pOwner) return QDialog::mouseMoveEvent(e);
  CDialog* owner = m_pOwner;
  {
    Current current(this, e, Dispatch::SetCursor);
    owner->OnSetCursor();
  }
  if (!m_pOwner) return;
  Current current(this, e, Dispatch::Move);
  owner->OnMouseMove(0, ClientPoint(e->position()));
}

void DialogWindow::resizeEvent(QResizeEvent* e) {
  if (!m_pOwner) return QDialog::resizeEvent(e);
  if (m_pOwner->m_pSurface && !m_pOwner->m_pSurface->deferred)
    m_pOwner->m_pSurface->Resize(width(), height(), devicePixelRatioF());
  {
    Current current(this, e, Dispatch::Resize);
    m_pOwner->OnSize(0, width(), height());
  }
  CheckFrame();
}

void DialogWindow::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  CheckFrame();
}

QMargins DialogWindow::Frame() const {
  const QWindow* handle = windowHandle();
  if (handle && testAttribute(Qt::WA_WState_Created)) return handle->frameMargins();
  // Not made yet: the frame of the owner's window is the best guess of its own.
  if (auto* owner =
          dynamic_cast<const DialogWindow*>(parentWidget() ? parentWidget()->window() : nullptr))
    return owner->Frame();
  return QMargins();
}

void DialogWindow::PlaceFrame(const QRect& frame) {
  m_placed = frame;
  const QMargins m = Frame();
  const bool fixed = minimumSize() == maximumSize();
  const QSize client = fixed ? size()
                             : QSize(std::max(frame.width() - m.left() - m.right(), 0),
                                     std::max(frame.height() - m.top() - m.bottom(), 0));
  if (!testAttribute(Qt::WA_WState_Created)) {
    // Before the platform window exists, a position counts for the frame: the window manager
    // puts the frame there when it first shows the window, which it has not framed yet.
    move(frame.topLeft());
    resize(client);
  } else {
    setGeometry(QRect(frame.topLeft() + QPoint(m.left(), m.top()), client));
  }
  m_placedSize = client;
}

void DialogWindow::CheckFrame() {
  // The window manager frames a window after it is shown: the client area moves inside the
  // frame, and that move is the first sign of it.
  const QMargins m = Frame();
  if (m == m_frame) return;
  m_frame = m;
  // Placed again on the frame, once, unless the window has been given another size since.
  if (m_placed && size() == m_placedSize) PlaceFrame(*m_placed);
  if (!m.isNull()) m_placed.reset();
  if (m_pOwner) m_pOwner->OnFrameChanged();
}

}  // namespace plotmeter::detail
