// Keyboard state and pointer input made by the program: what a window needs to move the pointer
// and click from the keyboard. Positions are client pixels of the window, y downward.
#pragma once

#include "WinTypes.h"

namespace plotmeter {

class CWnd;

// Virtual-key codes of the keys that reach OnKeyDown.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;  // Alt
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;

// The nFlags of the mouse-button handlers: Shift or Ctrl was down at the press.
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// OnKeyDown's nFlags: the key was already down (an auto-repeat).
constexpr UINT KF_REPEAT = 0x4000;

// The client pixel a pointer position lies in: the toolkit gives positions in client pixels,
// fractional on a screen whose pixel ratio is not whole, and client pixel p takes the positions
// from p up to p + 1 (the device pixels CScreenSurface maps to it). Every pointer event and
// everything that follows the pointer (the magnifier) takes its pixel from here.
CPoint ClientPixelAt(double x, double y);

// The state of a key as of the key message being handled: negative (the high bit set) while it
// is down. Only VK_SHIFT, VK_CONTROL and VK_MENU are known here; every other key reads 0.
short GetKeyState(int nVirtKey);

// Whether the program may move the system pointer on this window system: Wayland does not let
// it; X11, Windows, macOS and the offscreen platform (which keeps a pointer of its own) do.
bool CanMoveSystemPointer();

// Moves the pointer to `point` of pWnd as the mouse would: the window receives the cursor query
// and the pointer move at once, through its own handlers. Where `canMoveSystemPointer` says so
// (asked after the handlers ran), the system pointer then goes there too; the move that the
// window system reports for it is not delivered again. Returns whether the system pointer was
// moved.
bool SendPointerMove(CWnd* pWnd, CPoint point,
                     bool (*canMoveSystemPointer)() = &CanMoveSystemPointer);

// A press and release of the left (bRight false) or right button at `point` of pWnd, delivered
// to its handlers as the mouse would deliver them.
void SendButtonClick(CWnd* pWnd, CPoint point, bool bRight);

namespace detail {
// The virtual-key code of a toolkit key (Qt::Key), or 0 when it has none here.
UINT VirtualKeyFromToolkitKey(int key);
}  // namespace detail

}  // namespace plotmeter
