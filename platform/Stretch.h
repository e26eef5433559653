// The black-on-white stretch: copies a rectangle of a picture onto a block of screen pixels of
// another size, converting COLORREF (0x00BBGGRR) to the screen's 0xAARRGGBB (alpha 0xFF).
//
// Mapping, for each axis on its own: the source span is s (offset s0) and the target span t.
// Target index j stands for source position (j + 0.5) * s / t, its centre mapped onto the
// source, and always shows the source pixel that position lies on, c = s0 + floor((j + 0.5) * s /
// t) (the graph window's mapping of client pixels to picture pixels). When enlarging (s < t) it
// shows that pixel alone. When shrinking (s >= t) it takes the source indices from s0 + round(j *
// s / t) up to, not including, s0 + round((j + 1) * s / t) (halves rounded up), which hold c and
// partition the source: every source pixel lands on exactly one target pixel, and a target pixel
// is the bitwise AND of all source pixels in its columns by rows, so that a dark line one pixel
// wide stays visible.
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

// The same mapping with no combining: every target pixel shows its centre's source pixel.
bool StretchCentrePixel(const PixelSurface& src, int sx, int sy, int sw, int sh, std::uint32_t* dst,
                        std::ptrdiff_t dstStride, int dw, int dh);

// Source index of target index j of t over a source span s (offset 0): floor((j + 0.5) * s / t),
// in exact integer arithmetic.
int CentrePixel(int j, int s, int t);

}  // namespace plotmeter
