// The About box: the icon, the program's name and version, and OK. Modal, owned by the main
// window; it changes nothing.
#pragma once

#include "Dialog.h"

namespace plotmeter {

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
};

}  // namespace plotmeter
