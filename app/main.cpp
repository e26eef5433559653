// The executable: the one application object, and the start that runs it.
#include "DigitizerApp.h"

namespace {
plotmeter::CDigitizerApp theApp;
}

int main(int argc, char** argv) { return plotmeter::AfxWinMain(argc, argv); }
