#include "Orientation.h"

#include <algorithm>
#include <utility>

namespace plotmeter {

int ReadExifOrientation(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 8) return 1;
  bool little;
  if (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
    little = true;
  else if (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)
    little = false;
  else
    return 1;
  const auto u16 = [&](std::size_t at) {
    return little ? unsigned(data[at]) | (unsigned(data[at + 1]) << 8)
                  : (unsigned(data[at]) << 8) | unsigned(data[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return little ? std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16)
                  : (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2));
  };
  const std::uint64_t ifd = u32(4);
  if (ifd > size || size - ifd < 2) return 1;
  const unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    const std::uint64_t entry = ifd + 2 + 12 * std::uint64_t{i};
    if (entry + 12 > size) return 1;
    if (u16(entry) != 0x0112) continue;
    // One SHORT, held in the first two bytes of the value field.
    if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;
    const unsigned value = u16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

namespace {

void MirrorRows(PixelSurface& p) {
  for (int y = 0; y < p.Height(); ++y) std::reverse(p.Row(y), p.Row(y) + p.Width());
}

void MirrorColumns(PixelSurface& p) {
  for (int top = 0, bottom = p.Height() - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(p.Row(top), p.Row(top) + p.Width(), p.Row(bottom));
}

}  // namespace

PixelSurface OrientPicture(PixelSurface pixels, int orientation, IPixelMemory& memory) {
  if (pixels.IsNull()) return pixels;
  switch (orientation) {
    case 2:
      MirrorRows(pixels);
      return pixels;
    case 3:
      std::reverse(pixels.Data(), pixels.Data() + pixels.PixelCount());
      return pixels;
    case 4:
      MirrorColumns(pixels);
      return pixels;
    case 5:
    case 6:
    case 7:
    case 8:
      break;
    default:
      return pixels;
  }
  const int w = pixels.Width(), h = pixels.Height();
  PixelSurface out = memory.Allocate(h, w);
  if (out.IsNull()) return out;
  // Shown pixel (x, y) of the h x w result is stored pixel (sx, sy): x runs down the stored
  // columns and y along the stored rows, each forwards or backwards. In tiles, so that both
  // pictures are walked through the cache.
  const bool xBackwards = orientation == 6 || orientation == 7;  // x from the stored bottom
  const bool yBackwards = orientation == 7 || orientation == 8;  // y from the stored right
  constexpr int kTile = 64;
  for (int y0 = 0; y0 < w; y0 += kTile) {
    for (int x0 = 0; x0 < h; x0 += kTile) {
      const int y1 = std::min(w, y0 + kTile), x1 = std::min(h, x0 + kTile);
      for (int y = y0; y < y1; ++y) {
        const int sx = yBackwards ? w - 1 - y : y;
        COLORREF* row = out.Row(y);
        for (int x = x0; x < x1; ++x) row[x] = pixels.GetPixel(sx, xBackwards ? h - 1 - x : x);
      }
    }
  }
  return out;
}

}  // namespace plotmeter
