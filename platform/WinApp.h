// The application object, message boxes, cursors and the desktop's work area.
#pragma once

#include <string>

#include "WinTypes.h"

class QIcon;
class QWidget;

namespace plotmeter {

class CWnd;

// --- Cursors. A handle names a shared cursor; nothing is ever destroyed.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
struct CursorObject;
using HCURSOR = const CursorObject*;

// A standard cursor (IDC_ARROW, IDC_CROSS, IDC_WAIT), or null for another id.
HCURSOR LoadStandardCursor(int nIDCursor);
// Makes hCursor the cursor of the window that is handling the current pointer message (or was
// the last to get one), at once; returns the cursor it replaces. A null handle hides nothing and
// changes nothing.
HCURSOR SetCursor(HCURSOR hCursor);
// The cursor that SetCursor last set on the window under the pointer, or null.
HCURSOR GetCursor();

// The wait cursor over the whole application while the object lives.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// --- Icons: resource icons are shared and never destroyed.
using HICON = const QIcon*;

// --- Message boxes.
// A modal box with an OK button, owned by `owner` (may be null), the icon that `type` names
// (MB_ICONEXCLAMATION: the warning icon; otherwise none). Input to every window of the program
// is held back while it is shown; the owner's window is active again afterwards. Returns IDOK.
int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type);
// Once a modal window has closed: gives the keyboard back to its owner's window (or, without an
// owner, to the window that was active before), as the window system does on the desktops
// that remember it, so that the focus set meanwhile takes effect everywhere. A window that a
// dialog or a modal box holds back gives the keyboard on to that window.
void ReactivateAfterModal(QWidget* owner, QWidget* previouslyActive);
// How many message boxes have been opened so far: a kill-focus handler that raised one drops the
// click that took the focus (EditControl, WndPrivate.h).
unsigned MessageBoxSerial();

// --- The work area of the primary screen (the desktop less task bars and docks), in screen
// pixels; right and bottom exclusive.
CRect GetWorkArea();

// --- The application object: exactly one may exist at a time. The first one made also has the
// process give memory blocks of a mebibyte or more back to the system as soon as they are freed.
class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs the program; false ends it at once after it returns.
  virtual bool InitInstance();
  // Application commands; ID_HELP (F1 in any of the program's windows) goes to OnHelp. Returns
  // whether it was handled.
  virtual bool OnCommand(int nID);
  // The standard help command: shows nothing here; an application with a manual shows
  // m_strHelpFilePath.
  virtual void OnHelp();

  HCURSOR LoadStandardCursor(int nIDCursor) const {
    return ::plotmeter::LoadStandardCursor(nIDCursor);
  }

  CWnd* m_pMainWnd = nullptr;
  std::string m_strHelpFilePath;  // the manual's first page; empty: none
};

CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// The application's name: the executable's file name without its extension.
std::string AfxGetAppName();

// Hosting of embedded controls and the three-dimensional control look: both are the toolkit's
// own, so these change nothing.
void AfxEnableControlContainer();
bool Enable3dControlsStatic();

// The start of the program: builds the toolkit's application from the command line (which the
// program itself does not read) on the platform ChooseToolkitPlatform picks for the session,
// then runs the application object's InitInstance. Returns the process's exit code.
int AfxWinMain(int argc, char** argv);

}  // namespace plotmeter
