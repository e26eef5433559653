/*
 * Sends synthetic mouse input to a window and translates key state and key codes between Qt and
 * Windows conventions. SendPointerMove and SendButtonClick both deliver through SendMouse, which
 * runs the window's handlers before it returns. A handler can destroy the window, so both hold it
 * in a QPointer and test that again after sending.
 */
#include "Input.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "PointerEcho.h"
#include "Wnd.h"

namespace plotmeter {

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons,
                QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

CPoint ClientPixelAt(double x, double y) {
  // floor, not a cast: a point at -0.5 is pixel -1, outside the client area, where truncation
  // would give pixel 0.
  return CPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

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
  // -0x8000 as a short has only the high bit set, so a held key tests negative. The low bit, the
  // toggle state in Windows, is never reported.
  return (QGuiApplication::keyboardModifiers() & modifier) ? static_cast<short>(-0x8000) : 0;
}

bool CanMoveSystemPointer() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool SendPointerMove(CWnd* pWnd, CPoint point, bool (*canMoveSystemPointer)()) {
  const QPointer<QWidget> w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!w) return false;
  const QPoint local(point.x, point.y);
  // A move has no button of its own, but the buttons held down are passed on so that handlers can
  // recognise a drag.
  SendMouse(w, QEvent::MouseMove, local, Qt::NoButton, QGuiApplication::mouseButtons());
  // The handler may have run a modal box, or ended the window.
  if (!w || !canMoveSystemPointer()) return false;
  // PointerEcho has no meta-object of its own, which findChild would need to tell it from the
  // window's other children (its actions).
  detail::PointerEcho* echo = nullptr;
  for (QObject* child : w->children())
    if ((echo = dynamic_cast<detail::PointerEcho*>(child))) break;
  if (!echo) echo = new detail::PointerEcho(w);
  const QPoint global = w->mapToGlobal(local);
  // The echo learns the target before the cursor moves, because the system can report that move as
  // a mouse event of its own.
  echo->Expect(global);
  QCursor::setPos(global);
  return true;
}

void SendButtonClick(CWnd* pWnd, CPoint point, bool bRight) {
  const QPointer<QWidget> w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!w) return;
  const QPoint local(point.x, point.y);
  const Qt::MouseButton button = bRight ? Qt::RightButton : Qt::LeftButton;
  // Following Qt's convention, the button state includes the button on its press and no longer on
  // its release.
  SendMouse(w, QEvent::MouseButtonPress, local, button, button);
  if (w) SendMouse(w, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

namespace detail {

// Zero means no mapping; DialogWindow::keyPressEvent then passes the key to QWidget instead of
// calling OnKeyDown.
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
