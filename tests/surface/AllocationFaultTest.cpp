// Refused pixel memory on the core paths of opening and rotating a picture, through a fake of
// the pixel memory that they are given: each refusal is reported as "too large" and leaves the
// source as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BmpReader.h"
#include "BmpWriter.h"
#include "FakeMemory.h"
#include "PixelSurface.h"
#include "RotateSurface.h"

namespace plotmeter {
namespace {

using test::Bytes;
using test::FakePixelMemory;
using test::SeamQuestions;

// An 8-bit bitmap of width x height with a one-entry palette (red 0x10, green 0x20, blue 0x30)
// and the given pixel data (compression 0: rows of palette indices; 1: an RLE8 stream).
Bytes MakeBitmap(std::int32_t width, std::int32_t height, std::uint32_t compression,
                 const Bytes& bits) {
  test::BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bpp = 8;
  layout.compression = compression;
  layout.palette = {0x00302010};
  return test::BmpFile(layout, bits);
}

struct Recorder final : IRotationProgress {
  void SetRange(int, int) override { ++calls; }
  void Show() override { ++calls; }
  void SetPos(int) override { ++calls; }
  void Hide() override { ++calls; }
  int calls = 0;
};

TEST(AllocationFaults, TheArmedCallAloneIsRefusedAndCounted) {
  FakePixelMemory memory;
  memory.FailAllocationAfter(2);
  std::vector<bool> refused;
  for (int i = 0; i < 4; ++i) refused.push_back(memory.Allocate(2, 2).IsNull());
  EXPECT_EQ(refused, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(memory.AllocationCount(), 4);
  EXPECT_TRUE(memory.AllocationFaultInjected());

  memory.ClearAllocationFaults();
  EXPECT_EQ(memory.AllocationCount(), 0);
  EXPECT_FALSE(memory.AllocationFaultInjected());
  memory.FailAllocationAfter(0);
  memory.FailAllocationAfter(-1);  // disarmed again
  EXPECT_FALSE(memory.Allocate(2, 2).IsNull());
  EXPECT_FALSE(memory.AllocationFaultInjected());
}

TEST(AllocationFaults, DecodeRefusesAsTooLarge) {
  const Bytes file = MakeBitmap(3, 2, 0, Bytes(8, 0));  // two rows of 3 indices, padded to 4
  FakePixelMemory memory;
  SeamQuestions questions(memory);
  ASSERT_FALSE(DecodeBmp(file.data(), file.size(), questions).IsNull());
  const int allocations = memory.AllocationCount();
  ASSERT_GE(allocations, 1);
  for (int k = 0; k < allocations; ++k) {
    SCOPED_TRACE(k);
    memory.FailAllocationAfter(k);
    const DecodedPicture picture = DecodeBmp(file.data(), file.size(), questions);
    ASSERT_TRUE(memory.AllocationFaultInjected());
    EXPECT_TRUE(picture.IsNull());
    EXPECT_EQ(picture.error, PictureError::TooLarge);
    EXPECT_NE(picture.reason.find("memory"), std::string::npos) << picture.reason;
  }
}

// An 8192 x 8192 picture (256 MiB of pixels) from a file of a few bytes, opened with 1 GiB
// available on a 64 GiB machine, which keeps 4 GiB back: refused before any memory is taken.
TEST(AllocationFaults, DecodeRefusesWhatTheAvailableMemoryCannotHold) {
  const Bytes file = MakeBitmap(8192, 8192, 1, Bytes{0, 1});  // RLE8: end of bitmap
  FakePixelMemory memory;
  memory.SetFigures({64 * kGiB, 1 * kGiB});
  SeamQuestions questions(memory);
  const DecodedPicture picture = DecodeBmp(file.data(), file.size(), questions);
  EXPECT_TRUE(picture.IsNull());
  EXPECT_EQ(picture.error, PictureError::TooLarge);
}

TEST(AllocationFaults, RotationRefusesAsTargetTooLargeAndLeavesTheSource) {
  PixelSurface src = PixelSurface::Allocate(5, 3);
  for (std::size_t i = 0; i < src.PixelCount(); ++i) src.Data()[i] = static_cast<COLORREF>(i);
  const PixelSurface one = PixelSurface::Allocate(1, 1);  // a 1 x 1 target box has no width
  // 30 degrees: a target of the box's size; 45 degrees on one pixel: the 1 x 1 stand-in.
  for (const auto& [source, radians] :
       {std::pair<const PixelSurface*, double>{&src, 0.5235987755982988},
        std::pair<const PixelSurface*, double>{&one, 0.7853981633974483}}) {
    FakePixelMemory memory;
    const auto rotate = [&](Recorder& progress) {
      return RotateSurfaceChecked(*source, radians, 0xFFFFFF, progress, RotationKernel::Auto,
                                  ThreadPool::Shared(), memory);
    };
    Recorder clean;
    ASSERT_EQ(rotate(clean).status, RotateStatus::Ok);
    const int allocations = memory.AllocationCount();
    ASSERT_GE(allocations, 1);
    for (int k = 0; k < allocations; ++k) {
      SCOPED_TRACE(std::to_string(radians) + ", allocation " + std::to_string(k));
      memory.FailAllocationAfter(k);
      Recorder progress;
      const RotateResult result = rotate(progress);
      ASSERT_TRUE(memory.AllocationFaultInjected());
      EXPECT_EQ(result.status, RotateStatus::TargetTooLarge);
      EXPECT_TRUE(result.surface.IsNull());
      EXPECT_EQ(progress.calls, 0);
    }
  }
  for (std::size_t i = 0; i < src.PixelCount(); ++i)
    ASSERT_EQ(src.Data()[i], static_cast<COLORREF>(i));
}

// A 1 x 1048576 picture turned 0.0055 radians asks for a 5767 x 1048560 target: 24.19e9
// bytes, less than 24 GiB. The physical check lets it through; the available memory refuses it.
TEST(AllocationFaults, RotationRefusesWhatTheAvailableMemoryCannotHold) {
  const double radians = 0.0055;
  const RotationBox box = ComputeRotationBox(1, 1 << 20, std::cos(radians), std::sin(radians));
  ASSERT_EQ(box.Width(), 5767);
  ASSERT_EQ(box.Height(), 1048560);
  EXPECT_EQ(static_cast<std::uint64_t>(box.Width() * box.Height()) * 4, 24188182080u);

  FakePixelMemory memory;
  memory.SetFigures({24 * kGiB, std::nullopt});
  EXPECT_TRUE(memory.CanAllocate(box.Width(), box.Height()));  // physical check only
  memory.SetFigures({24 * kGiB, 24 * kGiB});  // all of it available, less the margin
  EXPECT_FALSE(memory.CanAllocate(box.Width(), box.Height()));
  // A machine of a terabyte with 1 GiB available: the physical check cannot be what refuses.
  memory.SetFigures({1024 * kGiB, 1 * kGiB});
  EXPECT_FALSE(memory.CanAllocate(box.Width(), box.Height()));

  memory.ClearFigures();
  PixelSurface src = memory.Allocate(1, 1 << 20);
  ASSERT_FALSE(src.IsNull());
  for (int y = 0; y < src.Height(); ++y) src.SetPixel(0, y, static_cast<COLORREF>(y));
  memory.SetFigures({1024 * kGiB, 1 * kGiB});
  memory.ClearAllocationFaults();
  Recorder progress;
  const RotateResult result = RotateSurfaceChecked(
      src, radians, 0xFFFFFF, progress, RotationKernel::Auto, ThreadPool::Shared(), memory);
  EXPECT_EQ(result.status, RotateStatus::TargetTooLarge);
  EXPECT_TRUE(result.surface.IsNull());
  EXPECT_EQ(progress.calls, 0);
  EXPECT_EQ(memory.AllocationCount(), 1);  // the target's, refused by the figures
  EXPECT_FALSE(memory.AllocationFaultInjected());
  for (int y = 0; y < src.Height(); ++y) ASSERT_EQ(src.GetPixel(0, y), static_cast<COLORREF>(y));
}

}  // namespace
}  // namespace plotmeter
