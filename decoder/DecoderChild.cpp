#include "DecoderChild.h"

#include <fcntl.h>
#ifndef PLOTMETER_DECODER_BASIC
#include <fontconfig/fontconfig.h>
#endif
#include <linux/landlock.h>
#include <malloc.h>
#include <png.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "AddressSanitizer.h"
#include "DecoderProtocol.h"
#include "FileBytes.h"
#include "JpegReader.h"
#include "PngReader.h"
#ifdef PLOTMETER_DECODER_BASIC
#include "BasicPictureFile.h"
#else
#include "PictureFile.h"
#endif
#include "ThreadPool.h"

namespace plotmeter::decoder {

namespace {

std::atomic<bool> g_filtered{false};
// The file to read, as the Start message brought it.
int g_fileFd = -1;
// /proc/meminfo, opened before the filter, for the readers' check of the memory there is.
int g_meminfo = -1;
// The folders of the fonts fontconfig knows (O_PATH), the only files a PDF's page may read.
std::vector<int> g_fontFolders;

// Limits the files the process can ever open to reading those in g_fontFolders (Landlock);
// false where the kernel has no Landlock.
bool LimitFilesToFonts() {
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  landlock_ruleset_attr ruleset{};
  ruleset.handled_access_fs =
      LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
      LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
      LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
      LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
      LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) ruleset.handled_access_fs |= 1ULL << 14;  // LANDLOCK_ACCESS_FS_TRUNCATE
  const int fd =
      static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
  if (fd < 0) return false;
  bool ok = true;
  for (int folder : g_fontFolders) {
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    beneath.parent_fd = folder;
    ok = ok && syscall(SYS_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
  }
  ok = ok && syscall(SYS_landlock_restrict_self, fd, 0) == 0;
  close(fd);
  for (int folder : g_fontFolders) close(folder);
  g_fontFolders.clear();
  return ok;
}

// The questions of the readers, asked of the program over the socket. A broken socket or an
// answer that is not one ends the process: the program has gone or refuses the load.
class CProxyQuestions final : public ILoadQuestions {
 public:
  CProxyQuestions(std::uint64_t largePictureBytes, int copies)
      : m_large(largePictureBytes), m_copies(copies) {}
  std::uint64_t LargePictureBytes() const override { return m_large; }
  int PictureCopies() const override { return m_copies; }
  bool AgreeToLargePicture(const PictureSize& size) override {
    if (!Send(kSocketFd, AskAgree{size.width, size.height, size.pictureBytes, size.workingBytes}))
      _exit(3);
    Packet packet;
    AgreeAnswer answer;
    if (Receive(kSocketFd, packet) != ReceiveStatus::Ok || !Parse(packet, answer)) _exit(3);
    return answer.yes == 1;
  }
  std::optional<PageChoice> ChoosePage(int pageCount) override {
    if (!Send(kSocketFd, AskPage{pageCount})) _exit(3);
    Packet packet;
    PageAnswer answer;
    if (Receive(kSocketFd, packet) != ReceiveStatus::Ok || !Parse(packet, answer)) _exit(3);
    if (!answer.chosen) return std::nullopt;
    return PageChoice{answer.page, answer.dotsPerInch};
  }
  // Told to the program where the rows have come a step further (ProgressFollows); from any of
  // the readers' threads.
  void RowsDecoded(std::int64_t rows, std::int64_t of) override {
    if (of < 1 || of > PixelSurface::kMaxSide || rows < 1 || rows > of) return;
    const Progress next{static_cast<std::int32_t>(rows), static_cast<std::int32_t>(of)};
    const std::lock_guard<std::mutex> lock(m_progressMutex);
    if (!ProgressFollows(m_progress, next)) return;
    if (!Send(kSocketFd, next)) _exit(3);
    m_progress = next;
  }

 private:
  std::uint64_t m_large;
  int m_copies;
  std::mutex m_progressMutex;
  Progress m_progress;  // the last one sent
};

// The memory files behind the large surfaces (SetSurfaceMapper): the picture's own are handed
// over as they are. A surface's bytes lie in up to kMaxPixelFiles files, one part after another
// (MAP_FIXED into one range), so that the threads that fill it take the lock of a file's page
// cache in turns less often. A file stays open until the process ends, also once its surface is
// gone; past kMaxOpenFiles, surfaces are anonymous memory (a picture there is then copied).
struct MappedFile {
  void* address = nullptr;
  std::size_t bytes = 0;
  int fds[kMaxPixelFiles] = {};
  int count = 0;
};
MappedFile g_mapped[64];
std::atomic<int> g_mappedCount{0};
constexpr int kMaxOpenFiles = 512;
std::atomic<int> g_openFiles{0};
// The smallest part worth a file of its own.
constexpr std::size_t kMinPartBytes = std::size_t{2} << 20;

void* MapAnonymous(std::size_t bytes) {
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return m == MAP_FAILED ? nullptr : m;
}

void* MapMemoryFile(std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const int parts = static_cast<int>(
      std::clamp<std::size_t>(bytes / kMinPartBytes, 1, static_cast<std::size_t>(kMaxPixelFiles)));
  const std::size_t part = (bytes / parts + page - 1) / page * page;
  const int count = static_cast<int>((bytes + part - 1) / part);
  const int slot = g_mappedCount.fetch_add(1);
  if (slot >= static_cast<int>(std::size(g_mapped)) ||
      g_openFiles.fetch_add(count) + count > kMaxOpenFiles)
    return MapAnonymous(bytes);
  // The range, then each part's file over its share of it.
  void* base = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  MappedFile file{base, bytes, {}, 0};
  bool ok = true;
  for (int i = 0; ok && i < count; ++i) {
    const std::size_t offset = static_cast<std::size_t>(i) * part;
    const std::size_t length = std::min(part, bytes - offset);
    const int fd = memfd_create("plotmeter-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
      ok = false;
      break;
    }
    file.fds[file.count++] = fd;
    ok = ftruncate(fd, static_cast<off_t>(length)) == 0 &&
         mmap(static_cast<unsigned char*>(base) + offset, length, PROT_READ | PROT_WRITE,
              MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
  }
  if (!ok) {
    for (int i = 0; i < file.count; ++i) close(file.fds[i]);
    munmap(base, bytes);
    return nullptr;
  }
  g_mapped[slot] = file;
  return base;
}

// Against writes from now on: the decoder's own mapping may stay. Sealing with F_SEAL_WRITE
// would need it gone first, and unmapping a large picture (its page table entries torn down
// under the address space's lock) took up to a tenth of the load.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL;

// The memory files of the surface `picture` holds, sealed, with the surface kept mapped until
// the process ends (the program kills it once it has the Result); null when it has none.
const MappedFile* TakeMemoryFiles(PixelSurface& picture) {
  const int count = std::min<int>(g_mappedCount.load(), static_cast<int>(std::size(g_mapped)));
  for (int i = 0; i < count; ++i) {
    const MappedFile& file = g_mapped[i];
    if (file.count == 0 || file.address != picture.Data() ||
        file.bytes != picture.PixelCount() * sizeof(COLORREF))
      continue;
    for (int f = 0; f < file.count; ++f)
      if (fcntl(file.fds[f], F_ADD_SEALS, kSeals) != 0) return nullptr;
    // Never unmapped: the process's end tears the mapping down, after the program has it.
    new PixelSurface(std::move(picture));
    return &file;
  }
  return nullptr;
}

// The pixels in a memfd sealed against any change, or -1.
int PixelsInMemfd(const PixelSurface& pixels) {
  const std::size_t bytes = pixels.PixelCount() * sizeof(COLORREF);
  const int fd = memfd_create("plotmeter-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return -1;
  }
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) {
    close(fd);
    return -1;
  }
  std::memcpy(m, pixels.Data(), bytes);
  munmap(m, bytes);
  if (fcntl(fd, F_ADD_SEALS, kSeals | F_SEAL_WRITE) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int Open(const char* path, int flags, mode_t mode) {
  if (g_filtered.load(std::memory_order_relaxed) && (flags & O_ACCMODE) == O_RDONLY &&
      !(flags & O_CREAT)) {
    if (g_fileFd >= 0 && std::strcmp(path, kFilePath) == 0)
      return fcntl(g_fileFd, F_DUPFD_CLOEXEC, 0);
    if (g_meminfo >= 0 && std::strcmp(path, "/proc/meminfo") == 0) {
      const int fd = fcntl(g_meminfo, F_DUPFD_CLOEXEC, 0);
      if (fd >= 0) lseek(fd, 0, SEEK_SET);
      return fd;
    }
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

}  // namespace

bool LockDownProcess() {
  const pid_t parent = getppid();
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  // The parent may have died before the signal was asked for.
  if (getppid() != parent || parent == 1) return false;
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  prctl(PR_SET_DUMPABLE, 0);
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

void InitialiseLibraries() {
#ifdef __GLIBC__
  // Before any thread: the address space the limit counts stays the same on any machine.
  mallopt(M_ARENA_MAX, kDecoderArenas);
#endif
  SetSurfaceMapper(MapMemoryFile);
  g_meminfo = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
#ifndef PLOTMETER_DECODER_BASIC
  // Fontconfig reads its configuration and caches now; later a page's text opens font files.
  if (!FcInit()) return;
  FcStrList* folders = FcConfigGetFontDirs(nullptr);
  while (FcChar8* folder = FcStrListNext(folders)) {
    const int fd = open(reinterpret_cast<const char*>(folder), O_PATH | O_CLOEXEC | O_DIRECTORY);
    if (fd >= 0) g_fontFolders.push_back(fd);
  }
  FcStrListDone(folders);
#endif
}

// A rule's test of system call argument `index` (libseccomp's SCMP_A<n> macros are C compound
// literals).
static scmp_arg_cmp Arg(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b) {
  return scmp_arg_cmp{index, op, a, b};
}

bool InstallFilter() {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (!ctx) return false;
  bool ok = true;
  const auto allow = [&](int call) {
    ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0) == 0;
  };
  const auto fail = [&](int call, int error) {
    ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(error), call, 0) == 0;
  };
  // Descriptors already open: the file, the memfd, the socket (below), /proc/meminfo.
  for (int call :
       {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(preadv), SCMP_SYS(write),
        SCMP_SYS(writev), SCMP_SYS(pwrite64), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat),
        SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(fcntl), SCMP_SYS(dup), SCMP_SYS(ftruncate)})
    allow(call);
  // Memory.
  for (int call : {SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
                   SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(memfd_create)})
    allow(call);
  // Threads for the readers' pools, and what the C library does around them.
  for (int call : {SCMP_SYS(futex),
                   SCMP_SYS(set_robust_list),
                   SCMP_SYS(rseq),
                   SCMP_SYS(sched_yield),
                   SCMP_SYS(sched_getaffinity),
                   SCMP_SYS(getpid),
                   SCMP_SYS(gettid),
                   SCMP_SYS(rt_sigprocmask),
                   SCMP_SYS(rt_sigaction),
                   SCMP_SYS(rt_sigreturn),
                   SCMP_SYS(restart_syscall),
                   SCMP_SYS(sigaltstack),
                   SCMP_SYS(clock_gettime),
                   SCMP_SYS(clock_getres),
                   SCMP_SYS(gettimeofday),
                   SCMP_SYS(clock_nanosleep),
                   SCMP_SYS(nanosleep),
                   SCMP_SYS(getrandom),
                   SCMP_SYS(sysinfo),
                   SCMP_SYS(uname),
                   SCMP_SYS(getuid),
                   SCMP_SYS(geteuid),
                   SCMP_SYS(getgid),
                   SCMP_SYS(getegid),
                   SCMP_SYS(exit),
                   SCMP_SYS(exit_group)})
    allow(call);
  ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                              Arg(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0;
  // Its arguments lie in memory, where a filter cannot see them: the C library then uses clone.
  fail(SCMP_SYS(clone3), ENOSYS);
  ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1,
                              Arg(0, SCMP_CMP_EQ, PR_SET_NAME, 0)) == 0;
  for (int call : {SCMP_SYS(sendmsg), SCMP_SYS(recvmsg), SCMP_SYS(sendto), SCMP_SYS(recvfrom)})
    ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 1,
                                Arg(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(kSocketFd), 0)) == 0;
  // Where Landlock leaves only the font folders to read, files open for reading (a PDF's text in
  // fonts it does not embed); else no file opens (nor in a decoder without the PDF reader, which
  // knows no fonts). Other libraries that look for files of their own find none.
  const bool fontFolders = !g_fontFolders.empty();
  if (LimitFilesToFonts() && fontFolders) {
    // O_TMPFILE without its O_DIRECTORY, which reading a folder sets.
    constexpr scmp_datum_t kTmpFile = 020000000;
    constexpr scmp_datum_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | kTmpFile;
    ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                                Arg(2, SCMP_CMP_MASKED_EQ, kWriting, 0)) == 0;
    for (scmp_datum_t bit = 1; bit != 0 && bit <= kWriting; bit <<= 1)
      if (kWriting & bit)
        ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 1,
                                    Arg(2, SCMP_CMP_MASKED_EQ, bit, bit)) == 0;
  } else {
    fail(SCMP_SYS(openat), EACCES);
  }
  for (int call : {SCMP_SYS(open), SCMP_SYS(creat), SCMP_SYS(access), SCMP_SYS(faccessat),
                   SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(stat),
                   SCMP_SYS(lstat)})
    fail(call, EACCES);
  fail(SCMP_SYS(openat2), ENOSYS);
#ifdef PLOTMETER_ADDRESS_SANITIZER
  // AddressSanitizer tests whether memory is readable by writing it into a pipe.
  allow(SCMP_SYS(pipe2));
#endif
  fail(SCMP_SYS(ioctl), ENOTTY);
  ok = ok && seccomp_load(ctx) == 0;
  seccomp_release(ctx);
  if (ok) g_filtered = true;
  return ok;
}

bool FilterInstalled() { return g_filtered; }

// Whether the program's Start message is waiting to be read.
bool StartWaiting() {
  char byte;
  return recv(kSocketFd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || errno != EAGAIN;
}

void WarmUpWhileWaiting() {
  if (!g_filtered) return;
  ThreadPool::Shared();
  // A JPEG decoded in bands and a small PNG, into anonymous memory: their code is paged in,
  // their symbols bound and the pool threads' heaps made, which a first load would otherwise
  // wait for. The JPEG is a flat one, quick to make. None of it once the load has come: a load
  // right after another then does not wait for it.
  if (StartWaiting()) return;
  SetSurfaceMapper(nullptr);
  constexpr int kSide = 1024;  // a picture decoded in bands (kBandsFrom)
  std::vector<unsigned char> rgb(std::size_t{kSide} * kSide * 3, 0x80);
  if (tjhandle tj = tjInitCompress()) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj, rgb.data(), kSide, 0, kSide, TJPF_RGB, &jpeg, &size, TJSAMP_420, 10,
                    TJFLAG_FASTDCT) == 0 &&
        !StartWaiting())
      DecodeJpeg(jpeg, size, DeclineLoadQuestions());
    tjFree(jpeg);
    tjDestroy(tj);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 64;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> png(std::size_t{64} * 64 * 3 + 4096);
  png_alloc_size_t pngSize = png.size();
  if (!StartWaiting() &&
      png_image_write_to_memory(&image, png.data(), &pngSize, 0, rgb.data(), 0, nullptr))
    DecodePng(png.data(), pngSize, DeclineLoadQuestions());
  SetSurfaceMapper(MapMemoryFile);
}

int RunDecoder() {
  Packet packet;
  Start start;
  if (Receive(kSocketFd, packet) != ReceiveStatus::Ok || !Parse(packet, start) || packet.fd < 0)
    return 3;
  g_fileFd = packet.fd;
  CProxyQuestions questions(start.largePictureBytes, static_cast<int>(start.copies));
  DecodedPicture picture;
  if (start.pngOnly) {
    FileBytes bytes = ReadFileBytes(kFilePath);
    picture = bytes.data ? DecodePng(bytes.data.get(), bytes.size, questions)
                         : RefusePicture(bytes.error, bytes.reason);
  } else {
#ifdef PLOTMETER_DECODER_BASIC
    std::optional<DecodedPicture> basic = LoadBasicPictureFile(kFilePath, questions);
    if (!basic) return Send(kSocketFd, Elsewhere{}) ? 0 : 3;
    picture = std::move(*basic);
#else
    picture = LoadPictureFile(kFilePath, questions);
#endif
  }
  Result result;
  result.error = static_cast<std::int32_t>(picture.error);
  result.reason = picture.reason;
  const int* fds = nullptr;
  int count = 0;
  int copy = -1;
  if (!picture.IsNull()) {
    result.width = picture.pixels.Width();
    result.height = picture.pixels.Height();
    result.bitsPerPixel = picture.bitsPerPixel;
    result.page = picture.page;
    result.dotsPerInch = picture.dotsPerInch;
    if (const MappedFile* files = TakeMemoryFiles(picture.pixels)) {
      fds = files->fds;
      count = files->count;
    } else if ((copy = PixelsInMemfd(picture.pixels)) >= 0) {
      fds = &copy;
      count = 1;
    } else {
      result = Result{};
      result.error = static_cast<std::int32_t>(PictureError::TooLarge);
      result.reason = "no memory to hand the picture over";
    }
  }
  return Send(kSocketFd, result, fds, count) ? 0 : 3;
}

}  // namespace plotmeter::decoder

// The readers open the file by name (FileReader): in the decoder, that name is kFilePath, which
// stands for the descriptor it was given. Once the filter is in, no other file opens.
// The mode argument that open takes only with O_CREAT or O_TMPFILE.
#define PLOTMETER_OPEN_MODE(flags, mode)           \
  mode_t mode = 0;                                 \
  if ((flags) & (O_CREAT | O_TMPFILE)) {           \
    va_list args;                                  \
    va_start(args, flags);                         \
    mode = static_cast<mode_t>(va_arg(args, int)); \
    va_end(args);                                  \
  }

extern "C" int open(const char* path, int flags, ...) {
  PLOTMETER_OPEN_MODE(flags, mode)
  return plotmeter::decoder::Open(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  PLOTMETER_OPEN_MODE(flags, mode)
  return plotmeter::decoder::Open(path, flags, mode);
}
