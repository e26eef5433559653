// The application object: runs the main window modally, and the program ends when it closes.
#pragma once

#include "WinApp.h"

namespace plotmeter {

class CDigitizerApp : public CWinApp {
 public:
  CDigitizerApp() = default;
  // Runs the main window until Exit, Escape or the close box; returns false, which ends the
  // program. The command line is not read.
  bool InitInstance() override;
};

}  // namespace plotmeter
