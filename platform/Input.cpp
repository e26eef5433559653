#include "Input.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <deque>

#include "Wnd.h"

namespace plotmeter {

namespace {

int g_canMoveOverride = -1;

// Drops the moves that the window system reports after the program moved the pointer, which
// the window has had already. They come in the order the program made them, possibly several
// behind: a reported move to one of the positions waited for is dropped with those before it;
// a move to anywhere else is the user's own and ends the wait. Lives as a child of the window.
class PointerEcho : public QObject {
 public:
  explicit PointerEcho(QWidget* window) : QObject(window) { window->installEventFilter(this); }
  void Expect(QPoint global) {
    if (m_expected.size() == kMaxPending) m_expected.pop_front();
    m_expected.push_back(global);
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseMove || !e->spontaneous() || m_expected.empty()) return false;
    const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    const auto echo = std::find(m_expected.begin(), m_expected.end(), at);
    const bool isEcho = echo != m_expected.end();
    m_expected.erase(m_expected.begin(), isEcho ? echo + 1 : m_expected.end());
    return isEcho;
  }

 private:
  // Moves the window system dropped (no echo for a move to where the pointer already was)
  // must not pile up.
  static constexpr std::size_t kMaxPending = 16;
  std::deque<QPoint> m_expected;
};

void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons,
                QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

short GetKeyState(int nVirtKey) {
  Qt::KeyboardModifier modifier;
  switch (nVirtKey) {
    case VK_SHIFT:
      modifier = Qt::ShiftModifier;
      break;
    case VK_CONTROL:
      modifier = Qt::ControlModifier;
      break;
    case VK_MENU:
      modifier = Qt::AltModifier;
      break;
    default:
      return 0;
  }
  return (QGuiApplication::keyboardModifiers() & modifier) ? static_cast<short>(-0x8000) : 0;
}

bool CanMoveSystemPointer() {
  if (g_canMoveOverride >= 0) return g_canMoveOverride != 0;
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void OverrideCanMoveSystemPointer(int bCan) { g_canMoveOverride = bCan < 0 ? -1 : (bCan != 0); }

bool SendPointerMove(CWnd* pWnd, CPoint point) {
  const QPointer<QWidget> w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!w) return false;
  const QPoint local(point.x, point.y);
  SendMouse(w, QEvent::MouseMove, local, Qt::NoButton, QGuiApplication::mouseButtons());
  // The handler may have run a modal box, or ended the window.
  if (!w || !CanMoveSystemPointer()) return false;
  auto* echo = w->findChild<PointerEcho*>(QString(), Qt::FindDirectChildrenOnly);
  if (!echo) echo = new PointerEcho(w);
  const QPoint global = w->mapToGlobal(local);
  echo->Expect(global);
  QCursor::setPos(global);
  return true;
}

void SendButtonClick(CWnd* pWnd, CPoint point, bool bRight) {
  const QPointer<QWidget> w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!w) return;
  const QPoint local(point.x, point.y);
  const Qt::MouseButton button = bRight ? Qt::RightButton : Qt::LeftButton;
  SendMouse(w, QEvent::MouseButtonPress, local, button, button);
  if (w) SendMouse(w, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

namespace detail {

UINT VirtualKeyFromToolkitKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    default:
      return 0;
  }
}

}  // namespace detail

}  // namespace plotmeter
