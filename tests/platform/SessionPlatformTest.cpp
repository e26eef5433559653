// The platform asked of the toolkit: X11 through XWayland in a Wayland session that has it,
// Wayland in one without, and whatever the user chose or the toolkit picks elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "SessionPlatform.h"

namespace plotmeter {
namespace {

TEST(ChooseToolkitPlatform, XWaylandInAWaylandSessionUnlessTheUserChose) {
  const struct {
    SessionEnvironment session;
    const char* platform;
  } cases[] = {
      // {QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE, -platform}
      {{"", ":0", "wayland-0", "wayland", false}, "xcb;wayland"},
      {{"", ":0", "wayland-0", "", false}, "xcb;wayland"},
      {{"", ":1", "", "wayland", false}, "xcb;wayland"},
      {{"", ":0", "wayland-0", "x11", false}, "xcb;wayland"},
      {{"", "", "wayland-0", "wayland", false}, "wayland"},
      {{"", "", "", "wayland", false}, "wayland"},
      {{"", ":0", "", "x11", false}, ""},
      {{"", ":0", "", "", false}, ""},
      {{"", "", "", "tty", false}, ""},
      {{"", "", "", "", false}, ""},
      {{"wayland", ":0", "wayland-0", "wayland", false}, ""},
      {{"offscreen", "", "wayland-0", "", false}, ""},
      {{"", ":0", "wayland-0", "wayland", true}, ""},
      {{"", "", "wayland-0", "", true}, ""},
  };
  for (const auto& c : cases) {
    const SessionEnvironment& s = c.session;
    EXPECT_EQ(ChooseToolkitPlatform(s), c.platform)
        << "QT_QPA_PLATFORM=" << s.qtQpaPlatform << " DISPLAY=" << s.display
        << " WAYLAND_DISPLAY=" << s.waylandDisplay << " XDG_SESSION_TYPE=" << s.sessionType
        << (s.platformArgument ? " -platform" : "");
  }
}

TEST(ReadSessionEnvironment, APlatformArgumentIsOneFollowedByAName) {
  const struct {
    std::vector<const char*> args;
    bool platform;
  } cases[] = {
      {{"-platform", "xcb"}, true},
      {{"--frobnicate", "--platform", "wayland"}, true},
      {{"-platform"}, false},  // the toolkit ignores it without a name
      {{"-platformtheme", "gtk3", "-platformpluginpath", "/p"}, false},
      {{"chart.bmp", "--version"}, false},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"plotmeter"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(ReadSessionEnvironment(static_cast<int>(argv.size()), argv.data()).platformArgument,
              c.platform)
        << c.args.front();
  }
}

}  // namespace
}  // namespace plotmeter
