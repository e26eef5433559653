// What the command line asks of the program before any window is made. Standard library only.
#pragma once

#include <string>
#include <vector>

namespace plotmeter {

enum class StartRequest {
  Run,      // show the windows
  Help,     // print the usage and end
  Version,  // print the name and version and end
};

// --help or -h, --version or -v, whichever comes first among the arguments (argv[1] on);
// otherwise Run.
StartRequest ReadStartRequest(int argc, const char* const* argv);

// The picture or project file the command line names, from the arguments the toolkit left (its own,
// such as -platform NAME, taken out), the program's name first: the first argument that does not
// start with '-', or the one after "--"; empty when there is none. The rest are not read.
std::string StartFile(const std::vector<std::string>& args);

// Whether the toolkit's platform, as the command line (-platform NAME, --platform NAME) or else
// `qtQpaPlatform` (the environment's QT_QPA_PLATFORM, may be null) names it, is one whose
// accessibility bridge connects to the session bus: X11 ("xcb") or Wayland ("wayland",
// "wayland-egl", ...), the first of a list ("xcb;wayland") counting and its options
// (":name=value") aside. Neither naming one is the program's own choice, X11 or Wayland: true.
bool PlatformBridgesAccessibility(int argc, const char* const* argv, const char* qtQpaPlatform);

// The text --help prints, and the one --version prints ("Plotmeter 1.0"), each ending in a
// newline.
std::string HelpText();
std::string VersionText(const std::string& version);

}  // namespace plotmeter
