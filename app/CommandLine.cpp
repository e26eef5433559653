/*
 * Answers what the command line asks by scanning strings from index 1, past the program's name,
 * with no state kept between calls. The first two scans work on the raw argv, so they can run
 * before the toolkit exists, while StartFile takes the list the toolkit has already shortened. The
 * texts are only built here; the caller prints them.
 */
#include "CommandLine.h"

#include <cstring>

#include "ResourceIds.h"

namespace plotmeter {

StartRequest ReadStartRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;  // file names follow
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return StartRequest::Help;
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
      return StartRequest::Version;
  }
  return StartRequest::Run;
}

bool PlatformBridgesAccessibility(int argc, const char* const* argv, const char* qtQpaPlatform) {
  const char* chosen = qtQpaPlatform;
  // The option needs a value after it, so a trailing -platform is passed over. With several, the
  // last wins, over the environment too.
  for (int i = 1; i + 1 < argc && argv[i] && argv[i + 1]; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      chosen = argv[i + 1];
  if (!chosen || !*chosen) return true;
  // "xcb:a=1;wayland" is cut to "xcb:a=1" here and to "xcb" below.
  std::string first(chosen, std::strcspn(chosen, ";"));
  first = first.substr(0, first.find(':'));
  return first == "xcb" || first.rfind("wayland", 0) == 0;
}

std::string StartFile(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The argument after -- is taken even when it starts with a dash.
    if (args[i] == "--") return i + 1 < args.size() ? args[i + 1] : std::string();
    if (!args[i].empty() && args[i][0] != '-') return args[i];
  }
  return {};
}

std::string HelpText() {
  return "Usage: plotmeter [FILE]\n"
         "       plotmeter [-h | --help | -v | --version]\n"
         "Reads numbers off a picture of a chart (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF, or a PDF\n"
         "page): open or paste the picture, click its origin and the ends of its axes, type the\n"
         "axis values, and the chart coordinates under the mouse pointer are shown.\n"
         "FILE, when given, is opened at the start as Open Graph opens it, or as Open Project\n"
         "does when it is a project file (.plotmeter).\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "  -v, --version  print the version and exit\n"
         "\n"
         "Other options are not read, except the Qt toolkit's own, such as -platform NAME.\n";
}

std::string VersionText(const std::string& version) {
  return std::string(res::kProductName) + " " + version + "\n";
}

}  // namespace plotmeter
