// Opens a picture file with the readers of bitmaps, PNG, JPEG, GIF, TIFF and WebP, where its first
// bytes call for one of them; LoadPictureFile tries the other readers after these. Standard
// library and those readers only, so that a decoder of these kinds links no other reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// The first bytes of a file, enough for every reader's signature (a PDF's header may lie
// anywhere in its first 1024 bytes).
struct FileStart {
  static constexpr std::size_t kBytes = 1024;
  std::uint8_t bytes[kBytes] = {};
  std::size_t size = 0;
};

// The picture in the file at `path` when its first bytes call for one of these readers, or
// FileReader's refusal when there is no readable, non-empty file there; none when they call for
// another reader or none. `start`, when given, receives the file's first bytes.
std::optional<DecodedPicture> LoadBasicPictureFile(const std::string& path,
                                                   ILoadQuestions& questions,
                                                   FileStart* start = nullptr);

}  // namespace plotmeter
