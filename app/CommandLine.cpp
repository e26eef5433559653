/*
 * Turns the arguments into a start request and builds the texts that answer it, printing nothing
 * itself.
 */
#include "CommandLine.h"

#include <cstring>

#include "ResourceIds.h"

namespace plotmeter {

StartRequest ReadStartRequest(int argc, const char* const* argv) {
  // The scan starts after the program's name and also ends at a null entry. Matches are exact and
  // the first one wins: "--version --help" gives Version, while "--help=1" matches neither and
  // gives Run.
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return StartRequest::Help;
    if (std::strcmp(argv[i], "--version") == 0) return StartRequest::Version;
  }
  return StartRequest::Run;
}

std::string HelpText() {
  return "Usage: plotmeter [--help | --version]\n"
         "Reads numbers off a picture of a chart (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF, or a PDF\n"
         "page): open or paste the picture, click its origin and the ends of its axes, type the\n"
         "axis values, and the chart coordinates under the mouse pointer are shown.\n"
         "\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "Other arguments are not read, except the Qt toolkit's own, such as -platform NAME.\n";
}

std::string VersionText(const std::string& version) {
  return std::string(res::kProductName) + " " + version + "\n";
}

}  // namespace plotmeter
