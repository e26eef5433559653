// The magnifier's grid: which client pixel each cell shows and which cells are blank, near and
// beyond every edge; the centre's outline; the position line.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "MagnifiedGrid.h"

namespace plotmeter {
namespace {

// A client area whose every pixel tells its own position, kept in a wider buffer so that a
// stride other than the width is exercised.
struct Fixture {
  Fixture(int w, int h) : width(w), height(h), buffer(static_cast<std::size_t>(w + 3) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) buffer[static_cast<std::size_t>(y * (w + 3) + x)] = Value(x, y);
  }
  static std::uint32_t Value(int x, int y) { return 0xFF000000u | (y << 12) | x; }
  ClientPixels Pixels() const { return {buffer.data(), width + 3, width, height}; }
  int width, height;
  std::vector<std::uint32_t> buffer;
};

TEST(MagnifiedGrid, EachCellShowsItsClientPixelAndCellsOffTheClientAreaAreBlank) {
  const Fixture fx(60, 40);
  const std::pair<int, int> centres[] = {{30, 20},  {15, 15}, {0, 0},    {59, 39},
                                         {-1, 20},  {60, 20}, {30, -15}, {30, 54},
                                         {-15, 20}, {74, 54}, {-16, 20}, {30, 55}};
  for (const auto& [x, y] : centres) {
    const MagnifiedGrid grid(fx.Pixels(), x, y);
    ASSERT_FALSE(grid.IsBlank());
    EXPECT_EQ(grid.X(), x);
    EXPECT_EQ(grid.Y(), y);
    for (int row = 0; row < kMagnifierCells; ++row)
      for (int col = 0; col < kMagnifierCells; ++col) {
        const int cx = x - kMagnifierCentre + col, cy = y - kMagnifierCentre + row;
        const bool on = cx >= 0 && cx < fx.width && cy >= 0 && cy < fx.height;
        ASSERT_EQ(grid.HasPixel(col, row), on) << x << "," << y << " cell " << col << "," << row;
        if (on) {
          ASSERT_EQ(grid.Pixel(col, row), Fixture::Value(cx, cy));
        }
      }
  }
}

// On a screen of 1.5 or 2 device pixels per client pixel the stored pixels are device pixels:
// each cell shows the first device pixel of its client pixel, ceil(c * ratio).
TEST(MagnifiedGrid, OnAHighResolutionScreenEachCellShowsTheFirstDevicePixelOfItsClientPixel) {
  for (const double ratio : {1.5, 2.0}) {
    const int w = 40, h = 30;
    const Fixture device(static_cast<int>(std::ceil(w * ratio)),
                         static_cast<int>(std::ceil(h * ratio)));
    ClientPixels pixels = device.Pixels();
    pixels.width = w;
    pixels.height = h;
    pixels.ratio = ratio;
    const MagnifiedGrid grid(pixels, w - 1, h - 1);
    for (int row = 0; row <= kMagnifierCentre; ++row)
      for (int col = 0; col <= kMagnifierCentre; ++col) {
        const int cx = w - 1 - kMagnifierCentre + col, cy = h - 1 - kMagnifierCentre + row;
        ASSERT_TRUE(grid.HasPixel(col, row));
        ASSERT_EQ(grid.Pixel(col, row), Fixture::Value(static_cast<int>(std::ceil(cx * ratio)),
                                                       static_cast<int>(std::ceil(cy * ratio))))
            << ratio << ": " << cx << "," << cy;
      }
    EXPECT_FALSE(grid.HasPixel(kMagnifierCentre + 1, kMagnifierCentre)) << "past the client area";
  }
}

TEST(MagnifiedGrid, ASourceSmallerThanTheGridOrNoneAtAllAndFarPositions) {
  const Fixture tiny(3, 2);
  const MagnifiedGrid grid(tiny.Pixels(), 1, 1);
  int shown = 0;
  for (int row = 0; row < kMagnifierCells; ++row)
    for (int col = 0; col < kMagnifierCells; ++col) shown += grid.HasPixel(col, row);
  EXPECT_EQ(shown, 6);
  EXPECT_EQ(grid.Pixel(14, 14), Fixture::Value(0, 0));
  EXPECT_EQ(grid.Pixel(16, 15), Fixture::Value(2, 1));

  const Fixture fx(60, 40);
  const std::pair<int, int> far[] = {{INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MAX}, {INT_MIN, INT_MIN}};
  for (const auto& [x, y] : far) {
    const MagnifiedGrid g(fx.Pixels(), x, y);
    for (int i = 0; i < kMagnifierCells; ++i) EXPECT_FALSE(g.HasPixel(i, i)) << x << "," << y;
  }
  const MagnifiedGrid none(ClientPixels{}, 5, 5);
  EXPECT_FALSE(none.HasPixel(15, 15));
  const MagnifiedGrid blank;
  EXPECT_TRUE(blank.IsBlank());
  EXPECT_FALSE(blank.HasPixel(15, 15));
}

TEST(MagnifiedGrid, TheOutlineRingsTheCentreCellInBlackAndWhiteDashes) {
  const auto ring = CentreOutline();
  constexpr int lo = kMagnifierCentre * kMagnifierZoom - 1, hi = lo + kMagnifierZoom + 1;
  std::set<std::pair<int, int>> seen;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const OutlinePixel& p = ring[i];
    EXPECT_TRUE(p.x >= lo && p.x <= hi && p.y >= lo && p.y <= hi);
    EXPECT_TRUE(p.x == lo || p.x == hi || p.y == lo || p.y == hi) << "on the ring, not the cell";
    seen.insert({p.x, p.y});
    // Walking round the ring, no colour runs longer than two pixels: visible on any ground.
    const OutlinePixel& a = ring[(i + 1) % ring.size()];
    const OutlinePixel& b = ring[(i + 2) % ring.size()];
    EXPECT_FALSE(p.white == a.white && a.white == b.white) << "at " << p.x << "," << p.y;
    EXPECT_LE(std::abs(a.x - p.x) + std::abs(a.y - p.y), 1) << "consecutive pixels touch";
  }
  EXPECT_EQ(seen.size(), 36u) << "every ring pixel once";
}

TEST(MagnifiedGrid, ThePositionLine) {
  EXPECT_EQ(MagnifierPositionText(123, 45), "x 123  y 45");
  EXPECT_EQ(MagnifierPositionText(0, -7), "x 0  y -7");
  EXPECT_EQ(MagnifierPositionText(INT_MIN, INT_MAX), "x -2147483648  y 2147483647");
}

}  // namespace
}  // namespace plotmeter
