// The largest pictures that open and turn on a machine with 24 GiB and nothing else running,
// from the allocator's checks alone (no memory is taken): 24 GiB less the 1.5 GiB margin
// leaves 22.5 GiB, 6039797760 pixels. A picture is shown from its own surface (the graph
// window's screen surface is separate and of the window's size), so what opens shows. A turn
// holds the source while it makes the target, and a restore holds the turned picture while it
// reads the file again, so both need source and target at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FakeMemory.h"
#include "PixelSurface.h"
#include "RotateSurface.h"

namespace plotmeter {
namespace {

constexpr std::uint64_t kMachine = 24 * kGiB;
constexpr double kDegree = 0.017453292519943295;

std::uint64_t SurfaceBytes(std::int64_t w, std::int64_t h) {
  return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4;
}

test::FakePixelMemory memory;

bool Opens(std::int64_t w, std::int64_t h) {
  memory.SetFigures({kMachine, kMachine});
  return memory.CanAllocate(w, h);
}

// Opens, then its n x n surface is held while the target is asked for.
bool Turns(int n, double radians) {
  if (!Opens(n, n)) return false;
  const RotationBox box = ComputeRotationBox(n, n, std::cos(radians), std::sin(radians));
  memory.SetFigures({kMachine, kMachine - SurfaceBytes(n, n)});
  return memory.CanAllocate(std::max<std::int64_t>(1, box.Width()),
                            std::max<std::int64_t>(1, box.Height()));
}

TEST(MemoryLimits, LargestPicturesThatOpenOn24GiB) {
  EXPECT_TRUE(Opens(77716, 77716));
  EXPECT_FALSE(Opens(77717, 77717));
  EXPECT_TRUE(Opens(PixelSurface::kMaxSide, 5760));  // exactly 22.5 GiB
  EXPECT_FALSE(Opens(PixelSurface::kMaxSide, 5761));
  EXPECT_FALSE(Opens(PixelSurface::kMaxSide + 1, 1));
}

TEST(MemoryLimits, LargestSquaresThatTurnOn24GiB) {
  struct Case {
    double degrees;
    int largest;  // side of the largest square that turns; one more does not
  } cases[] = {
      // Target 62707 x 62708: source and target 2.87 times the source.
      {30, 45906},  {-30, 45906}, {45, 44870},  // target 63454 x 63455
      {90, 54953},                              // target as large as the source
      {180, 54953}, {360, 54953},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_TRUE(Turns(c.largest, c.degrees * kDegree));
    EXPECT_FALSE(Turns(c.largest + 1, c.degrees * kDegree));
  }
}

}  // namespace
}  // namespace plotmeter
