#include "AddressSanitizer.h"
#include "PixelSurface.h"

#include <gtest/gtest.h>

namespace plotmeter {
namespace {

TEST(PixelSurface, AllocatesRowsFromTheTop) {
  PixelSurface s = PixelSurface::Allocate(3, 2);
  ASSERT_FALSE(s.IsNull());
  EXPECT_EQ(s.Width(), 3);
  EXPECT_EQ(s.Height(), 2);
  s.SetPixel(2, 1, MakeColor(1, 2, 3));
  EXPECT_EQ(s.Data()[5], 0x030201u);
  EXPECT_EQ(s.Row(1)[2], s.GetPixel(2, 1));
}

TEST(PixelSurface, TakesSidesUpToTheLimit) {
  for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{1, 1},
                             {PixelSurface::kMaxSide, 1},
                             {1, PixelSurface::kMaxSide}}) {
    EXPECT_TRUE(PixelSurface::CanAllocate(w, h)) << w << " x " << h;
    const PixelSurface s = PixelSurface::Allocate(w, h);
    ASSERT_FALSE(s.IsNull()) << w << " x " << h;
    EXPECT_EQ(s.PixelCount(), static_cast<std::size_t>(w * h));
  }
}

TEST(PixelSurface, RefusesSizesItCannotHold) {
  struct Case {
    std::int64_t w, h;
  } cases[] = {{0, 1},
               {1, 0},
               {-1, 5},
               {5, -1},
               {PixelSurface::kMaxSide + 1, 1},
               {1, PixelSurface::kMaxSide + 1},
               {INT64_MIN, INT64_MIN},
               // 2^40 pixels: within the sides' limit, beyond any memory this machine has.
               {PixelSurface::kMaxSide, PixelSurface::kMaxSide}};
  for (const Case& c : cases) {
    EXPECT_FALSE(PixelSurface::CanAllocate(c.w, c.h)) << c.w << " x " << c.h;
    EXPECT_TRUE(PixelSurface::Allocate(c.w, c.h).IsNull()) << c.w << " x " << c.h;
  }
}

TEST(PixelSurface, LargeSurfaceIsWritableEverywhere) {
  PixelSurface s = PixelSurface::Allocate(4096, 1024);  // 16 MiB, mapped pages
  ASSERT_FALSE(s.IsNull());
  s.SetPixel(0, 0, 1);
  s.SetPixel(4095, 1023, 2);
  EXPECT_EQ(s.Data()[0], 1u);
  EXPECT_EQ(s.Data()[s.PixelCount() - 1], 2u);
  PixelSurface moved = std::move(s);
  EXPECT_TRUE(s.IsNull());
  EXPECT_EQ(moved.GetPixel(4095, 1023), 2u);
}

#ifdef PLOTMETER_ADDRESS_SANITIZER
// A surface whose size is no whole number of pages: a write one pixel past its end lands in
// the page's slack unless the surface is fenced, which is what AddressSanitizer is there for.
TEST(PixelSurfaceDeathTest, SanitizerSeesAWritePastTheEnd) {
  for (const int width : {3, 1001}) {  // 12 bytes of heap, and 4 MB that would be mapped
    PixelSurface s = PixelSurface::Allocate(width, 1003);
    ASSERT_FALSE(s.IsNull());
    COLORREF* volatile end = s.Data() + s.PixelCount();
    EXPECT_DEATH(*end = 1, "AddressSanitizer") << width;
  }
}
#endif

}  // namespace
}  // namespace plotmeter
