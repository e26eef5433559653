// Plain types and constants of the window layer: rectangles and points in pixels, command and
// result ids, message-box and window styles. Values are the conventional ones of the classic
// desktop API, so that templates and handlers can be written with the numbers they are known by.
#pragma once

#include <cstdint>

namespace plotmeter {

using UINT = unsigned int;
using DWORD = std::uint32_t;

// A point in pixels: x to the right, y downward.
struct CPoint {
  int x = 0;
  int y = 0;
  constexpr CPoint() = default;
  constexpr CPoint(int px, int py) : x(px), y(py) {}
  friend constexpr bool operator==(CPoint a, CPoint b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(CPoint a, CPoint b) { return !(a == b); }
};

// A rectangle in pixels; right and bottom are exclusive (width = right - left).
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  // Swaps the edges where needed so that left <= right and top <= bottom.
  constexpr void NormalizeRect() {
    if (left > right) {
      int t = left;
      left = right;
      right = t;
    }
    if (top > bottom) {
      int t = top;
      top = bottom;
      bottom = t;
    }
  }
  friend constexpr bool operator==(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// Dialog results and the commands of the standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int ID_HELP = 0xE146;

// Message-box types (the button set is always OK here) and icons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_YESNO = 0x00000004;  // Yes and No buttons; the box returns IDYES or IDNO
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// System commands; the low four bits of a system command id are the system's own.
constexpr UINT SC_CLOSE = 0xF060;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;

// Control styles.
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD ES_LEFT = 0x00;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_NOPREFIX = 0x80;

// Control notifications.
constexpr int BN_CLICKED = 0;
constexpr int EN_KILLFOCUS = 0x0200;

}  // namespace plotmeter
