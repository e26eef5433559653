// What the command line asks of the program before any window is made. Standard library only.
#pragma once

#include <string>

namespace plotmeter {

enum class StartRequest {
  Run,      // show the windows
  Help,     // print the usage and end
  Version,  // print the name and version and end
};

// --help or --version, whichever comes first among the arguments (argv[1] on); otherwise Run.
// The program reads no other argument: the toolkit takes its own (-platform and the like) and
// the rest are left unread.
StartRequest ReadStartRequest(int argc, const char* const* argv);

// The text --help prints, and the one --version prints ("Plotmeter 1.0"), each ending in a
// newline.
std::string HelpText();
std::string VersionText(const std::string& version);

}  // namespace plotmeter
