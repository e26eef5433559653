// The command line: --help and --version (-h, -v), the picture file, and every other argument
// left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace plotmeter {
namespace {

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
      {{"-h"}, R::Help},
      {{"chart.bmp", "-v", "--help"}, R::Version},
      {{"chart.bmp", "--frobnicate", "-version", "--Help", "--help=1", "-hv", "-V"}, R::Run},
      {{"-platform", "xcb", "-name", "plot"}, R::Run},
      {{"--", "-h"}, R::Run},  // a file named -h
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"plotmeter"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ReadStartRequest(static_cast<int>(argv.size()), argv.data()), c.request) << line;
  }
  EXPECT_EQ(ReadStartRequest(0, nullptr), StartRequest::Run);
}

TEST(StartRequest, ThePlatformsWhoseAccessibilityBridgeConnectsToTheSessionBus) {
  const struct {
    std::vector<const char*> args;
    const char* qtQpaPlatform;
    bool bridges;
  } cases[] = {
      {{}, nullptr, true},  // the program's own choice: X11 or Wayland
      {{}, "", true},
      {{}, "xcb", true},
      {{}, "wayland", true},
      {{}, "wayland-egl", true},
      {{}, "xcb;wayland", true},
      {{}, "xcb:nograb", true},
      {{}, "offscreen", false},
      {{}, "minimal", false},
      {{}, "offscreen;xcb", false},  // the first that starts is the one
      {{}, "vnc:size=800x600", false},
      {{"-platform", "offscreen"}, "xcb", false},  // the command line wins
      {{"chart.png", "--platform", "xcb"}, "offscreen", true},
      {{"-platform"}, "offscreen", false},  // no name after it: the environment's
      {{"-platform", "xcb", "-platform", "offscreen"}, nullptr, false},  // the last one
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"plotmeter"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(
        PlatformBridgesAccessibility(static_cast<int>(argv.size()), argv.data(), c.qtQpaPlatform),
        c.bridges)
        << line << "QT_QPA_PLATFORM=" << (c.qtQpaPlatform ? c.qtQpaPlatform : "(unset)");
  }
}

// The arguments as the toolkit leaves them, its own taken out.
TEST(StartFile, TheFirstArgumentThatIsNoOptionOrTheOneAfterTheDoubleDash) {
  const struct {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"plotmeter"}, ""},
      {{}, ""},
      {{"plotmeter", "chart.png"}, "chart.png"},
      {{"plotmeter", "--frobnicate", "", "/data/a b.png", "second.png"}, "/data/a b.png"},
      {{"plotmeter", "-", "--", "-chart.png", "x.png"}, "-chart.png"},
      {{"plotmeter", "--"}, ""},
      {{"plotmeter", "--x"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StartFile(c.args), c.file) << c.args.size();
}

}  // namespace
}  // namespace plotmeter
