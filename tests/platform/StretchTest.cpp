#include "Stretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace plotmeter {
namespace {

PixelSurface Filled(int w, int h, COLORREF c) {
  PixelSurface s = PixelSurface::Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, c);
  return s;
}

// Straight from the mapping's definition, one target pixel at a time, in doubles: target index j
// stands for source position (j + 0.5) * s / t and shows the pixel it lies on; shrinking, the
// AND of the source pixels from round(j * s / t) up to round((j + 1) * s / t), which must hold it.
std::vector<std::uint32_t> Reference(const PixelSurface& src, int sx, int sy, int sw, int sh,
                                     int dw, int dh) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
  auto range = [](int s0, int s, int t, int j, int& a, int& b) {
    const double f = static_cast<double>(s) / t;
    const int centre = static_cast<int>(std::floor((j + 0.5) * s / t));
    if (s >= t) {
      a = static_cast<int>(std::floor(j * f + 0.5));
      b = static_cast<int>(std::floor((j + 1) * f + 0.5));
      EXPECT_TRUE(a <= centre && centre < b) << j << " of " << t;
    } else {
      a = centre;
      b = centre + 1;
    }
    a += s0;
    b += s0;
  };
  for (int i = 0; i < dh; ++i) {
    int r0, r1;
    range(sy, sh, dh, i, r0, r1);
    for (int j = 0; j < dw; ++j) {
      int c0, c1;
      range(sx, sw, dw, j, c0, c1);
      COLORREF v = 0xFFFFFFFF;
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) v &= src.GetPixel(c, r);
      out[static_cast<std::size_t>(i) * dw + j] = ColorRefToArgb(v);
    }
  }
  return out;
}

TEST(Stretch, ConvertsColorRefToScreenPixels) {
  EXPECT_EQ(ColorRefToArgb(MakeColor(0x12, 0x34, 0x56)), 0xFF123456u);
  EXPECT_EQ(ArgbToColorRef(0xFF123456u), MakeColor(0x12, 0x34, 0x56));
  EXPECT_EQ(ColorRefToArgb(0xFFFFFF), 0xFFFFFFFFu);
}

TEST(Stretch, MatchesTheMappingForShrinkingEnlargingAndMixedSizes) {
  struct Case {
    int w, h, sx, sy, sw, sh, dw, dh;
  };
  const Case cases[] = {
      {4, 4, 0, 0, 4, 4, 4, 4},      // same size: a copy
      {8, 6, 0, 0, 8, 6, 3, 2},      // shrink, uneven spans
      {3, 2, 0, 0, 3, 2, 7, 5},      // enlarge
      {9, 4, 0, 0, 9, 4, 2, 11},     // shrink across, enlarge down
      {20, 15, 3, 2, 11, 9, 4, 13},  // a source rectangle inside the picture
      {1, 1, 0, 0, 1, 1, 5, 3},      // one pixel fills the target
      {17, 1, 0, 0, 17, 1, 1, 1},    // a whole row onto one pixel
      // Large enough to be split over threads, with ranges of rows that start inside a run of
      // repeated or combined source rows.
      {2000, 1500, 0, 0, 2000, 1500, 301, 203},
      {500, 400, 0, 0, 500, 400, 1400, 1100},
      {3000, 320, 7, 3, 2990, 310, 500, 900},
  };
  // One thread, two workers, the program's pool: the same pixels.
  static ThreadPool one(1), two(2);
  ThreadPool* const pools[] = {&one, &two, &ThreadPool::Shared()};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    PixelSurface src = PixelSurface::Allocate(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) src.SetPixel(x, y, rng() & 0xFFFFFF);
    const auto want = Reference(src, c.sx, c.sy, c.sw, c.sh, c.dw, c.dh);
    for (ThreadPool* pool : pools) {
      SCOPED_TRACE("case " + std::to_string(c.w) + "x" + std::to_string(c.h) + " -> " +
                   std::to_string(c.dw) + "x" + std::to_string(c.dh) + ", " +
                   std::to_string(pool->Threads()) + " threads");
      const int stride = c.dw + 3;  // rows of the target further apart than its width
      std::vector<std::uint32_t> out(static_cast<std::size_t>(stride) * c.dh, 0xDEADBEEF);
      ASSERT_TRUE(
          StretchBlackOnWhite(src, c.sx, c.sy, c.sw, c.sh, out.data(), stride, c.dw, c.dh, *pool));
      for (int i = 0; i < c.dh; ++i) {
        for (int j = 0; j < c.dw; ++j)
          ASSERT_EQ(out[static_cast<std::size_t>(i) * stride + j],
                    want[static_cast<std::size_t>(i) * c.dw + j])
              << "at " << j << "," << i;
        for (int j = c.dw; j < stride; ++j)
          ASSERT_EQ(out[static_cast<std::size_t>(i) * stride + j], 0xDEADBEEFu)
              << "wrote past the row";
      }
    }
  }
}

TEST(Stretch, ShrinkingKeepsEveryOnePixelGridLine) {
  // A white chart with black one-pixel lines every 37 pixels, shrunk about 6.8 times.
  const int w = 800, h = 600, dw = 118, dh = 88;
  PixelSurface src = Filled(w, h, 0xFFFFFF);
  std::vector<int> lines;
  for (int p = 5; p < w; p += 37) lines.push_back(p);
  for (int x : lines)
    for (int y = 0; y < h; ++y) src.SetPixel(x, y, 0);
  for (int y : lines)
    if (y < h)
      for (int x = 0; x < w; ++x) src.SetPixel(x, y, 0);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
  ASSERT_TRUE(StretchBlackOnWhite(src, 0, 0, w, h, out.data(), dw, dw, dh));
  // The target index whose source range holds p: the last that starts at or before it.
  auto target = [](int p, int s, int t) {
    int j = 0;
    while (j + 1 < t && std::floor((j + 1) * static_cast<double>(s) / t + 0.5) <= p) ++j;
    return j;
  };
  for (int x : lines) {
    const int j = target(x, w, dw);
    EXPECT_EQ(out[static_cast<std::size_t>(dh / 2) * dw + j] & 0xFFFFFF, 0u)
        << "vertical line at " << x;
  }
  for (int y : lines) {
    if (y >= h) continue;
    const int i = target(y, h, dh);
    EXPECT_EQ(out[static_cast<std::size_t>(i) * dw + dw / 2] & 0xFFFFFF, 0u)
        << "horizontal line at " << y;
  }
}

TEST(Stretch, RefusesWhatItCannotDraw) {
  PixelSurface src = Filled(10, 10, 0x123456);
  std::vector<std::uint32_t> out(100, 7);
  EXPECT_FALSE(StretchBlackOnWhite(PixelSurface(), 0, 0, 1, 1, out.data(), 10, 10, 10));
  EXPECT_FALSE(StretchBlackOnWhite(src, 0, 0, 10, 10, out.data(), 10, 0, 10));
  EXPECT_FALSE(StretchBlackOnWhite(src, 0, 0, 10, 10, out.data(), 10, 10, -3));
  EXPECT_FALSE(StretchBlackOnWhite(src, 0, 0, 0, 10, out.data(), 10, 10, 10));
  EXPECT_FALSE(StretchBlackOnWhite(src, 1, 0, 10, 10, out.data(), 10, 10, 10));
  EXPECT_FALSE(StretchBlackOnWhite(src, 0, -1, 10, 5, out.data(), 10, 10, 10));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint32_t v) { return v == 7; }));
}

}  // namespace
}  // namespace plotmeter
