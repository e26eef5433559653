// The common controls a dialog template can hold besides buttons, texts and edits: automatic
// radio buttons, the up-down control beside an edit and the progress bar; their control
// objects; and the exchange routines that bind a radio group or a control object to a dialog.
#pragma once

#include "Dialog.h"

namespace plotmeter {

// Button styles.
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;

// Up-down control styles.
constexpr DWORD UDS_WRAP = 0x01;         // not supported: the position stops at the range's ends
constexpr DWORD UDS_SETBUDDYINT = 0x02;  // each new position is written into the buddy as its text
constexpr DWORD UDS_ALIGNRIGHT = 0x04;   // sits inside the buddy's right edge; the buddy narrows
constexpr DWORD UDS_AUTOBUDDY = 0x10;    // the buddy is the control before it in the template
constexpr DWORD UDS_ARROWKEYS = 0x20;    // the Up and Down keys in the buddy step the position

// Progress bar styles.
constexpr DWORD PBS_SMOOTH = 0x01;  // a continuous bar (the only look offered)

// The object of a progress bar of a dialog, bound with DDX_Control. Positions are clamped into
// the range. A position that changes the bar's filled length by at least one pixel is painted
// at once, without returning to the event loop, so that the bar moves on screen while its
// caller holds the event loop for a long computation; smaller changes, and changes within
// 20 ms of the last paint, wait for a later one.
class CProgressCtrl : public CWnd {
 public:
  CProgressCtrl();
  ~CProgressCtrl() override;
  // The range, lower to upper, any ints with lower <= upper (an empty range shows an empty
  // bar); the position is clamped into it.
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  // Returns the previous position.
  int SetPos(int nPos);
  int GetPos() const;
};

// The object of an up-down control of a dialog, bound with DDX_Control. The Up arrow moves
// the position towards the upper bound of the range (which may be below the lower one).
class CSpinButtonCtrl : public CWnd {
 public:
  CSpinButtonCtrl();
  ~CSpinButtonCtrl() override;
  void SetRange32(int nLower, int nUpper);
  void SetRange(int nLower, int nUpper) { SetRange32(nLower, nUpper); }
  void GetRange32(int& nLower, int& nUpper) const;
  // Sets the position, clamped into the range, and with UDS_SETBUDDYINT writes it into the
  // buddy; returns the previous position.
  int SetPos32(int nPos);
  // The edit the control serves, or null.
  QWidget* GetBuddy() const;
};

// Binds rControl to the dialog's control nIDC when it is not bound to a window yet (a control
// object outlives the windows of the dialog's openings and is bound again at each). Returns
// false when the exchange has already failed.
bool DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Exchanges the group of automatic radio buttons that starts at nIDC (and runs, in template
// order, to the next control with WS_GROUP) with `value`: the index of the checked button in
// the group, or -1 when none is checked. Writing -1 unchecks them all. Returns false when the
// exchange has already failed.
bool DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

}  // namespace plotmeter
