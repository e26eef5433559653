// Reading a picture file whole, once, for the readers that decode from memory. Standard library
// and POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DecodedPicture.h"

namespace plotmeter {

// The bytes of a file, or why there are none.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;  // size bytes; null when refused
  std::size_t size = 0;
  PictureError error = PictureError::None;  // None exactly when data is not null
  std::string reason;                       // one line, for tests and diagnostics
};

// Reads the regular file at path into one buffer of exactly its size, in chunks of
// kFileChunkBytes. Refuses with PictureError::Missing a file that cannot be opened or read,
// with Truncated an empty file and one that shrinks, grows or is rewritten (size or
// modification time differ) while it is read, and with TooLarge one whose bytes do not fit in
// memory. afterChunk, when given, is called after each chunk with the bytes read so far; tests
// change the file there.
constexpr std::size_t kFileChunkBytes = std::size_t{1} << 20;
FileBytes ReadFileBytes(const std::string& path,
                        const std::function<void(std::size_t)>& afterChunk = nullptr);

}  // namespace plotmeter
