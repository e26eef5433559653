/*
 * Reads a regular file by position and notices when another program changes it meanwhile. The
 * constructor opens the file and records its size and status, against which Unchanged later
 * compares. ReadAt wraps ReadAtShared and stores a failure in the object, while ReadAtShared
 * itself changes no member. ReadFileBytes follows the full order: open, read in chunks, then
 * Unchanged last, so that the check covers every chunk.
 */
#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace plotmeter {

FileReader::FileReader(const std::string& path, IFileReadObserver* observer)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), observer_(observer) {
  // Each test relies on those before it: fstat needs an open descriptor, and the size is known to
  // be positive before its cast to unsigned. After a refusal size_ stays 0.
  if (fd_ < 0) {
    Refuse(PictureError::Missing, "cannot open the file");
  } else if (::fstat(fd_, &opened_) != 0 || !S_ISREG(opened_.st_mode)) {
    Refuse(PictureError::Missing, "not a readable file");
  } else if (opened_.st_size <= 0) {
    Refuse(PictureError::Truncated, "the file is empty");
  } else if (static_cast<std::uint64_t>(opened_.st_size) >
             std::numeric_limits<std::size_t>::max()) {
    Refuse(PictureError::TooLarge, "the file is too large");
  } else {
    size_ = static_cast<std::size_t>(opened_.st_size);
  }
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::Refuse(PictureError error, const char* reason) {
  error_ = error;
  reason_ = reason;
  return false;
}

bool FileReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  const char* reason = nullptr;
  const PictureError error = ReadAtShared(offset, out, n, &reason);
  return error == PictureError::None || Refuse(error, reason);
}

PictureError FileReader::ReadAtShared(std::uint64_t offset, std::uint8_t* out, std::size_t n,
                                      const char** reason) const {
  const std::uint64_t start = offset;
  const std::size_t length = n;
  // pread may return fewer bytes than asked, so the loop goes on from where it stopped: of 100
  // bytes, a first read of 60 leaves n = 40 at offset + 60.
  while (n > 0) {
    const ::ssize_t got = ::pread(fd_, out, n, static_cast<::off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *reason = "cannot read the file";
      return PictureError::Missing;
    }
    if (got == 0) {
      *reason = "the file shrank while it was read";
      return PictureError::Truncated;
    }
    out += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  // offset and n have moved on by now, so the observer gets the saved range, once, however many
  // pieces it came in.
  if (observer_) observer_->AfterRead(start, length);
  return PictureError::None;
}

bool FileReader::Unchanged() {
  std::uint8_t extra;
  ::ssize_t got;
  // A read at the old end must give 0 bytes; a byte there means the file grew. The modification
  // time below also catches a rewrite that kept the size.
  do {
    got = ::pread(fd_, &extra, 1, static_cast<::off_t>(size_));
  } while (got < 0 && errno == EINTR);
  struct stat now;
  if (got != 0 || ::fstat(fd_, &now) != 0 || now.st_size != opened_.st_size ||
      now.st_mtim.tv_sec != opened_.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != opened_.st_mtim.tv_nsec)
    return Refuse(PictureError::Truncated, "the file changed while it was read");
  return true;
}

namespace {

FileBytes Refuse(PictureError error, std::string reason) {
  FileBytes bytes;
  bytes.error = error;
  bytes.reason = std::move(reason);
  return bytes;
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path, IFileReadObserver* observer) {
  FileReader file(path, observer);
  if (file.error() != PictureError::None) return Refuse(file.error(), file.reason());
  FileBytes bytes;
  bytes.size = file.size();
  bytes.data.reset(new (std::nothrow) std::uint8_t[bytes.size]);
  if (!bytes.data) return Refuse(PictureError::TooLarge, "not enough memory to read the file");
  for (std::size_t done = 0; done < bytes.size;) {
    // The last chunk is what remains: 2.5 MiB is read as 1, 1 and 0.5 MiB.
    const std::size_t chunk = std::min(kFileChunkBytes, bytes.size - done);
    if (!file.ReadAt(done, bytes.data.get() + done, chunk))
      return Refuse(file.error(), file.reason());
    done += chunk;
  }
  if (!file.Unchanged()) return Refuse(file.error(), file.reason());
  return bytes;
}

}  // namespace plotmeter
