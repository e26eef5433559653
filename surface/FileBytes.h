// Reading picture files: positional reads of a file that must not change while it is read, and
// reading a file whole for the readers that decode from memory. Standard library and POSIX only.
#pragma once

#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "DecodedPicture.h"

namespace plotmeter {

// Told of every read of a picture file that succeeded, right after it; tests change the file
// there, as another program might while a reader is at it.
class IFileReadObserver {
 public:
  virtual ~IFileReadObserver() = default;
  virtual void AfterRead(std::uint64_t offset, std::size_t bytes) = 0;
};

// A regular, non-empty file opened for reading. Refuses, with error and reason set, with
// PictureError::Missing a file that cannot be opened or is no regular file, with Truncated an
// empty one and with TooLarge one whose size does not fit in memory. Reads do not move a file
// position, so rows can be fetched in any order. `observer`, when given, is told of every read
// that succeeded (from any thread, for ReadAtShared); it outlives the reader.
class FileReader {
 public:
  explicit FileReader(const std::string& path, IFileReadObserver* observer = nullptr);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // None exactly while the file is open and every read so far succeeded.
  PictureError error() const { return error_; }
  const std::string& reason() const { return reason_; }
  // The file's size in bytes when it was opened.
  std::size_t size() const { return size_; }

  // Reads exactly n bytes at offset into out. On failure returns false and sets the refusal:
  // Missing when the file cannot be read, Truncated when it ends first (it shrank).
  bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n);

  // As ReadAt, for reads on several threads at once: sets no refusal but gives it back (None on
  // success) with its reason in *reason.
  PictureError ReadAtShared(std::uint64_t offset, std::uint8_t* out, std::size_t n,
                            const char** reason) const;

  // Whether the file is still the one opened: no byte past the size it had then, and the same
  // size and modification time. Otherwise another program wrote it meanwhile and what was read
  // may mix two versions; sets the refusal Truncated and returns false.
  bool Unchanged();

 private:
  bool Refuse(PictureError error, const char* reason);

  int fd_ = -1;
  IFileReadObserver* observer_ = nullptr;
  struct stat opened_ = {};
  std::size_t size_ = 0;
  PictureError error_ = PictureError::None;
  std::string reason_;
};

// The bytes of a file, or why there are none.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;  // size bytes; null when refused
  std::size_t size = 0;
  PictureError error = PictureError::None;  // None exactly when data is not null
  std::string reason;                       // one line, for tests and diagnostics
};

// Reads the file at path (as FileReader opens it) into one buffer of exactly its size, in chunks
// of kFileChunkBytes, with FileReader's refusals; also Truncated when the file is rewritten while
// it is read (see FileReader::Unchanged), and TooLarge when the buffer is refused. `observer` is
// told of each chunk read, as FileReader tells it.
constexpr std::size_t kFileChunkBytes = std::size_t{1} << 20;
FileBytes ReadFileBytes(const std::string& path, IFileReadObserver* observer = nullptr);

}  // namespace plotmeter
