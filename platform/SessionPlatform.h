// Which of the toolkit's window-system platforms the program asks for, from the session it runs
// in. Standard library only.
#pragma once

#include <string>

namespace plotmeter {

// What the choice depends on: the environment variables of the same names and the command line.
struct SessionEnvironment {
  std::string qtQpaPlatform;      // QT_QPA_PLATFORM: the user's choice of platform, if not empty
  std::string display;            // DISPLAY: an X server to connect to
  std::string waylandDisplay;     // WAYLAND_DISPLAY: a Wayland compositor to connect to
  std::string sessionType;        // XDG_SESSION_TYPE: "wayland", "x11", ...
  bool platformArgument = false;  // -platform NAME on the command line: the user's choice too
};

// The platforms to ask the toolkit for, as QT_QPA_PLATFORM lists them, or "" to leave the choice
// to the toolkit. The program places its windows and moves the pointer itself, which Wayland lets
// no client do: a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland) that also
// has an X server (XWayland: DISPLAY set) gives "xcb;wayland", X11 first and Wayland should the
// X server not answer; a Wayland session without one gives "wayland". Any other session, and a
// platform the user chose, is left as it is.
std::string ChooseToolkitPlatform(const SessionEnvironment& session);

// The environment's values and whether the command line names a platform (-platform or
// --platform followed by a name, as the toolkit reads it).
SessionEnvironment ReadSessionEnvironment(int argc, const char* const* argv);

}  // namespace plotmeter
