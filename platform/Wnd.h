// Windows and dialogs over Qt widgets. A CWnd object stands for one window, which it may outlive:
// the object exists before its window is created and after it has gone, as a member of another
// object. A CDialog builds its window from a dialog template; handlers are virtual members with
// the conventional names, and every "default processing" step is the Qt widget's own handling of
// the event being dispatched.
//
// Coordinates: client pixels of the window, origin top-left, y downward; window rectangles are
// in screen pixels with the frame included.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AxisExchange.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "WinApp.h"
#include "WinTypes.h"

class QEvent;

namespace plotmeter {

class CDataExchange;
class CScreenSurface;
class CPaintDC;
class CClientDC;
namespace detail {
class DialogWindow;
class EditControl;
class ButtonControl;
}  // namespace detail

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The window, or null before it is created and after it is gone.
  QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
  bool IsWindow() const { return !m_hWnd.isNull(); }

  // The owner object given when the window was created (for a control: its dialog).
  CWnd* GetParent() const { return m_pParentWnd; }

  // A message box owned by this window; returns IDOK, or for MB_YESNO IDYES or IDNO (closed
  // without an answer: IDNO). `type` is MB_OK or MB_YESNO, optionally with MB_ICONEXCLAMATION.
  int MessageBox(const std::string& text, const std::string& caption, UINT type = MB_OK);

  // Places the window: for a top-level window x, y, width and height are its screen rectangle
  // with the frame, for a control its rectangle in its parent's client area.
  void MoveWindow(int x, int y, int nWidth, int nHeight, bool bRepaint = true);
  void MoveWindow(const CRect& rect, bool bRepaint = true) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), bRepaint);
  }
  // SW_SHOW or SW_HIDE; returns whether the window was visible before.
  bool ShowWindow(int nCmdShow);
  bool IsWindowVisible() const;
  void GetWindowRect(CRect* rect) const;
  void GetClientRect(CRect* rect) const;

  // Marks the whole client area (the only form used) for repainting through OnPaint; with
  // bErase the background is cleared first. The repaint comes later, as an event.
  void InvalidateRect(const CRect* rect, bool bErase = true);
  void Invalidate(bool bErase = true) { InvalidateRect(nullptr, bErase); }
  // Carries out a pending repaint now.
  void UpdateWindow();

  void SetFocus();
  std::string GetWindowText() const;
  void SetWindowText(const std::string& text);
  // Selects characters nStart to nEnd of an edit; nEnd -1 selects to the end.
  void SetSel(int nStart, int nEnd);

  // Lets a dialog's window take files dropped onto it, its controls included: a drop that
  // carries local files reaches OnDropFiles once the drop is over. Drops without a local file
  // are refused, and so is every drop while a modal window holds back this window or a window
  // that owns it.
  void DragAcceptFiles(bool bAccept = true);

  // The pixels of the client area as drawn, for windows that draw through device contexts;
  // null for the others and while there is no window.
  const CScreenSurface* GetScreenSurface() const { return m_pSurface.get(); }

  // --- Messages. Each handler's default (the base implementation) is Default().
  virtual void OnPaint();
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  virtual void OnSize(UINT nType, int cx, int cy);
  // The window system has told the window's frame, or a new one: window rectangles read before
  // were of the client area alone where the frame was not known yet. The base does nothing.
  virtual void OnFrameChanged();
  // Asked ahead of every pointer move over the client area; true keeps the cursor as it is,
  // false lets the window set its class cursor (the arrow).
  virtual bool OnSetCursor();
  // A key with a virtual-key code (see Input.h) pressed while the window has the keyboard and
  // no control of it takes the key; nFlags has KF_REPEAT for an auto-repeat. Enter, Esc and F1
  // are the dialog's own and do not arrive here.
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // The local files of a drop (see DragAcceptFiles), full paths in native form, in the drop's
  // order, never none. The base does nothing.
  virtual void OnDropFiles(const std::vector<std::string>& paths);

 protected:
  // The default processing of the message being handled; returns, for OnSetCursor, whether
  // the cursor was set. Outside a handler it does nothing.
  bool Default();

  // Windows that draw through device contexts keep their client area's pixels themselves.
  // Call before the window is created.
  void UseScreenSurface() { m_bUseSurface = true; }
  // What the window shows, for assistive technologies (its caption is its name). Call before
  // the window is created.
  void SetAccessibleDescription(std::string text) { m_strAccessibleDescription = std::move(text); }

 private:
  friend class CDC;
  friend class CPaintDC;
  friend class CClientDC;
  friend class CDialog;
  friend class detail::DialogWindow;
  friend bool DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

  QPointer<QWidget> m_hWnd;
  CWnd* m_pParentWnd = nullptr;
  bool m_bUseSurface = false;
  std::string m_strAccessibleDescription;
  std::unique_ptr<CScreenSurface> m_pSurface;
};

// A dialog built from a template. Modal (DoModal) or modeless (Create).
class CDialog : public CWnd {
 public:
  explicit CDialog(const DialogTemplate& tpl, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  const DialogTemplate& Template() const { return *m_pTemplate; }

  // Creates the window, runs OnInitDialog, shows it and runs until EndDialog; returns the result
  // given to EndDialog, or -1 when the window cannot be created. The window is destroyed before
  // it returns. The owner is the parent given at construction, else the application's main
  // window; a template placed at 0,0 without DS_ABSALIGN, DS_CENTER or DS_CENTERMOUSE opens
  // centred over it.
  int DoModal();
  // Creates the window modeless with pParentWnd as owner, runs OnInitDialog, and shows it when the
  // template is WS_VISIBLE. Returns false when the window already exists.
  bool Create(CWnd* pParentWnd);
  // Ends a modal dialog with nResult; hides a modeless one. The focus leaving its controls
  // as it goes notifies nothing: no handler is asked about a window that is going away.
  void EndDialog(int nResult);
  // Destroys the window now (and the windows it owns); false when there is none.
  bool DestroyWindow();

  // Field exchange: runs DoDataExchange towards the members (true) or the controls (false).
  // Returns false when a field was refused (its notice shown, the focus in its control). Control
  // notifications of this dialog are dropped while it runs.
  bool UpdateData(bool bSaveAndValidate = true);
  bool IsExchangeRunning() const { return m_exchange.IsRunning(); }

  // The control with the given id, or null.
  CWnd* GetDlgItem(int nID) const;
  int GetDefID() const;

  virtual void DoDataExchange(CDataExchange* pDX);
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  // WM_COMMAND: nID is the command (button, menu item, or IDOK / IDCANCEL from the keyboard and
  // frame), nCode the notification (BN_CLICKED, EN_KILLFOCUS; 0 for menus and keys),
  // bFromControl whether a control sent it. Returns whether a handler took it. Control
  // notifications never reach it while an exchange runs.
  virtual bool OnCommand(int nID, int nCode, bool bFromControl);
  // WM_SYSCOMMAND: the frame's commands (close).
  virtual void OnSysCommand(UINT nID, long lParam);
  // A dialog centred on its owner is centred again on its own frame.
  void OnFrameChanged() override;

  // The window's icon (title bar, task bar, minimised); bBigIcon selects nothing here, as the
  // toolkit takes every size from the one icon.
  void SetIcon(HICON hIcon, bool bBigIcon);

 protected:
  // The default handling of a system command: SC_CLOSE cancels the dialog.
  void DefaultSysCommand(UINT nID);

  // Makes DoModal hold back the input of the owner's window alone, as a modal dialog of the
  // classic desktop disables just its owner, instead of the toolkit's window modality, which
  // also blocks every other window the owner owns. Pressing on the owner brings the dialog to
  // the front. Call before DoModal.
  void BlockOwnerOnly() { m_bBlockOwnerOnly = true; }

 private:
  friend class detail::DialogWindow;
  friend class detail::EditControl;
  friend class detail::ButtonControl;

  // Builds the window of the template (owned by ownerWindow, may be null), its menu bar and
  // controls, without showing it; false when the window exists already.
  bool CreateWindowFromTemplate(QWidget* ownerWindow, bool modal);
  // The controls of the template in the client area, in template (and tab) order.
  void BuildControls(QWidget* client);
  // The screen surface that device contexts draw on (see UseScreenSurface).
  void AttachScreenSurface();
  void DispatchControlNotify(int nID, int nCode);
  void DestroyWindowNow();
  // The window has gone (destroyed here or with its owner's window).
  void OnWindowDestroyed();
  // Places the window centred over the owner's window, inside the work area where it fits.
  void CenterOver(CWnd* owner);

  const DialogTemplate* m_pTemplate;
  CWnd* m_pInitialParent;
  std::map<int, std::unique_ptr<CWnd>> m_controls;
  QPointer<QWidget> m_pFirstTabStop;
  QPointer<QWidget> m_pSwallowPress;
  BaseUnits m_units;
  ExchangeGuard m_exchange;
  bool m_bModal = false;
  bool m_bEnding = false;        // the window is being ended or destroyed
  bool m_bCenterOnShow = false;  // a template at 0,0 without a placing style: centred on its owner
  CWnd* m_pCenteredOver = nullptr;  // the window CenterOver last centred this one on
  bool m_bBlockOwnerOnly = false;
};

// The state of one run of DoDataExchange.
class CDataExchange {
 public:
  CDataExchange(CDialog* pDlgWnd, bool bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  const bool m_bSaveAndValidate;  // true: controls to members
  CDialog* const m_pDlgWnd;

  bool Failed() const { return m_bFailed; }
  // Ends the exchange at control nIDC: the focus goes to it, an edit's whole text is selected.
  // Every exchange call after this does nothing.
  void Fail(int nIDC);

 private:
  bool m_bFailed = false;
};

// Text exchange of a double with an edit. From the control: the axis number rules; a refused
// text raises "Please enter a number." (exclamation icon, the application's name as caption) and
// fails the exchange, leaving `value` unchanged; under AxisRule::Positive so does a number that is
// not greater than 0, with its own notice. To the control: 15 significant digits. Returns false
// when the exchange has failed (now or earlier).
bool DDX_Text(CDataExchange* pDX, int nIDC, double& value, AxisRule rule = AxisRule::AnyNumber);
// Text exchange of a whole number from nMin to nMax with an edit. From the control: the text as
// ReadWholeNumber reads it; any other text, or a number outside the range, raises "Please enter
// a whole number from <nMin> to <nMax>." (exclamation icon, the application's name as caption)
// and fails the exchange, leaving `value` unchanged. To the control: its decimal digits.
// Returns false when the exchange has failed (now or earlier).
bool DDX_Text(CDataExchange* pDX, int nIDC, int& value, int nMin, int nMax);
// Text exchange of a string with any control, unchanged either way.
bool DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);

}  // namespace plotmeter
