// Transparency laid on white, the one rule every reader of pictures with alpha follows.
// Standard library only.
#pragma once

#include <cstdint>

#include "PixelSurface.h"

namespace plotmeter {

// A colour with 8-bit alpha in the top byte (0xAABBGGRR; red in the low byte, as in COLORREF)
// put on white: each of red, green and blue becomes (c * a + 255 * (255 - a) + 127) / 255 in
// integers. Alpha 255 keeps the colour, alpha 0 gives white.
inline COLORREF OnWhite(std::uint32_t rgba) {
  const std::uint32_t a = rgba >> 24;
  if (a == 255) return rgba & 0x00FFFFFFu;
  const std::uint32_t white = 255 * (255 - a) + 127;
  const std::uint32_t r = ((rgba & 0xFF) * a + white) / 255;
  const std::uint32_t g = (((rgba >> 8) & 0xFF) * a + white) / 255;
  const std::uint32_t b = (((rgba >> 16) & 0xFF) * a + white) / 255;
  return r | (g << 8) | (b << 16);
}

// A colour already multiplied by its alpha (0xAABBGGRR) put on white: each of red, green and
// blue becomes c + 255 - a, at most 255. For c = (c' * a + 127) / 255 this is OnWhite of c'
// exactly.
inline COLORREF PremultipliedOnWhite(std::uint32_t rgba) {
  const std::uint32_t a = rgba >> 24;
  if (a == 255) return rgba & 0x00FFFFFFu;
  const auto channel = [a](std::uint32_t c) { return c + 255 - a > 255 ? 255 : c + 255 - a; };
  return channel(rgba & 0xFF) | (channel((rgba >> 8) & 0xFF) << 8) |
         (channel((rgba >> 16) & 0xFF) << 16);
}

}  // namespace plotmeter
