// The memory rule of the pixel surface: from 64 MiB up, the physical memory and the available
// memory less a margin, with the figures set by the test hook.
#include "MemoryProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "FakeMemory.h"
#include "PixelSurface.h"

namespace plotmeter {
namespace {

using Bytes = std::optional<std::uint64_t>;
constexpr Bytes kUnknown = std::nullopt;

TEST(MemoryProbe, ReadsMemAvailableAndSwapFree) {
  const char* kLinux =
      "MemTotal:       24680652 kB\n"
      "MemFree:        23145088 kB\n"
      "MemAvailable:   23447432 kB\n"
      "SwapTotal:       2097148 kB\n"
      "SwapFree:        1048576 kB\n";
  struct Case {
    const char* what;
    std::string text;
    Bytes bytes;
  } cases[] = {
      {"memory and swap", kLinux, (23447432ull + 1048576ull) * 1024},
      {"no swap line", "MemAvailable: 1 kB\nCached: 5 kB\n", 1024},
      {"no newline at the end", "MemFree: 9 kB\nMemAvailable:\t7 kB", 7 * 1024},
      {"a longer name is another field", "MemAvailableX: 5 kB\nMemAvailable: 3 kB\n", 3 * 1024},
      {"kernel before MemAvailable", "MemTotal: 100 kB\nMemFree: 50 kB\nSwapFree: 1 kB\n",
       kUnknown},
      {"no number", "MemAvailable: kB\n", kUnknown},
      {"empty", "", kUnknown},
      {"sums beyond 64 bits saturate",
       "MemAvailable: 99999999999999999999999 kB\nSwapFree: 18014398509481983 kB\n",
       std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAvailableMemory(c.text), c.bytes) << c.what;
  }
}

TEST(MemoryProbe, ReadsThisMachinesFigures) {
  const MemoryFigures figures = ReadMemoryFigures();
  ASSERT_TRUE(figures.physical.has_value());
  EXPECT_GT(*figures.physical, 64 * kMiB);
#ifdef __linux__
  ASSERT_TRUE(figures.available.has_value());
  EXPECT_GT(*figures.available, 0u);
#endif
}

TEST(MemoryProbe, MarginIsASixteenthOfPhysicalMemoryAndAtLeast256MiB) {
  EXPECT_EQ(MemoryMargin(kUnknown), 256 * kMiB);
  EXPECT_EQ(MemoryMargin(2 * kGiB), 256 * kMiB);
  EXPECT_EQ(MemoryMargin(4 * kGiB), 256 * kMiB);
  EXPECT_EQ(MemoryMargin(24 * kGiB), 1536 * kMiB);
}

// Just below and just above each bound: the physical memory, the available memory less the
// margin, and the size from which the figures count.
TEST(MemoryProbe, SurfacesFitBelowEachBoundAndNotAbove) {
  struct Case {
    const char* what;
    Bytes physical, available;
    std::int64_t width, height;
    bool fits;
  } cases[] = {
      // 4 GiB = 32768 x 32768 pixels of 4 bytes.
      {"physical only, all of it", 4 * kGiB, kUnknown, 32768, 32768, true},
      {"physical only, a row more", 4 * kGiB, kUnknown, 32768, 32769, false},
      // 1 GiB less the 256 MiB margin: 768 MiB = 16384 x 12288 pixels.
      {"available less margin, all of it", 4 * kGiB, 1 * kGiB, 16384, 12288, true},
      {"available less margin, a row more", 4 * kGiB, 1 * kGiB, 16384, 12289, false},
      // A 64 GiB machine keeps 4 GiB back: with 1 GiB available nothing large fits, but
      // surfaces below 64 MiB (4096 x 4096) are not checked.
      {"margin above what is available, small", 64 * kGiB, 1 * kGiB, 4096, 4095, true},
      {"margin above what is available, 64 MiB", 64 * kGiB, 1 * kGiB, 4096, 4096, false},
      {"nothing available, small", 4 * kGiB, 0, 1, 1, true},
      {"physical unknown: margin 256 MiB", kUnknown, 256 * kMiB + 64 * kMiB, 4096, 4096, true},
      {"physical unknown: a row more", kUnknown, 256 * kMiB + 64 * kMiB, 4096, 4097, false},
      {"nothing known", kUnknown, kUnknown, 32768, 32769, true},
  };
  test::FakePixelMemory memory;
  for (const Case& c : cases) {
    memory.SetFigures({c.physical, c.available});
    EXPECT_EQ(PixelSurface::CanAllocate(c.width, c.height, memory), c.fits) << c.what;
    EXPECT_EQ(FitsInMemory(static_cast<std::uint64_t>(c.width * c.height * 4), memory), c.fits)
        << c.what;
  }
}

// Allocate itself obeys the figures: with 80 MiB to spare, 78 MiB are given and 81 MiB refused.
TEST(MemoryProbe, AllocateRefusesWhatIsNotAvailable) {
  test::FakePixelMemory memory;
  memory.SetFigures({4 * kGiB, 256 * kMiB + 80 * kMiB});
  PixelSurface below = PixelSurface::Allocate(4096, 5000, memory);
  ASSERT_FALSE(below.IsNull());
  below.SetPixel(4095, 4999, 7);
  EXPECT_EQ(below.GetPixel(4095, 4999), 7u);
  EXPECT_TRUE(PixelSurface::Allocate(4096, 5200, memory).IsNull());
}

}  // namespace
}  // namespace plotmeter
