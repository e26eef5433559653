// The executable: the one application object, and the start that runs it. --help and --version
// are answered before the toolkit starts, so that they need no display.
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "DigitizerApp.h"
#include "Resources.h"
#include "StartupWork.h"

namespace {
plotmeter::CDigitizerApp theApp;

// Writes text to the standard output; the exit code tells whether all of it got there.
int Print(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  switch (plotmeter::ReadStartRequest(argc, argv)) {
    case plotmeter::StartRequest::Help:
      return Print(plotmeter::HelpText());
    case plotmeter::StartRequest::Version:
      return Print(plotmeter::VersionText(plotmeter::res::kVersion));
    case plotmeter::StartRequest::Run:
      break;
  }
  plotmeter::StartStartupWork(argc, argv);
  return plotmeter::AfxWinMain(argc, argv);
}
