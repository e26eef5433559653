// What every picture reader's harness checks of what the reader gave back. Aborts, for
// libFuzzer to report the input, when a check fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DecodedPicture.h"

namespace plotmeter::fuzz {

// A refusal has a kind, a reason and no bits per pixel; a picture has no error, sides of at
// least one pixel, bits per pixel that depthAllowed(bits) accepts, and only COLORREF pixels
// (the top byte 0, so every pixel was written).
template <class DepthAllowed>
void CheckPicture(const DecodedPicture& picture, DepthAllowed depthAllowed) {
  if (picture.IsNull()) {
    if (picture.error == PictureError::None || picture.reason.empty() || picture.bitsPerPixel != 0)
      std::abort();
    return;
  }
  if (picture.error != PictureError::None || picture.pixels.Width() < 1 ||
      picture.pixels.Height() < 1 || !depthAllowed(picture.bitsPerPixel))
    std::abort();
  std::uint32_t top = 0;
  for (std::size_t i = 0; i < picture.pixels.PixelCount(); ++i) top |= picture.pixels.Data()[i];
  if (top >> 24) std::abort();
}

}  // namespace plotmeter::fuzz
