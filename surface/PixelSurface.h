// A picture in memory, as the bitmap reader produces it, the rotation core turns it and the
// display stretches it: width x height pixels of 32-bit COLORREF colours (0x00BBGGRR, top byte
// 0), rows from the top, no padding between rows. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "MemoryProbe.h"

namespace plotmeter {

using COLORREF = std::uint32_t;  // 0x00BBGGRR

constexpr COLORREF MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return COLORREF{r} | (COLORREF{g} << 8) | (COLORREF{b} << 16);
}

namespace detail {
// Gives a surface's memory back the way it was obtained.
struct ReleasePixels {
  std::size_t bytes = 0;
  bool mapped = false;
  void operator()(COLORREF* p) const noexcept;
};
}  // namespace detail

// Where large surfaces get their memory instead of anonymous pages: a function that maps `bytes`
// of zeroed, writable memory (which munmap gives back), or returns null to refuse. The decoder
// process maps memory files with it, so that a picture's pixels can be handed over as they are.
// Null (the default) for anonymous pages; set it before any surface is made.
using SurfaceMapper = void* (*)(std::size_t bytes);
void SetSurfaceMapper(SurfaceMapper mapper) noexcept;

class PixelSurface {
 public:
  // Largest width or height accepted; a larger picture is refused rather than allocated.
  static constexpr std::int64_t kMaxSide = 1 << 20;

  PixelSurface() = default;  // the null surface: no pixels
  PixelSurface(PixelSurface&&) noexcept = default;
  PixelSurface& operator=(PixelSurface&&) noexcept = default;
  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  // A surface of width x height pixels whose contents are unspecified, or the null surface when
  // CanAllocate refuses the sides or the memory is refused. Never throws. Large surfaces are
  // whole pages from the system, starting on a huge page boundary (from the heap in builds
  // with AddressSanitizer, so that it sees overruns). A null surface from valid sides means
  // "too large for the memory there is now". Code that a test may need to refuse memory to
  // allocates through an IPixelMemory instead.
  static PixelSurface Allocate(std::int64_t width, std::int64_t height,
                               const IMemoryFigures& figures = SystemMemoryFigures()) noexcept;

  // Whether Allocate would try to get the memory of a width x height surface now: both sides in
  // 1..kMaxSide, the byte count (4 per pixel) within memory's address range, and within the
  // memory there is (FitsInMemory, MemoryProbe.h: from 64 MiB up, the physical memory and the
  // available memory less a margin). Allocates nothing.
  static bool CanAllocate(std::int64_t width, std::int64_t height,
                          const IMemoryFigures& figures = SystemMemoryFigures()) noexcept;

  // A surface over `bytes` of memory mapped by the caller (mmap, at least width x height x 4
  // bytes, sides in 1..kMaxSide), which munmap gives back with the surface: pixels another
  // process made, in a shared memory file.
  static PixelSurface AdoptMapping(COLORREF* pixels, std::size_t bytes, int width,
                                   int height) noexcept;

  bool IsNull() const { return pixels_ == nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * height_; }

  COLORREF* Data() { return pixels_.get(); }
  const COLORREF* Data() const { return pixels_.get(); }
  COLORREF* Row(int y) { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
  const COLORREF* Row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * width_; }

  // Pixel (x, y), column and row from the top-left; no range check.
  COLORREF GetPixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, COLORREF c) { Row(y)[x] = c; }

 private:
  std::unique_ptr<COLORREF[], detail::ReleasePixels> pixels_;
  int width_ = 0;
  int height_ = 0;
};

// Where the pixel surfaces of a load, a turn or a copy come from, and the memory figures that
// decide whether one is tried. Whatever allocates such a surface takes one of these (the loads
// through ILoadQuestions::Memory); SystemPixelMemory() is the real thing, and tests pass one that
// fixes the figures or refuses a chosen allocation.
class IPixelMemory : public IMemoryFigures {
 public:
  // The system's figures (ReadMemoryFigures).
  MemoryFigures Read() const noexcept override;
  // PixelSurface::Allocate against Read().
  virtual PixelSurface Allocate(std::int64_t width, std::int64_t height) noexcept;
  // PixelSurface::CanAllocate against Read().
  bool CanAllocate(std::int64_t width, std::int64_t height) const noexcept {
    return PixelSurface::CanAllocate(width, height, *this);
  }
  bool Fits(std::uint64_t bytes) const noexcept { return FitsInMemory(bytes, *this); }
};

IPixelMemory& SystemPixelMemory() noexcept;

}  // namespace plotmeter
