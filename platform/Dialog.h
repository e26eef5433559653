// Dialogs over Qt widgets: a CDialog builds its window and controls from a dialog template and
// runs modal or modeless; its field exchange (UpdateData, DoDataExchange, the DDX_ calls) moves
// texts and numbers between the controls and the dialog's members.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "AxisExchange.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "Wnd.h"

namespace plotmeter {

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

  // The desktop's standard `key` sends command nID to OnCommand while this window is active, as
  // a menu item's key does in a window with a menu bar. Call once the window exists.
  void AddCommandKey(QKeySequence::StandardKey key, int nID);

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
