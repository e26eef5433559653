#include "PixelSurface.h"

#include <cstdlib>
#include <limits>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define PLOTMETER_HAVE_MMAP 1
#endif

namespace plotmeter {

namespace {

// Below this, plain heap memory; above, whole pages straight from the system.
constexpr std::size_t kMapThreshold = std::size_t{1} << 20;

}  // namespace

void detail::ReleasePixels::operator()(COLORREF* p) const noexcept {
#ifdef PLOTMETER_HAVE_MMAP
  if (mapped) {
    munmap(p, bytes);
    return;
  }
#endif
  std::free(p);
}

PixelSurface PixelSurface::Allocate(std::int64_t width, std::int64_t height) noexcept {
  PixelSurface surface;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return surface;
  // Both sides are at most 2^20, so the pixel count fits in 64 bits; check it fits the
  // address range too (it does not on 32-bit targets for the largest sizes).
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > std::numeric_limits<std::size_t>::max() / sizeof(COLORREF) ||
      pixels > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(COLORREF))
    return surface;
  const std::size_t bytes = static_cast<std::size_t>(pixels) * sizeof(COLORREF);

  COLORREF* p = nullptr;
  bool mapped = false;
#ifdef PLOTMETER_HAVE_MMAP
  if (bytes >= kMapThreshold) {
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return surface;
#ifdef MADV_HUGEPAGE
    madvise(m, bytes, MADV_HUGEPAGE);
#endif
    p = static_cast<COLORREF*>(m);
    mapped = true;
  }
#endif
  if (!p) {
    p = static_cast<COLORREF*>(std::malloc(bytes));
    if (!p) return surface;
  }
  surface.pixels_ = std::unique_ptr<COLORREF[], detail::ReleasePixels>(p, detail::ReleasePixels{bytes, mapped});
  surface.width_ = static_cast<int>(width);
  surface.height_ = static_cast<int>(height);
  return surface;
}

}  // namespace plotmeter
