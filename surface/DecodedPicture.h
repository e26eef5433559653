// What a picture file reader gives back: the picture at the file's own size, or a refusal with
// its kind and a one-line reason. Standard library only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "PixelSurface.h"

namespace plotmeter {

// Why a file gave no picture, in the words a user is told.
enum class PictureError {
  None,         // the picture loaded
  Missing,      // no file by that name, or it cannot be opened
  NotAPicture,  // not in a format Plotmeter reads (or a variant of one that it does not read)
  Truncated,    // the file ends before its picture does, or shrank while it was read
  Damaged,      // the data contradicts itself or the format
  TooLarge,     // the picture is larger than the limits or than the memory there is
  Cancelled,    // the user declined a question of the load (ILoadQuestions): nothing to tell
};

struct DecodedPicture {
  // Width x height COLORREF colours (0x00BBGGRR), rows from the top; null when refused.
  PixelSurface pixels;
  // The file's own bits per pixel (for a bitmap 1, 4, 8, 16, 24 or 32); 0 when refused.
  int bitsPerPixel = 0;
  PictureError error = PictureError::None;  // None exactly when pixels is not null
  std::string reason;                       // one line, for tests and diagnostics
  // For a document file with pages: the page and resolution drawn (ILoadQuestions::ChoosePage),
  // so that reading the file again gives the same picture; 0 otherwise.
  int page = 0;
  int dotsPerInch = 0;

  bool IsNull() const { return pixels.IsNull(); }
};

// A picture that loaded: its pixels (not null) and the file's bits per pixel.
inline DecodedPicture AcceptPicture(PixelSurface pixels, int bitsPerPixel) {
  DecodedPicture picture;
  picture.pixels = std::move(pixels);
  picture.bitsPerPixel = bitsPerPixel;
  return picture;
}

// A refusal: no pixels, the kind and the reason.
inline DecodedPicture RefusePicture(PictureError error, std::string reason) {
  DecodedPicture picture;
  picture.error = error;
  picture.reason = std::move(reason);
  return picture;
}

// The refusal of a width x height picture whose pixels the memory cannot hold.
inline DecodedPicture RefuseNoMemoryFor(std::uint64_t width, std::uint64_t height) {
  return RefusePicture(PictureError::TooLarge, "not enough memory for a " + std::to_string(width) +
                                                   " x " + std::to_string(height) + " picture");
}

}  // namespace plotmeter
