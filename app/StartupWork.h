// Work of the program's start that needs no window, done on threads of its own while the main
// thread loads the toolkit's platform and builds the first window, so that the first window waits
// for less of it.
#pragma once

namespace plotmeter {

// Starts, before the application object is made: reading the font configuration (fontconfig's
// files and font caches, which the first text measured needs) and finding the family the
// dialogs' font falls back to when the system lacks it (SetFallbackFamily), and, on the platforms
// whose accessibility bridge asks for the session bus (PlatformBridgesAccessibility), connecting to
// that bus. Once the toolkit has its platform, the font configuration is waited for (it is read
// by then, and the toolkit would otherwise read it a second time), and the image-format plugins
// are looked through on a thread of their own (the menu bar's first icon needs them); that
// thread and the connection are waited for before the application object goes.
void StartStartupWork(int argc, const char* const* argv);

}  // namespace plotmeter
