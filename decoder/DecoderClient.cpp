#include "DecoderClient.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AddressSanitizer.h"
#include "DecoderProtocol.h"
#include "ThreadPool.h"

extern char** environ;

namespace plotmeter {

namespace {

using namespace decoder;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// The decoder's libraries and the readers' own tables.
constexpr std::uint64_t kBaseAddressSpace = 1024 * kMiB;
// Beside them, its malloc arenas' reserved heaps, and for each CPU the stacks of two threads
// (the readers' pool and a library's own).
constexpr std::uint64_t kArenaAddressSpace = 64 * kMiB;
constexpr std::uint64_t kThreadStacksPerCpu = 2 * 8 * kMiB;
constexpr std::uint64_t kBaseCpuSeconds = 60;
// A second of processor time more for every this many bytes of pixels.
constexpr std::uint64_t kBytesPerCpuSecond = 8 * kMiB;

// What the decoder takes whatever it reads: its libraries, arenas and threads' stacks.
std::uint64_t BaseAddressSpace() {
  return kBaseAddressSpace + kDecoderArenas * kArenaAddressSpace +
         static_cast<std::uint64_t>(ThreadPool::UsableCpus()) * kThreadStacksPerCpu;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
             ? std::numeric_limits<std::uint64_t>::max()
             : a * b;
}

class CBlockingWait final : public IDecoderWait {
 public:
  bool WaitReadable(int fd) override {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
  }
};

// A descriptor closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  void Reset(int fd = -1) {
    if (m_fd >= 0) close(m_fd);
    m_fd = fd;
  }

 private:
  int m_fd;
};

// The descriptors a packet brought, closed with their owner.
class PacketFds {
 public:
  explicit PacketFds(const Packet& packet) : m_packet(packet) {}
  ~PacketFds() {
    for (int i = 0; i < m_packet.fdCount; ++i) close(m_packet.fds[i]);
  }
  PacketFds(const PacketFds&) = delete;
  PacketFds& operator=(const PacketFds&) = delete;

 private:
  const Packet& m_packet;
};

// A descriptor numbered above the decoder's socket, so that placing it cannot overwrite another.
int Above(int fd) {
  if (fd < 0 || fd > kSocketFd) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kSocketFd + 1);
  close(fd);
  return moved;
}

bool SetLimits(pid_t pid, const DecoderLimits& limits) {
  const rlim_t seconds = limits.cpuSeconds ? limits.cpuSeconds : RLIM_INFINITY;
  const rlimit cpu{seconds, seconds};
#ifdef PLOTMETER_ADDRESS_SANITIZER
  // AddressSanitizer's shadow memory alone is terabytes of address space: no limit can hold it.
  const bool space = true;
#else
  const rlimit limit{limits.addressSpace ? limits.addressSpace : RLIM_INFINITY, RLIM_INFINITY};
  const bool space = prlimit(pid, RLIMIT_AS, &limit, nullptr) == 0;
#endif
  return space && prlimit(pid, RLIMIT_CPU, &cpu, nullptr) == 0;
}

// The program's environment for a decoder, with glibc's malloc told to back its large blocks
// with transparent huge pages (where the system gives them when asked): a decoder is a fresh
// process whose readers' libraries allocate their working pictures anew, and a fault a 2 MiB
// page instead of one each 4 KiB takes a tenth off a PDF photo page's drawing.
std::vector<std::string> DecoderEnvironment() {
  constexpr const char* kTunables = "GLIBC_TUNABLES=";
  constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";
  std::vector<std::string> variables;
  bool tuned = false;
  for (char** e = environ; *e; ++e) {
    std::string variable = *e;
    if (variable.rfind(kTunables, 0) == 0) {
      tuned = true;
      if (variable.find("glibc.malloc.hugetlb=") == std::string::npos)
        variable += std::string(variable.size() > std::strlen(kTunables) ? ":" : "") + kHugePages;
    }
    variables.push_back(std::move(variable));
  }
  if (!tuned) variables.push_back(std::string(kTunables) + kHugePages);
  return variables;
}

// One decoder process, killed and reaped with its owner.
class CDecoderProcess {
 public:
  ~CDecoderProcess() { Stop(); }
  // Starts `executable`, which then waits for its Start message.
  bool Start(const std::string& executable) {
    m_executable = executable;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    m_socket.Reset(Above(pair[0]));
    Fd child(Above(pair[1]));
    if (m_socket.get() < 0 || child.get() < 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child.get(), kSocketFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kSocketFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    std::vector<std::string> variables = DecoderEnvironment();
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    m_pid = pid;
    return true;
  }

  pid_t Pid() const { return m_pid; }
  int Socket() const { return m_socket.get(); }
  const std::string& Executable() const { return m_executable; }
  // Whether it still runs (and so waits for its Start message).
  bool Running() const {
    int status;
    return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
  }

  // Kills the decoder at once and reaps it; its wait status, or -1 when there was none.
  int Stop() {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    m_socket.Reset();
    return status;
  }

  // Kills a decoder that has given its answer, reaping it later (ReapReleased): its exit, which
  // gives back the memory it used, need not hold up the load.
  void Release() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    Released().push_back(m_pid);
    m_pid = -1;
    m_socket.Reset();
  }

  // Reaps the released decoders that have ended.
  static void ReapReleased() {
    std::vector<pid_t>& released = Released();
    released.erase(std::remove_if(released.begin(), released.end(),
                                  [](pid_t pid) {
                                    int status;
                                    return waitpid(pid, &status, WNOHANG) != 0;
                                  }),
                   released.end());
  }

 private:
  static std::vector<pid_t>& Released() {
    static std::vector<pid_t> released;
    return released;
  }

  pid_t m_pid = -1;
  Fd m_socket;
  std::string m_executable;
};

// Decoders started ahead of the next loads, which then find their libraries loaded and their
// filter in place. Two basic ones, so that a load right after another finds one that has had the
// previous load's time to start as well as its own (a start, some 5 ms of work, and the warm-up
// after it are longer than a screen-sized picture's load), and one full one for the kinds the
// basic ones leave; each replacement is started once a load has its answer, so that its start
// does not take processor time from the load.
constexpr std::size_t kBasicSpares = 2;
constexpr std::size_t kFullSpares = 1;
std::deque<std::unique_ptr<CDecoderProcess>>& Spares() {
  static std::deque<std::unique_ptr<CDecoderProcess>> spares;
  return spares;
}
// Guards Spares(), which the starter's thread fills.
std::mutex& SparesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Starts decoders of `executable` until `count` wait (those that ended are dropped). Each is
// started without the lock held, so that a load that takes a spare meanwhile does not wait.
void TopUpSpares(const std::string& executable, std::size_t count) {
  std::deque<std::unique_ptr<CDecoderProcess>>& spares = Spares();
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(SparesMutex());
      spares.erase(
          std::remove_if(spares.begin(), spares.end(),
                         [](const std::unique_ptr<CDecoderProcess>& p) { return !p->Running(); }),
          spares.end());
      const auto waiting = std::count_if(
          spares.begin(), spares.end(),
          [&](const std::unique_ptr<CDecoderProcess>& p) { return p->Executable() == executable; });
      if (static_cast<std::size_t>(waiting) >= count) return;
    }
    auto process = std::make_unique<CDecoderProcess>();
    if (!process->Start(executable)) return;
    const std::lock_guard<std::mutex> lock(SparesMutex());
    spares.push_back(std::move(process));
  }
}

// Tops up the program's spares, the basic ones first, on a thread of its own: posix_spawn's
// caller waits until the new process has started its executable, which took a millisecond and
// more of a screen-sized picture's load on a busy machine.
class CSpareStarter {
 public:
  CSpareStarter() {
    // Made first, so that they outlive the thread: a function's static made later, by the thread,
    // would be destroyed before this one stops it.
    Spares();
    SparesMutex();
    BasicDecoderExecutable();
    DecoderExecutable();
    m_thread = std::thread([this] { Run(); });
  }
  ~CSpareStarter() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }
  CSpareStarter(const CSpareStarter&) = delete;
  CSpareStarter& operator=(const CSpareStarter&) = delete;

  void Request() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_requested = true;
    }
    m_wake.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_requested || m_stop; });
      if (m_stop) return;
      m_requested = false;
      lock.unlock();
      TopUpSpares(BasicDecoderExecutable(), kBasicSpares);
      TopUpSpares(DecoderExecutable(), kFullSpares);
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_requested = false;
  bool m_stop = false;
  std::thread m_thread;
};

void TopUpSpares() {
  static CSpareStarter starter;
  starter.Request();
}

// A decoder of `executable` waiting for its Start message: the oldest spare when it is one,
// else a new one; null when none starts.
std::unique_ptr<CDecoderProcess> TakeDecoder(const std::string& executable) {
  CDecoderProcess::ReapReleased();
  {
    const std::lock_guard<std::mutex> lock(SparesMutex());
    std::deque<std::unique_ptr<CDecoderProcess>>& spares = Spares();
    for (auto it = spares.begin(); it != spares.end(); ++it) {
      if ((*it)->Executable() != executable || !(*it)->Running()) continue;
      std::unique_ptr<CDecoderProcess> process = std::move(*it);
      spares.erase(it);
      return process;
    }
  }
  auto process = std::make_unique<CDecoderProcess>();
  if (!process->Start(executable)) process.reset();
  return process;
}

// Why a decoder that gave no answer stopped.
DecodedPicture Stopped(CDecoderProcess& process, const char* what) {
  const int status = process.Stop();
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
    return RefusePicture(PictureError::TooLarge, "reading the picture took longer than allowed");
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    return RefusePicture(PictureError::Damaged, std::string("the reader stopped on this file (") +
                                                    strsignal(WTERMSIG(status)) + ")");
  return RefusePicture(PictureError::Damaged, std::string("the reader ") + what);
}

// The pixels of a Result from the `count` memfds at `fds`, the picture's bytes one part after
// another: each sealed against change, every part but the last a whole number of pages and all
// of one size, and together exactly the picture's size; the null surface otherwise.
// F_SEAL_FUTURE_WRITE, which leaves the decoder the writable mapping it drew into, is enough: the
// decoder has been killed before this maps the files, and until its threads have stopped it can
// at most change pixels the program has not written yet (its copy is private), to values it
// could as well have sent; the sizes cannot change (no SIGBUS), and the seals refuse any other
// write.
PixelSurface MapPixels(const int* fds, int count, const Result& result) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(result.width) *
                              static_cast<std::uint64_t>(result.height) * sizeof(COLORREF);
  if (count < 1 || bytes > std::numeric_limits<std::size_t>::max()) return {};
  static const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  constexpr int kSized = F_SEAL_SHRINK | F_SEAL_GROW;
  std::uint64_t sizes[kMaxPixelFiles];
  std::uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const int seals = fcntl(fds[i], F_GET_SEALS);
    struct stat st {};
    if (seals < 0 || (seals & kSized) != kSized ||
        !(seals & (F_SEAL_WRITE | F_SEAL_FUTURE_WRITE)) || fstat(fds[i], &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size <= 0)
      return {};
    sizes[i] = static_cast<std::uint64_t>(st.st_size);
    if (i + 1 < count && (sizes[i] % page != 0 || sizes[i] != sizes[0])) return {};
    if (sizes[i] > sizes[0] || sizes[i] > bytes - total) return {};
    total += sizes[i];
  }
  if (total != bytes) return {};
  // The range, then each part over its share of it. Private: the program's changes to its
  // picture stay its own.
  const std::size_t length = static_cast<std::size_t>(bytes);
  void* base = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return {};
  for (int i = 0; i < count; ++i) {
    void* at = static_cast<unsigned char*>(base) + static_cast<std::size_t>(sizes[0]) * i;
    if (mmap(at, static_cast<std::size_t>(sizes[i]), PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_FIXED, fds[i], 0) == MAP_FAILED) {
      munmap(base, length);
      return {};
    }
  }
  return PixelSurface::AdoptMapping(static_cast<COLORREF*>(base), length, result.width,
                                    result.height);
}

// The load of the file `fileFd` in a decoder of `executable`; `elsewhere` is set when that
// decoder leaves the file to another (a refusal as NotAPicture then).
DecodedPicture LoadIn(int fileFd, std::uint64_t fileBytes, bool pngOnly, ILoadQuestions& questions,
                      IDecoderWait& wait, const std::string& executable, bool& elsewhere) {
  const std::unique_ptr<CDecoderProcess> started = TakeDecoder(executable);
  if (!started) return RefusePicture(PictureError::Damaged, "the reader could not be started");
  CDecoderProcess& process = *started;
  const std::uint64_t large = questions.LargePictureBytes();
  if (!SetLimits(process.Pid(), DecoderLimitsFor(fileBytes, large)) ||
      !Send(process.Socket(),
            Start{large, pngOnly ? 1u : 0u, questions.PictureCopies() > 1 ? 2u : 1u}, fileFd))
    return Stopped(process, "could not be started");
  Progress progress;  // the last one told
  for (;;) {
    if (!wait.WaitReadable(process.Socket())) {
      process.Stop();
      return RefusePicture(PictureError::Cancelled, "the load was cancelled");
    }
    Packet packet;
    const ReceiveStatus status = Receive(process.Socket(), packet);
    if (status == ReceiveStatus::Closed) return Stopped(process, "ended without an answer");
    const PacketFds fds(packet);
    if (status == ReceiveStatus::Malformed) return Stopped(process, "sent a malformed message");
    AskAgree agree;
    AskPage page;
    Result result;
    Elsewhere other;
    Progress next;
    if (Parse(packet, next)) {
      // At most one a step: a decoder that floods or goes back is refused.
      if (!ProgressFollows(progress, next)) return Stopped(process, "sent a malformed message");
      progress = next;
      wait.RowsDecoded(next.rows, next.of);
    } else if (Parse(packet, agree)) {
      const PictureSize size = agree.Size();
      const bool yes = size.bytes <= large || questions.AgreeToLargePicture(size);
      if (yes &&
          !SetLimits(process.Pid(), DecoderLimitsFor(fileBytes, std::max(large, size.bytes))))
        return Stopped(process, "could not be given the memory");
      if (!Send(process.Socket(), AgreeAnswer{yes ? 1u : 0u}))
        return Stopped(process, "ended without an answer");
    } else if (Parse(packet, page)) {
      const std::optional<PageChoice> choice = questions.ChoosePage(page.pageCount);
      PageAnswer answer;
      if (choice) answer = PageAnswer{1, choice->page, choice->dotsPerInch};
      if (!Send(process.Socket(), answer)) return Stopped(process, "ended without an answer");
    } else if (Parse(packet, result)) {
      process.Release();
      if (result.error != static_cast<std::int32_t>(PictureError::None))
        return RefusePicture(static_cast<PictureError>(result.error), result.reason);
      PixelSurface pixels = MapPixels(packet.fds, packet.fdCount, result);
      if (pixels.IsNull())
        return RefusePicture(PictureError::Damaged, "the reader handed over no usable pixels");
      DecodedPicture picture = AcceptPicture(std::move(pixels), result.bitsPerPixel);
      picture.page = result.page;
      picture.dotsPerInch = result.dotsPerInch;
      return picture;
    } else if (Parse(packet, other)) {
      process.Release();
      elsewhere = true;
      return RefusePicture(PictureError::NotAPicture, "not a picture format this reader reads");
    } else {
      return Stopped(process, "sent a malformed message");
    }
  }
}

// LoadIn in `executable`; for the program's decoder, first in the basic one and then, for a
// file that one leaves, in the full one, with the program's spares replaced once it has its
// answer.
DecodedPicture Load(int fileFd, std::uint64_t fileBytes, bool pngOnly, ILoadQuestions& questions,
                    IDecoderWait& wait, const std::string& executable) {
  bool elsewhere = false;
  if (executable != DecoderExecutable())
    return LoadIn(fileFd, fileBytes, pngOnly, questions, wait, executable, elsewhere);
  DecodedPicture picture =
      LoadIn(fileFd, fileBytes, pngOnly, questions, wait, BasicDecoderExecutable(), elsewhere);
  if (elsewhere)
    picture = LoadIn(fileFd, fileBytes, pngOnly, questions, wait, executable, elsewhere);
  TopUpSpares();
  return picture;
}

}  // namespace

IDecoderWait& BlockingDecoderWait() {
  static CBlockingWait wait;
  return wait;
}

void StartDecoderAhead() { TopUpSpares(); }

namespace {

// The decoder `name` beside the running program, or else the one this build made.
std::string DecoderNamed(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string beside(self, static_cast<std::size_t>(n));
    beside.erase(beside.find_last_of('/') + 1);
    beside += name;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return std::string(PLOTMETER_DECODERS_BUILT) + name;
}

}  // namespace

std::string DecoderExecutable() {
  static const std::string executable = DecoderNamed("plotmeter-decoder");
  return executable;
}

std::string BasicDecoderExecutable() {
  static const std::string executable = DecoderNamed("plotmeter-decoder-basic");
  return executable;
}

DecoderLimits DecoderLimitsFor(std::uint64_t fileBytes, std::uint64_t pictureBytes) {
  if (pictureBytes == std::numeric_limits<std::uint64_t>::max()) return {0, 0};
  return {
      SaturatingAdd(SaturatingAdd(BaseAddressSpace(), fileBytes), SaturatingMul(pictureBytes, 3)),
      SaturatingAdd(kBaseCpuSeconds, pictureBytes / kBytesPerCpuSecond)};
}

DecodedPicture LoadFileInDecoder(const std::string& path, ILoadQuestions& questions,
                                 IDecoderWait& wait, const std::string& executable) {
  // Without blocking on a pipe or a device; the decoder refuses what is not a regular file.
  Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return RefusePicture(PictureError::Missing, "cannot open the file");
  return Load(file.get(), static_cast<std::uint64_t>(st.st_size), false, questions, wait,
              executable);
}

DecodedPicture DecodePngInDecoder(const std::uint8_t* data, std::size_t size,
                                  ILoadQuestions& questions, IDecoderWait& wait,
                                  const std::string& executable) {
  Fd file(memfd_create("plotmeter-pasted", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (file.get() < 0) return RefuseNoMemoryFor(0, 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(file.get(), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return RefusePicture(PictureError::TooLarge, "no memory for the pasted picture");
    done += static_cast<std::size_t>(n);
  }
  fcntl(file.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return Load(file.get(), size, true, questions, wait, executable);
}

}  // namespace plotmeter
