// Start-up to the first window: the time from starting a program until the X server maps its
// first window, on a private Xvfb (no window manager), for the program and for a minimal Qt
// window built the same way (MinimalWindow.cpp). Each run starts the program anew with an empty
// HOME and kills it once the window is mapped.
//   BM_StartPlotmeter          the program, no file
//   BM_StartMinimalWindow      QApplication and one QWidget shown
//   BM_StartLabelMenuWindow    a second yardstick: one window with a menu bar and a label
//                              (LabelMenuWindow.cpp), which sets up fonts and the accessibility
//                              bridge as every window with text does
// The environment has no session bus, as on the bare X server: a program whose accessibility
// bridge asks for one has one started for the display (dbus-launch), which each run ends again.
// The ...OnSessionBus runs have a private session bus in the environment, as a desktop has.
// Runs 20 times each and stands by the median; the program is compared with the minimal window
// (the goal) and with the second yardstick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "figures.h"
#include "picture_files.h"

extern char** environ;

namespace plotmeter {
namespace {

using Clock = std::chrono::steady_clock;

// Starts args[0]; its standard output goes to `out` (or /dev/null when negative), its errors to
// /dev/null.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int out = -1) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A private session bus for the runs that have one: dbus-daemon, ended with the object.
class SessionBus {
 public:
  SessionBus() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ =
        Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
              {"PATH=/usr/bin:/bin"}, fds[1]);
    close(fds[1]);
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
      address_ += c;
    close(fds[0]);
  }
  ~SessionBus() { Stop(pid_); }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  // Empty when the bus did not start.
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// A private X server for the runs, on the first free display from :70.
class Server {
 public:
  Server() : home_("plotmeter-startup-bench-") {
    for (int n = 70; n < 100 && !connection_; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      display_ = ":" + std::to_string(n);
      pid_ = Spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   {});
      const auto until = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < until) {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        if (!xcb_connection_has_error(c)) {
          connection_ = c;
          break;
        }
        xcb_disconnect(c);
        usleep(10000);
      }
      if (!connection_) Stop(pid_);
    }
    if (!connection_) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Server() {
    if (connection_) xcb_disconnect(connection_);
    Stop(pid_);
  }
  bool Ready() const { return connection_ != nullptr; }

  // Starts `program` and waits for the first window it maps; the seconds that took, or a
  // negative number when none was mapped within 20 s. With `bus`, the session bus at that
  // address is in its environment.
  double TimeToFirstWindow(const std::string& program, const std::string& bus = "") {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) std::free(e);
    // A bus the last run had started after it was killed (its connection made on a thread of
    // its own, the program's window may come first) would be found by this run.
    EndStartedBuses();
    std::vector<std::string> env = {"DISPLAY=" + display_,
                                    "QT_QPA_PLATFORM=xcb",
                                    "HOME=" + home_.File(""),
                                    "XDG_CONFIG_HOME=" + home_.File("config"),
                                    "XDG_CACHE_HOME=" + home_.File("cache"),
                                    "XDG_DATA_HOME=" + home_.File("data"),
                                    "XDG_RUNTIME_DIR=" + home_.File(""),
                                    "PATH=/usr/bin:/bin"};
    if (!bus.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    const auto start = Clock::now();
    const pid_t pid = Spawn({program}, env);
    double seconds = -1;
    const auto until = start + std::chrono::seconds(20);
    while (pid > 0 && seconds < 0 && Clock::now() < until) {
      pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&p, 1, 100);
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && seconds < 0)
          seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::free(e);
      }
    }
    Stop(pid);
    EndStartedBuses();
    return seconds;
  }

 private:
  // Ends the session buses started for the display (dbus-launch --autolaunch), each named with
  // its process in a file of the runs' HOME, and takes the files away, so that the next run
  // starts as this one did and no bus outlives the benchmark.
  void EndStartedBuses() {
    std::error_code error;
    const std::filesystem::path folder = home_.File(".dbus/session-bus");
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::ifstream file(entry.path());
      std::string line;
      const std::string key = "DBUS_SESSION_BUS_PID=";
      while (std::getline(file, line))
        if (line.rfind(key, 0) == 0) {
          const pid_t bus = static_cast<pid_t>(std::atol(line.c_str() + key.size()));
          if (bus > 0) kill(bus, SIGTERM);
        }
      std::filesystem::remove(entry.path(), error);
    }
  }

  bench::TempFolder home_;
  std::string display_;
  pid_t pid_ = -1;
  xcb_connection_t* connection_ = nullptr;
};

Server& TheServer() {
  static Server server;
  return server;
}

SessionBus& TheSessionBus() {
  static SessionBus bus;
  return bus;
}

void StartEachIteration(benchmark::State& state, const std::string& program,
                        bool sessionBus = false) {
  if (!TheServer().Ready()) {
    state.SkipWithError("no Xvfb to show windows on");
    return;
  }
  if (sessionBus && TheSessionBus().Address().empty()) {
    state.SkipWithError("no dbus-daemon for a session bus");
    return;
  }
  for (auto _ : state) {
    const double seconds =
        TheServer().TimeToFirstWindow(program, sessionBus ? TheSessionBus().Address() : "");
    if (seconds < 0) {
      state.SkipWithError("no window was shown");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartPlotmeter(benchmark::State& state) { StartEachIteration(state, PLOTMETER_PROGRAM); }
BENCHMARK(BM_StartPlotmeter)->Apply([](auto* b) { bench::Repeated(b, 20, true); });
void BM_StartMinimalWindow(benchmark::State& state) {
  StartEachIteration(state, PLOTMETER_MINIMAL_WINDOW);
}
BENCHMARK(BM_StartMinimalWindow)->Apply([](auto* b) { bench::Repeated(b, 20, true); });
void BM_StartLabelMenuWindow(benchmark::State& state) {
  StartEachIteration(state, PLOTMETER_LABEL_MENU_WINDOW);
}
BENCHMARK(BM_StartLabelMenuWindow)->Apply([](auto* b) { bench::Repeated(b, 20, true); });
void BM_StartPlotmeterOnSessionBus(benchmark::State& state) {
  StartEachIteration(state, PLOTMETER_PROGRAM, true);
}
BENCHMARK(BM_StartPlotmeterOnSessionBus)->Apply([](auto* b) { bench::Repeated(b, 20, true); });
void BM_StartMinimalWindowOnSessionBus(benchmark::State& state) {
  StartEachIteration(state, PLOTMETER_MINIMAL_WINDOW, true);
}
BENCHMARK(BM_StartMinimalWindowOnSessionBus)->Apply([](auto* b) { bench::Repeated(b, 20, true); });
PLOTMETER_RATIO("BM_StartPlotmeter/manual_time", "BM_StartMinimalWindow/manual_time", "ms");
PLOTMETER_RATIO("BM_StartPlotmeter/manual_time", "BM_StartLabelMenuWindow/manual_time", "ms");
PLOTMETER_RATIO("BM_StartPlotmeterOnSessionBus/manual_time",
                "BM_StartMinimalWindowOnSessionBus/manual_time", "ms");

}  // namespace
}  // namespace plotmeter
