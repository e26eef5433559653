#include "Wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <cmath>

#include "Accessibility.h"
#include "CommonControlsPrivate.h"
#include "Dc.h"
#include "WinApp.h"
#include "WndPrivate.h"

namespace plotmeter {

namespace detail {

namespace {
QPointer<QWidget> g_mouseWindow;

// The client pixel under a pointer position: positions fall between whole client pixels on a
// screen of a fractional pixel ratio, and the pixel is the one the position lies in.
CPoint ClientPoint(const QPointF& p) {
  return CPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}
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
    case Dispatch::DoubleClick:
      QDialog::mouseDoubleClickEvent(static_cast<QMouseEvent*>(m_pEvent));
      return true;
    case Dispatch::Move:
      QDialog::mouseMoveEvent(static_cast<QMouseEvent*>(m_pEvent));
      return true;
    case Dispatch::Resize:
      QDialog::resizeEvent(static_cast<QResizeEvent*>(m_pEvent));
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
      break;
  }
  QWidget::keyPressEvent(e);
}

void DialogWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (m_pOwner) m_pOwner->OnSysCommand(SC_CLOSE, 0);
}

void DialogWindow::paintEvent(QPaintEvent* e) {
  if (!m_pOwner || !m_pOwner->m_pSurface) return QDialog::paintEvent(e);
  CScreenSurface& s = *m_pOwner->m_pSurface;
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

void DialogWindow::Press(QMouseEvent* e, Dispatch kind) {
  SetMouseWindow(this);
  if (!m_pOwner)
    return kind == Dispatch::Press ? QDialog::mousePressEvent(e)
                                   : QDialog::mouseDoubleClickEvent(e);
  Current current(this, e, kind);
  const CPoint point = ClientPoint(e->position());
  CDialog* owner = m_pOwner;
  if (e->button() == Qt::LeftButton)
    owner->OnLButtonDown(0, point);
  else if (e->button() == Qt::RightButton)
    owner->OnRButtonDown(0, point);
  else
    CallDefault();
}

// Dialog windows count no double clicks: the second press is a press like the first.
void DialogWindow::mousePressEvent(QMouseEvent* e) { Press(e, Dispatch::Press); }
void DialogWindow::mouseDoubleClickEvent(QMouseEvent* e) { Press(e, Dispatch::DoubleClick); }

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
  if (m_pOwner->m_pSurface) m_pOwner->m_pSurface->Resize(width(), height(), devicePixelRatioF());
  Current current(this, e, Dispatch::Resize);
  m_pOwner->OnSize(0, width(), height());
}

void EditControl::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() == Qt::PopupFocusReason) return;
  QWidget* taker = QApplication::focusWidget();
  const unsigned boxes = MessageBoxSerial();
  m_pDialog->DispatchControlNotify(m_nID, EN_KILLFOCUS);
  if (e->reason() == Qt::MouseFocusReason && MessageBoxSerial() != boxes) {
    if (auto* button = dynamic_cast<ButtonControl*>(taker)) {
      button->DropNextPress();
      // The press that moved the focus is being delivered now; a later one is a new click.
      QPointer<ButtonControl> guard(button);
      QTimer::singleShot(0, button, [guard] {
        if (guard) guard->KeepNextPress();
      });
    }
  }
}

GroupBoxControl::GroupBoxControl(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupBoxControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm(font());
  const int top = fm.height() / 2;
  const QRect frame(0, top, width() - 2, height() - top - 2);
  const QPalette& pal = palette();
  // Etched: a dark line with a light one beside it.
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(frame.translated(1, 1));
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(frame);
  if (m_title.isEmpty()) return;
  const int x = fm.averageCharWidth();
  const int w = fm.horizontalAdvance(m_title);
  p.fillRect(QRect(x - 2, 0, w + 4, fm.height()), pal.color(QPalette::Window));
  p.setPen(pal.color(QPalette::WindowText));
  p.drawText(QRect(x, 0, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             m_title);
}

ButtonControl::ButtonControl(CDialog* dialog, int id, const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
  connect(this, &QPushButton::clicked, this,
          [dialog, id] { dialog->DispatchControlNotify(id, BN_CLICKED); });
}

void ButtonControl::mousePressEvent(QMouseEvent* e) {
  if (m_bDropPress) {
    m_bDropPress = false;
    e->accept();
    return;
  }
  QPushButton::mousePressEvent(e);
}

void ButtonControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (m_bDropPress) {
    m_bDropPress = false;
    e->accept();
    return;
  }
  QPushButton::mouseDoubleClickEvent(e);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// CWnd

namespace {

QMargins FrameMargins(const QWidget* w) {
  const QWindow* handle = w->windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

}  // namespace

CWnd::~CWnd() = default;

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
  return ShowMessageBox(GetSafeHwnd(), text, caption, type);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, bool) {
  QWidget* w = GetSafeHwnd();
  if (!w) return;
  if (w->isWindow()) {
    // Where the window system does not tell the frame before the window is shown, the rectangle
    // is taken as the client area's.
    const QMargins frame = FrameMargins(w);
    const int extraW = frame.left() + frame.right(), extraH = frame.top() + frame.bottom();
    w->move(x, y);
    w->resize(std::max(nWidth - extraW, 0), std::max(nHeight - extraH, 0));
  } else {
    w->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
  }
}

bool CWnd::ShowWindow(int nCmdShow) {
  QWidget* w = GetSafeHwnd();
  if (!w) return false;
  const bool was = w->isVisible();
  if (nCmdShow == SW_HIDE)
    w->hide();
  else
    w->show();
  return was;
}

bool CWnd::IsWindowVisible() const {
  const QWidget* w = GetSafeHwnd();
  return w && w->isVisible();
}

void CWnd::GetWindowRect(CRect* rect) const {
  const QWidget* w = GetSafeHwnd();
  if (!rect) return;
  if (!w) {
    *rect = CRect();
    return;
  }
  if (w->isWindow()) {
    const QMargins m = FrameMargins(w);
    const QRect g = w->geometry();
    *rect = CRect(g.x() - m.left(), g.y() - m.top(), g.x() + g.width() + m.right(),
                  g.y() + g.height() + m.bottom());
  } else {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    *rect = CRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
  }
}

void CWnd::GetClientRect(CRect* rect) const {
  if (!rect) return;
  const QWidget* w = GetSafeHwnd();
  if (auto* dw = dynamic_cast<const detail::DialogWindow*>(w)) w = dw->Client();
  *rect = w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

void CWnd::InvalidateRect(const CRect*, bool bErase) {
  QWidget* w = GetSafeHwnd();
  if (!w) return;
  if (m_pSurface) {
    m_pSurface->paintPending = true;
    m_pSurface->erasePending = m_pSurface->erasePending || bErase;
  }
  w->update();
}

void CWnd::UpdateWindow() {
  QWidget* w = GetSafeHwnd();
  if (w && w->isVisible() && (!m_pSurface || m_pSurface->paintPending)) w->repaint();
}

void CWnd::SetFocus() {
  if (QWidget* w = GetSafeHwnd()) w->setFocus(Qt::OtherFocusReason);
}

std::string CWnd::GetWindowText() const {
  const QWidget* w = GetSafeHwnd();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text().toStdString();
  if (auto* group = dynamic_cast<const detail::GroupBoxControl*>(w))
    return group->Title().toStdString();
  return w ? w->windowTitle().toStdString() : std::string();
}

void CWnd::SetWindowText(const std::string& text) {
  QWidget* w = GetSafeHwnd();
  const QString t = QString::fromStdString(text);
  // Rewriting a text that is already there would only move the caret of an edit being typed in.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text() != t) edit->setText(t);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text() != t) label->setText(t);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(t);
  } else if (auto* group = dynamic_cast<detail::GroupBoxControl*>(w)) {
    group->SetTitle(t);
  } else if (w) {
    w->setWindowTitle(t);
  }
}

void CWnd::SetSel(int nStart, int nEnd) {
  auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd());
  if (!edit) return;
  if (nStart == 0 && nEnd == -1)
    edit->selectAll();
  else
    edit->setSelection(nStart, (nEnd < 0 ? static_cast<int>(edit->text().size()) : nEnd) - nStart);
}

void CWnd::OnPaint() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
bool CWnd::OnSetCursor() { return Default(); }

bool CWnd::Default() {
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(GetSafeHwnd())) return dw->CallDefault();
  return false;
}

// ---------------------------------------------------------------------------------------------
// CDialog

namespace {

Qt::WindowFlags FlagsFor(const DialogTemplate& tpl, bool owned) {
  Qt::WindowFlags f = (owned && !(tpl.style & WS_THICKFRAME)) ? Qt::Dialog : Qt::Window;
  f |= Qt::CustomizeWindowHint;
  if ((tpl.style & WS_CAPTION) == WS_CAPTION) f |= Qt::WindowTitleHint;
  if (tpl.style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((tpl.style & WS_SYSMENU) && (tpl.style & WS_MINIMIZEBOX)) f |= Qt::WindowMinimizeButtonHint;
  return f;
}

QWidget* MakeControl(CDialog* dialog, const ControlTemplate& c, QWidget* parent) {
  const QString text = QString::fromStdString(c.text);
  switch (c.kind) {
    case ControlKind::DefPushButton:
    case ControlKind::PushButton: {
      auto* b = new detail::ButtonControl(dialog, c.id, text, parent);
      b->setAutoDefault(true);
      b->setDefault(c.kind == ControlKind::DefPushButton);
      b->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      return b;
    }
    case ControlKind::GroupBox:
      return new detail::GroupBoxControl(text, parent);
    case ControlKind::LText: {
      auto* l = new QLabel(parent);
      l->setTextFormat(Qt::PlainText);
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      l->setText(text);
      l->setFocusPolicy(Qt::NoFocus);
      return l;
    }
    case ControlKind::EditText: {
      auto* e = new detail::EditControl(dialog, c.id, parent);
      e->setFrame((c.style & WS_BORDER) != 0);
      e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      e->setMaxLength(INT_MAX);
      e->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      return e;
    }
    case ControlKind::Icon: {
      auto* l = new QLabel(parent);
      l->setFocusPolicy(Qt::NoFocus);
      if (c.icon) l->setPixmap(c.icon()->pixmap(32, 32));
      return l;
    }
    case ControlKind::AutoRadioButton:
    case ControlKind::UpDown:
    case ControlKind::Progress:
      return detail::MakeCommonControl(c, parent);
  }
  return nullptr;
}

// Holds back the user's input to one window (its own widgets, not the other windows it owns)
// while the object lives; a press there brings `front` to the front instead.
class OwnerInputBlock : public QObject {
 public:
  OwnerInputBlock(QWidget* owner, QWidget* front) : m_pOwner(owner), m_pFront(front) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~OwnerInputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }
  OwnerInputBlock(const OwnerInputBlock&) = delete;
  OwnerInputBlock& operator=(const OwnerInputBlock&) = delete;

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_pOwner || w->window() != m_pOwner) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (m_pFront) {
          m_pFront->raise();
          m_pFront->activateWindow();
        }
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        return true;
      case QEvent::Close:
        return e->spontaneous() && w == m_pOwner.data();  // the frame's close box
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> m_pOwner;
  QPointer<QWidget> m_pFront;
};

// Runs a dialog window until it is done (or gone) in a nested loop of its own, with no
// toolkit modality; returns its result, or -1 when the window went.
int RunWithoutModality(QDialog* dw) {
  QEventLoop loop;
  QPointer<QDialog> guard(dw);
  QObject::connect(dw, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(dw, &QObject::destroyed, &loop, &QEventLoop::quit);
  dw->show();
  loop.exec(QEventLoop::DialogExec);
  return guard ? guard->result() : -1;
}

}  // namespace

CDialog::CDialog(const DialogTemplate& tpl, CWnd* pParentWnd)
    : m_pTemplate(&tpl), m_pInitialParent(pParentWnd) {}

CDialog::~CDialog() { DestroyWindowNow(); }

void CDialog::DestroyWindowNow() {
  QWidget* w = GetSafeHwnd();
  m_bEnding = true;
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(w)) dw->Detach();
  delete w;
  OnWindowDestroyed();
}

void CDialog::OnWindowDestroyed() {
  m_bEnding = false;
  m_hWnd = nullptr;
  m_controls.clear();
  m_pSurface.reset();
}

bool CDialog::CreateWindowFromTemplate(QWidget* ownerWindow, bool modal) {
  if (IsWindow()) return false;
  const DialogTemplate& tpl = *m_pTemplate;
  auto* window = new detail::DialogWindow(this, ownerWindow, FlagsFor(tpl, ownerWindow != nullptr));
  m_hWnd = window;
  // The platform window now, so that its frame is known (where the window system tells it
  // before the window is shown) to the window rectangles read and set before showing.
  (void)window->winId();
  m_bModal = modal;
  window->setWindowTitle(QString::fromStdString(tpl.caption));
  const QFont font = DialogFont(tpl.fontName, tpl.fontPoints);
  window->setFont(font);
  m_units = DialogUnitsFor(tpl, font);

  int menuHeight = 0;
  QWidget* client = window;
  if (tpl.menu) {
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    for (const PopupTemplate& popup : tpl.menu->popups) {
      QMenu* menu = bar->addMenu(QString::fromStdString(popup.text));
      for (const MenuItemTemplate& item : popup.items) {
        if (item.IsSeparator()) {
          menu->addSeparator();
          continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, window,
                         [this, id] { OnCommand(id, 0, false); });
      }
    }
    menuHeight = bar->sizeHint().height();
    client = new QWidget(window);
    window->SetClient(client);
    bar->setGeometry(0, 0, 0, menuHeight);
  }

  const CRect size = MapDialogRect(0, 0, tpl.cx, tpl.cy, m_units);
  client->setGeometry(0, menuHeight, size.Width(), size.Height());
  if (tpl.menu) window->findChild<QMenuBar*>()->setGeometry(0, 0, size.Width(), menuHeight);
  if (tpl.style & WS_THICKFRAME)
    window->resize(size.Width(), size.Height() + menuHeight);
  else
    window->setFixedSize(size.Width(), size.Height() + menuHeight);
  if (tpl.style & DS_ABSALIGN) {
    const CRect pos = MapDialogRect(tpl.x, tpl.y, 0, 0, m_units);
    window->move(pos.left, pos.top);
  }
  m_bCenterOnShow =
      !(tpl.style & (DS_ABSALIGN | DS_CENTER | DS_CENTERMOUSE)) && tpl.x == 0 && tpl.y == 0;

  QWidget* previousTabStop = nullptr;
  m_pFirstTabStop = nullptr;
  std::vector<QWidget*> groups;
  std::vector<QWidget*> built;
  for (const ControlTemplate& c : tpl.controls) {
    QWidget* w = MakeControl(this, c, client);
    built.push_back(w);
    if (!w) continue;
    if (!(c.style & WS_VISIBLE)) w->hide();
    const CRect r = MapDialogRect(c.x, c.y, c.cx, c.cy, m_units);
    if (c.kind == ControlKind::Icon)
      w->setGeometry(r.left, r.top, 32, 32);  // an icon control takes the icon's own size
    else
      w->setGeometry(r.left, r.top, r.Width(), r.Height());
    if (c.kind == ControlKind::GroupBox) groups.push_back(w);
    if (c.style & WS_TABSTOP) {
      if (previousTabStop)
        QWidget::setTabOrder(previousTabStop, w);
      else
        m_pFirstTabStop = w;
      previousTabStop = w;
    }
    if (c.id != -1) {
      auto wrapper = std::make_unique<CWnd>();
      wrapper->m_hWnd = w;
      wrapper->m_pParentWnd = this;
      m_controls[c.id] = std::move(wrapper);
    }
  }
  // Frames lie behind the controls they surround.
  for (QWidget* g : groups) g->lower();
  detail::ConnectCommonControls(tpl, built, window);
  SetAccessibleNames(window, tpl, built, m_strAccessibleDescription);

  if (m_bUseSurface) {
    m_pSurface = std::make_unique<CScreenSurface>();
    m_pSurface->background = window->palette().color(QPalette::Window).rgb();
    m_pSurface->Resize(window->width(), window->height(), window->devicePixelRatioF());
    window->setAttribute(Qt::WA_OpaquePaintEvent);
    window->setMouseTracking(true);
  }
  return true;
}

int CDialog::DoModal() {
  if (IsWindow()) return -1;
  CWnd* owner = m_pInitialParent ? m_pInitialParent : AfxGetMainWnd();
  if (owner == this || (owner && !owner->IsWindow())) owner = nullptr;
  m_pParentWnd = owner;
  if (!CreateWindowFromTemplate(owner ? owner->GetSafeHwnd() : nullptr, true)) return -1;
  QWidget* window = GetSafeHwnd();
  std::unique_ptr<OwnerInputBlock> block;
  if (owner && m_bBlockOwnerOnly)
    block = std::make_unique<OwnerInputBlock>(owner->GetSafeHwnd(), window);
  else  // a box owned by a window holds back that window and its other windows; one without owner,
        // the program
    window->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  if (OnInitDialog() && m_pFirstTabStop) m_pFirstTabStop->setFocus(Qt::TabFocusReason);
  if (m_bCenterOnShow && owner) CenterOver(owner);
  const QPointer<QWidget> active(QApplication::activeWindow());
  int result = -1;
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(GetSafeHwnd())) {
    // EndDialog may already have run inside OnInitDialog.
    if (!m_bModal)
      result = dw->result();
    else if (block)
      result = RunWithoutModality(dw);
    else
      result = dw->exec();
  }
  DestroyWindowNow();
  ReactivateAfterModal(owner && owner->IsWindow() ? owner->GetSafeHwnd() : nullptr, active.data());
  return result;
}

bool CDialog::Create(CWnd* pParentWnd) {
  if (IsWindow()) return false;
  m_pParentWnd = pParentWnd;
  if (!CreateWindowFromTemplate(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, false))
    return false;
  if (OnInitDialog() && m_pFirstTabStop) m_pFirstTabStop->setFocus(Qt::TabFocusReason);
  if (GetSafeHwnd() && (m_pTemplate->style & WS_VISIBLE)) GetSafeHwnd()->show();
  return true;
}

void CDialog::CenterOver(CWnd* owner) {
  QWidget* w = GetSafeHwnd();
  if (!w || !owner || !owner->IsWindow()) return;
  CRect mine, theirs;
  GetWindowRect(&mine);
  owner->GetWindowRect(&theirs);
  const CRect work = GetWorkArea();
  int x = theirs.left + (theirs.Width() - mine.Width()) / 2;
  int y = theirs.top + (theirs.Height() - mine.Height()) / 2;
  // Kept on the work area where it fits.
  x = std::max(work.left, std::min(x, work.right - mine.Width()));
  y = std::max(work.top, std::min(y, work.bottom - mine.Height()));
  w->move(x, y);
}

bool CDialog::DestroyWindow() {
  if (!IsWindow()) return false;
  DestroyWindowNow();
  return true;
}

void CDialog::EndDialog(int nResult) {
  auto* dw = dynamic_cast<detail::DialogWindow*>(GetSafeHwnd());
  if (!dw) return;
  if (m_bModal && !dw->isVisible()) {
    // Not running yet (EndDialog inside OnInitDialog): DoModal returns at once.
    dw->setResult(nResult);
    m_bModal = false;
    return;
  }
  m_bEnding = true;
  dw->done(nResult);
  m_bEnding = false;
}

bool CDialog::UpdateData(bool bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  ++m_nExchangeDepth;
  DoDataExchange(&dx);
  --m_nExchangeDepth;
  return !dx.Failed();
}

CWnd* CDialog::GetDlgItem(int nID) const {
  auto it = m_controls.find(nID);
  return it == m_controls.end() || !it->second->IsWindow() ? nullptr : it->second.get();
}

int CDialog::GetDefID() const {
  for (const ControlTemplate& c : m_pTemplate->controls)
    if (c.kind == ControlKind::DefPushButton) return c.id;
  return IDOK;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(int nID, int, bool) {
  switch (nID) {
    case IDOK:
      OnOK();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    case ID_HELP:
      if (CWinApp* app = AfxGetApp()) return app->OnCommand(ID_HELP);
      return false;
    default:
      return false;
  }
}

void CDialog::OnSysCommand(UINT nID, long) { DefaultSysCommand(nID); }

CMenu* CDialog::GetSystemMenu(bool) { return nullptr; }

void CDialog::SetIcon(HICON hIcon, bool) {
  if (QWidget* w = GetSafeHwnd(); w && hIcon) w->setWindowIcon(*hIcon);
}

void CDialog::DefaultSysCommand(UINT nID) {
  if ((nID & 0xFFF0) == SC_CLOSE) OnCommand(IDCANCEL, 0, false);
}

void CDialog::DispatchControlNotify(int nID, int nCode) {
  if (m_nExchangeDepth > 0) return;  // an exchange is running: its own focus changes do not count
  if (m_bEnding) return;
  OnCommand(nID, nCode, true);
}

// ---------------------------------------------------------------------------------------------
// Field exchange

void CDataExchange::Fail(int nIDC) {
  m_bFailed = true;
  if (CWnd* control = m_pDlgWnd->GetDlgItem(nIDC)) {
    control->SetFocus();
    control->SetSel(0, -1);
  }
}

bool DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  if (pDX->Failed()) return false;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  if (!control) return true;
  if (pDX->m_bSaveAndValidate)
    value = control->GetWindowText();
  else
    control->SetWindowText(value);
  return true;
}

}  // namespace plotmeter
