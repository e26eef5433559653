/*
 * Collects the environment and command line into one struct, then derives the platform choice from
 * that struct alone, so the choice can be worked out for any given values.
 */
#include "SessionPlatform.h"

#include <cstdlib>
#include <cstring>

namespace plotmeter {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one read the same.
  return value ? value : "";
}

}  // namespace

std::string ChooseToolkitPlatform(const SessionEnvironment& session) {
  if (!session.qtQpaPlatform.empty() || session.platformArgument) return "";
  const bool wayland = !session.waylandDisplay.empty() || session.sessionType == "wayland";
  if (!wayland) return "";
  return session.display.empty() ? "wayland" : "xcb;wayland";
}

SessionEnvironment ReadSessionEnvironment(int argc, const char* const* argv) {
  SessionEnvironment session;
  session.qtQpaPlatform = Env("QT_QPA_PLATFORM");
  session.display = Env("DISPLAY");
  session.waylandDisplay = Env("WAYLAND_DISPLAY");
  session.sessionType = Env("XDG_SESSION_TYPE");
  // Stops one short of the end: a final -platform with no name after it does not count.
  for (int i = 1; i + 1 < argc && argv[i + 1]; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      session.platformArgument = true;
  return session;
}

}  // namespace plotmeter
