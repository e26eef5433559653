#include "SaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace plotmeter {

namespace {

constexpr const char* kSuffix = ".plotmeter-save";
// Symbolic links followed to the file they name, as the system itself allows.
constexpr int kMaxLinks = 40;
// Folder entries looked at for stale temporaries.
constexpr int kMaxEntries = 100000;
// Names tried for the new file beside the target.
constexpr int kMaxNames = 100;

std::string SystemWords(int error) { return std::strerror(error); }

// An open descriptor, closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  void Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  // Closes it now; false with errno when the close reports a fault (a delayed write error).
  bool Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (the path itself when it is none); false with errno
// for a loop or a link that cannot be read.
bool FollowLinks(std::string path, std::string& target) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= sizeof buffer) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string link(buffer, static_cast<std::size_t>(n));
    path = (!link.empty() && link[0] == '/') ? link : Folder(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// Removes the temporaries of saves of `name` whose process has ended: a name this program makes,
// on a file of this user's.
void RemoveStaleTemporaries(int dir, const std::string& name) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (!entries) {
    ::close(fd);
    return;
  }
  const std::string prefix = "." + name + ".";
  const std::string suffix = kSuffix;
  int seen = 0;
  while (const dirent* e = ::readdir(entries)) {
    if (++seen > kMaxEntries) break;
    const std::string entry = e->d_name;
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix))
      continue;
    // ".<name>.<pid>.<n>.plotmeter-save"
    const std::string middle =
        entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dot = middle.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 9) continue;
    long pid = 0;
    bool digits = true;
    for (std::size_t i = 0; i < dot; ++i) {
      if (middle[i] < '0' || middle[i] > '9') digits = false;
      pid = pid * 10 + (middle[i] - '0');
    }
    if (!digits || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    struct stat st;
    if (::fstatat(dir, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    ::unlinkat(dir, entry.c_str(), 0);
  }
  ::closedir(entries);
}

std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + kSuffix;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Gives the unnamed file `fd` the name `temporary` in `dir`.
bool NameTheFile(int fd, int dir, const std::string& temporary) {
#ifdef AT_EMPTY_PATH
  if (::linkat(fd, "", dir, temporary.c_str(), AT_EMPTY_PATH) == 0) return true;
#endif
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), dir, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool SaveFileWhole(const std::string& path, std::string_view bytes, std::string& reason) {
  auto fail = [&reason](int error) {
    reason = SystemWords(error);
    return false;
  };
  if (path.empty()) return fail(ENOENT);
  std::string target;
  if (!FollowLinks(path, target)) return fail(errno);
  const std::string name = Name(target);
  if (name.empty() || name == "." || name == "..") return fail(EISDIR);

  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && S_ISDIR(old.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) {
    reason = "It is not a regular file.";
    return false;
  }

  Fd dir(::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return fail(errno);
  RemoveStaleTemporaries(dir.Get(), name);

  std::string temporary;  // the new file's name beside the target, once it has one
  auto failAndRemove = [&](int error) {
    if (!temporary.empty()) ::unlinkat(dir.Get(), temporary.c_str(), 0);
    return fail(error);
  };
  bool unnamed = false;
#ifdef O_TMPFILE
  Fd file(::openat(dir.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  unnamed = file.Get() >= 0;
  // Only a file system without unnamed files falls back on a named one.
  if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
#else
  Fd file;
#endif
  if (!unnamed) {
    // A name taken already (left by an earlier process of the same number) is passed over.
    for (int attempt = 0; attempt < kMaxNames && file.Get() < 0; ++attempt) {
      const std::string named = TemporaryName(name);
      file.Reset(::openat(dir.Get(), named.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
      if (file.Get() >= 0) temporary = named;
      if (file.Get() < 0 && errno != EEXIST) return fail(errno);
    }
    if (file.Get() < 0) return fail(EEXIST);
  }
  // The new file keeps the old one's permissions; the owner stays whoever saves.
  if (exists && ::fchmod(file.Get(), old.st_mode & 07777) != 0) return failAndRemove(errno);
  if (!WriteAll(file.Get(), bytes)) return failAndRemove(errno);
  if (::fsync(file.Get()) != 0) return failAndRemove(errno);
  if (unnamed) {
    for (int attempt = 0; attempt < kMaxNames && temporary.empty(); ++attempt) {
      const std::string named = TemporaryName(name);
      if (NameTheFile(file.Get(), dir.Get(), named))
        temporary = named;
      else if (errno != EEXIST)
        return fail(errno);
    }
    if (temporary.empty()) return fail(EEXIST);
  }
  if (!file.Close()) return failAndRemove(errno);
  if (::renameat(dir.Get(), temporary.c_str(), dir.Get(), name.c_str()) != 0)
    return failAndRemove(errno);
  // The rename itself made durable; a folder that cannot be synced has the file all the same.
  ::fsync(dir.Get());
  return true;
}

}  // namespace plotmeter
