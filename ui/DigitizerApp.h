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
  // The manual is the one FindManual finds beside the program, unless m_strHelpFilePath names one.
  bool InitInstance() override;
  // Help > Plotmeter Help and F1: OpenManual of m_strHelpFilePath, over the main window.
  void OnHelp() override;
};

}  // namespace plotmeter
