/*
 * Carries out the window operations of CWnd on the Qt widget behind it. Each call fetches the
 * widget afresh through GetSafeHwnd, because the object may exist before its window and after it,
 * and without one it does nothing or gives an empty result. Callers work with frame rectangles
 * while Qt's geometry is the client area, so placing and measuring top-level windows both go
 * through the frame's margins. Messages travel the other way: a base handler passes to Default,
 * which has the dialog's widget do Qt's own handling of the current event.
 */
#include "Wnd.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QWindow>

#include "Dc.h"
#include "WinApp.h"
#include "WndPrivate.h"

namespace plotmeter {

namespace {

// A dialog's widget keeps track of its own frame; other windows ask the native handle. Before that
// handle exists the margins are zero, and the frame rectangle equals the client area.
QMargins FrameMargins(const QWidget* w) {
  if (auto* dw = dynamic_cast<const detail::DialogWindow*>(w)) return dw->Frame();
  const QWindow* handle = w->windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

}  // namespace

// Defined here because Wnd.h only forward-declares CScreenSurface, and deleting it through the
// unique_ptr needs the complete type.
CWnd::~CWnd() = default;

QAction* CWnd::MenuItem(int nID) const {
  const QWidget* w = GetSafeHwnd();
  const QMenuBar* bar =
      w ? w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!bar) return nullptr;
  // The search is recursive, so items inside submenus are found too; entries that merely open a
  // submenu are passed over.
  for (QAction* item : bar->findChildren<QAction*>())
    if (!item->menu() && !item->isSeparator() && item->data().toInt() == nID) return item;
  return nullptr;
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
  return ShowMessageBox(GetSafeHwnd(), text, caption, type);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, bool) {
  QWidget* w = GetSafeHwnd();
  if (!w) return;
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(w)) {
    // The whole frame rectangle is handed on, since the frame may not be known yet and PlaceFrame
    // can place it again later.
    dw->PlaceFrame(QRect(x, y, std::max(nWidth, 0), std::max(nHeight, 0)));
  } else if (w->isWindow()) {
    const QMargins frame = FrameMargins(w);
    // With margins of 8 left, right and bottom and 31 on top, a 400 x 300 window at (100, 100)
    // gets a 384 x 261 client area at (108, 131).
    w->setGeometry(x + frame.left(), y + frame.top(),
                   std::max(nWidth - frame.left() - frame.right(), 0),
                   std::max(nHeight - frame.top() - frame.bottom(), 0));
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
    // Screen pixels, unlike the parent coordinates MoveWindow takes for a control, so this
    // rectangle must be converted before it is passed there.
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    *rect = CRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
  }
}

void CWnd::GetClientRect(CRect* rect) const {
  if (!rect) return;
  const QWidget* w = GetSafeHwnd();
  // A dialog's client area can be a widget of its own, so its size is taken from there. A null w
  // passes through the cast and ends as an empty rectangle.
  if (auto* dw = dynamic_cast<const detail::DialogWindow*>(w)) w = dw->Client();
  *rect = w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

void CWnd::InvalidateRect(const CRect*, bool bErase) {
  QWidget* w = GetSafeHwnd();
  if (!w) return;
  if (m_pSurface) {
    m_pSurface->paintPending = true;
    // An erase once asked for stays pending: Invalidate(true) followed by Invalidate(false) still
    // clears the background.
    m_pSurface->erasePending = m_pSurface->erasePending || bErase;
  }
  w->update();
}

void CWnd::UpdateWindow() {
  QWidget* w = GetSafeHwnd();
  // Windows without a surface keep no pending flag here, so they are repainted on every call while
  // visible.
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
  // GroupBoxControl declares no Q_OBJECT, so qobject_cast cannot be used for it.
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

// Qt takes a start and a length: (2, 5) selects 3 characters, and (2, -1) in a text of 7 selects
// 5.
void CWnd::SetSel(int nStart, int nEnd) {
  auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd());
  if (!edit) return;
  if (nStart == 0 && nEnd == -1)
    edit->selectAll();
  else
    edit->setSelection(nStart, (nEnd < 0 ? static_cast<int>(edit->text().size()) : nEnd) - nStart);
}

void CWnd::DragAcceptFiles(bool bAccept) {
  QWidget* w = GetSafeHwnd();
  if (!w) return;
  w->setAcceptDrops(bAccept);
  // A drop over a control goes to the window, as an edit would otherwise take a file's name
  // as text.
  for (QWidget* child : w->findChildren<QWidget*>()) child->setAcceptDrops(false);
}

void CWnd::OnPaint() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnFrameChanged() {}
bool CWnd::OnSetCursor() { return Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnDropFiles(const std::vector<std::string>&) {}

// Only a dialog's widget keeps the event being handled; for any other window, or none, the answer
// is false.
bool CWnd::Default() {
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(GetSafeHwnd())) return dw->CallDefault();
  return false;
}

}  // namespace plotmeter
