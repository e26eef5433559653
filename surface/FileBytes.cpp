#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plotmeter {

namespace {

FileBytes Refuse(PictureError error, const char* reason) {
  FileBytes bytes;
  bytes.error = error;
  bytes.reason = reason;
  return bytes;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Up to n bytes from the file's current position; -1 on a read error.
::ssize_t ReadSome(int fd, std::uint8_t* out, std::size_t n) {
  for (;;) {
    const ::ssize_t got = ::read(fd, out, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path,
                        const std::function<void(std::size_t)>& afterChunk) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return Refuse(PictureError::Missing, "cannot open the file");
  struct stat before;
  if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode))
    return Refuse(PictureError::Missing, "not a readable file");
  if (before.st_size <= 0) return Refuse(PictureError::Truncated, "the file is empty");
  if (static_cast<std::uint64_t>(before.st_size) > std::numeric_limits<std::size_t>::max())
    return Refuse(PictureError::TooLarge, "the file is too large");

  FileBytes bytes;
  bytes.size = static_cast<std::size_t>(before.st_size);
  bytes.data.reset(new (std::nothrow) std::uint8_t[bytes.size]);
  if (!bytes.data) return Refuse(PictureError::TooLarge, "not enough memory to read the file");
  for (std::size_t done = 0; done < bytes.size;) {
    const ::ssize_t got =
        ReadSome(file.get(), bytes.data.get() + done, std::min(kFileChunkBytes, bytes.size - done));
    if (got < 0) return Refuse(PictureError::Missing, "cannot read the file");
    if (got == 0) return Refuse(PictureError::Truncated, "the file shrank while it was read");
    done += static_cast<std::size_t>(got);
    if (afterChunk) afterChunk(done);
  }
  // A byte past the size seen at the start, or another size or time now, means another program
  // wrote the file meanwhile: what was read may mix two versions.
  std::uint8_t extra;
  struct stat after;
  if (ReadSome(file.get(), &extra, 1) != 0 || ::fstat(file.get(), &after) != 0 ||
      !SameVersion(before, after))
    return Refuse(PictureError::Truncated, "the file changed while it was read");
  return bytes;
}

}  // namespace plotmeter
