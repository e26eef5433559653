// The application object: runs the main window modally, and the program ends when it closes.
#pragma once

#include "WinApp.h"

namespace plotmeter {

class CDigitizerApp : public CWinApp {
 public:
  CDigitizerApp() = default;
  // Runs the main window until Exit, Escape or the close box; returns false, which ends the
  // program. A picture file the command line names (StartFile, of the arguments the toolkit
  // left) is opened in it once it shows, as Open Graph opens a file.
  bool InitInstance() override;
};

}  // namespace plotmeter
