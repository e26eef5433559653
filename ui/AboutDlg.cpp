#include "AboutDlg.h"

#include "Resources.h"

namespace plotmeter {

// Like every modal dialog of the program it holds back its owner, the main window, alone: the
// graph window stays usable.
CAboutDlg::CAboutDlg() : CDialog(res::AboutDialog(), nullptr) { BlockOwnerOnly(); }

}  // namespace plotmeter
