// The command line: --help and --version, and every other argument left alone.
#include <gtest/gtest.h>

#include <vector>

#include "CommandLine.h"

namespace plotmeter {
namespace {

// The first of the two words in the list decides, wherever it stands: "-platform offscreen
// --version" gives Version. Spelling must match in full, so -h, -version, --Help and --help=1 ask
// for nothing and give Run.
TEST(StartRequest, HelpOrVersionWhicheverComesFirstElseRun) {
  using R = StartRequest;
  const struct {
    std::vector<const char*> args;
    R request;
  } cases[] = {
      {{}, R::Run},
      {{"--help"}, R::Help},
      {{"--version"}, R::Version},
      {{"-platform", "offscreen", "--version"}, R::Version},
      {{"--version", "--help"}, R::Version},
      {{"--help", "--version"}, R::Help},
      {{"chart.bmp", "--frobnicate", "-h", "-v", "-version", "--Help", "--help=1"}, R::Run},
      {{"-platform", "xcb", "-name", "plot"}, R::Run},
  };
  for (const auto& c : cases) {
    // Index 0 holds the program's name, as main receives it, so the case's own arguments start at
    // index 1.
    std::vector<const char*> argv{"plotmeter"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ReadStartRequest(static_cast<int>(argv.size()), argv.data()), c.request) << line;
  }
  // With a count of 0 there is no program name either, so the null array must not be read.
  EXPECT_EQ(ReadStartRequest(0, nullptr), StartRequest::Run);
}

}  // namespace
}  // namespace plotmeter
