// Check marks on the items of a window's menu bar, by command id.
#pragma once

#include "WinTypes.h"

namespace plotmeter {

class CWnd;

constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;

// Puts the check mark on (MF_CHECKED) or takes it off (MF_UNCHECKED) the item of pWnd's menu bar
// that sends command nIDCheckItem. Returns the item's previous state, MF_CHECKED or
// MF_UNCHECKED, or -1 when the window has no such item. Choosing the item leaves its mark as it
// is: only this call changes it.
int CheckMenuItem(CWnd* pWnd, UINT nIDCheckItem, UINT nCheck);
// MF_CHECKED or MF_UNCHECKED for the item of pWnd's menu bar that sends nID; -1 without one.
int GetMenuCheck(const CWnd* pWnd, UINT nID);
// Gives the item of pWnd's menu bar that sends nID the key sequence `keys` (as QKeySequence reads
// it, "Ctrl+S"), shown beside it and working in every window of the program; false without such
// an item.
bool SetMenuItemShortcut(CWnd* pWnd, UINT nID, const char* keys);

}  // namespace plotmeter
