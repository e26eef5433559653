// The black-on-white stretch: copies a rectangle of a picture onto a block of screen pixels of
// another size, converting COLORREF (0x00BBGGRR) to the screen's 0xAARRGGBB (alpha 0xFF).
//
// Mapping, for each axis on its own: the source span is s (offset s0) and the target span t.
// Target index j takes the source indices from a = s0 + floor(j * s / t) up to, not including,
// b = s0 + max(floor((j + 1) * s / t), floor(j * s / t) + 1). When shrinking (s >= t) these
// ranges partition the source: every source pixel lands on exactly one target pixel, and a
// target pixel is the bitwise AND of all source pixels in its a..b columns by rows, so that a
// dark line one pixel wide stays visible. When enlarging (s < t) each range is one pixel: the
// source pixel floor(j * s / t) is repeated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PixelSurface.h"
#include "ThreadPool.h"

namespace plotmeter {

// Converts one COLORREF to an opaque 0xAARRGGBB value.
constexpr std::uint32_t ColorRefToArgb(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ArgbToColorRef(std::uint32_t argb) {
  return ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
}

// Stretches the source rectangle (sx, sy, sw, sh) of `src` onto the dw x dh pixels at `dst`,
// whose rows are `dstStride` pixels apart. Returns false, writing nothing, when a size is not
// positive or the source rectangle does not lie inside the picture. A large stretch splits its
// rows over the threads of `pool` and returns when all are written; the result does not depend
// on the pool.
bool StretchBlackOnWhite(const PixelSurface& src, int sx, int sy, int sw, int sh,
                         std::uint32_t* dst, std::ptrdiff_t dstStride, int dw, int dh,
                         ThreadPool& pool = ThreadPool::Shared());

}  // namespace plotmeter
