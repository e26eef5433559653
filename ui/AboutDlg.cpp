#include "AboutDlg.h"

#include "Resources.h"

namespace plotmeter {

CAboutDlg::CAboutDlg() : CDialog(res::AboutDialog(), nullptr) {}

}  // namespace plotmeter
