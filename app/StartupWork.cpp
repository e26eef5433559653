#include "StartupWork.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QThread>
#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(PLOTMETER_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif
#if defined(PLOTMETER_HAVE_QTDBUS)
#include <QDBusConnection>
#endif

#include "CommandLine.h"

namespace plotmeter {

namespace {

// A thread of the start, waited for at the latest when the program ends.
struct Work {
  std::thread thread;
  ~Work() { Wait(); }
  void Wait() {
    if (thread.joinable()) thread.join();
  }
  void Start(void (*work)()) {
    try {
      thread = std::thread(work);
    } catch (const std::system_error&) {
      // No thread: the toolkit does the work itself when it needs it, as it would without this.
    }
  }
};

Work g_fonts;
Work g_bus;
Work g_imageFormats;

void ReadFontConfiguration() {
#if defined(PLOTMETER_HAVE_FONTCONFIG)
  FcInit();  // the toolkit's own FcInit then finds the configuration read
#endif
}

// The accessibility bridge connects to the session bus while the first control of the main
// window gets its text, and waits for the connection there; without a session bus in the
// environment, one is started for the display first (dbus-launch), which takes longer than
// building the window. The toolkit makes one session bus connection a process and hands it to
// every caller: the bridge finds it made, or waits for the rest of it. A connection made outside
// the main thread delivers its messages without waiting for the event loop; the program exports
// nothing on the session bus, so that changes nothing.
void ConnectSessionBus() {
#if defined(PLOTMETER_HAVE_QTDBUS)
  QDBusConnection::sessionBus();
#endif
}

void WaitForSessionBus() { g_bus.Wait(); }

// The menu bar's extension button takes the style's icon as it is made, and reading that icon
// looks through the image-format plugins first (each plugin's file is opened and its metadata
// read, once a process). Listing the formats does that look-up; the button then finds it done,
// or waits for the rest of it. It needs the application object, whose library paths it
// searches.
void ListImageFormats() { QImageReader::supportedImageFormats(); }
void WaitForImageFormats() { g_imageFormats.Wait(); }

// Run by the application object's constructor, once the toolkit has its platform.
void OnToolkitStarted() {
  g_fonts.Wait();
  g_imageFormats.Start(ListImageFormats);
  if (g_imageFormats.thread.joinable()) qAddPostRoutine(WaitForImageFormats);
  if (g_bus.thread.joinable()) qAddPostRoutine(WaitForSessionBus);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(OnToolkitStarted)

void StartStartupWork(int argc, const char* const* argv) {
  g_fonts.Start(ReadFontConfiguration);
  if (!PlatformBridgesAccessibility(argc, argv, std::getenv("QT_QPA_PLATFORM"))) return;
  // The toolkit takes the first thread that asks it about threads for the main one: this one
  // asks before the connecting thread does.
  QThread::currentThread();
  g_bus.Start(ConnectSessionBus);
}

}  // namespace plotmeter
