#include "PixelSurface.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <optional>

#include "MemoryProbe.h"

// Under AddressSanitizer every surface comes from the heap, whose blocks it fences, so that a
// write just past a picture's end is caught; a mapping rounded up to whole pages would hide it.
#include "AddressSanitizer.h"
#ifdef PLOTMETER_ADDRESS_SANITIZER
#define PLOTMETER_SURFACES_ON_HEAP 1
#endif

#if (defined(__unix__) || defined(__APPLE__)) && !defined(PLOTMETER_SURFACES_ON_HEAP)
#include <sys/mman.h>
#include <unistd.h>
#define PLOTMETER_HAVE_MMAP 1
#endif

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>  // for adopted mappings, in every build
#define PLOTMETER_HAVE_MUNMAP 1
#endif

namespace plotmeter {

namespace {

#ifdef PLOTMETER_HAVE_MMAP
// Below this, plain heap memory; above, whole pages straight from the system.
constexpr std::size_t kMapThreshold = std::size_t{1} << 20;

// The usual size of a huge page. A mapping that starts on such a boundary can be backed by
// huge pages from its first byte where the system gives them to any large mapping (THP
// "always"). The surface does not ask for them (MADV_HUGEPAGE): where THP is "madvise", that
// request made the first touch of fresh memory take anywhere from a tenth to four times as
// long as with small pages (huge pages the system must first compact, or that a virtual
// machine's host must back anew), and loads and rotations swung tenfold from run to run.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

SurfaceMapper g_mapper = nullptr;

// Anonymous memory of `bytes`, starting on a huge page boundary when it is at least one huge
// page long (or g_mapper's memory); null when refused.
COLORREF* MapPixels(std::size_t bytes) {
  if (g_mapper) return static_cast<COLORREF*>(g_mapper(bytes));
  if (bytes < kHugePage || bytes > std::numeric_limits<std::size_t>::max() - kHugePage) {
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return m == MAP_FAILED ? nullptr : static_cast<COLORREF*>(m);
  }
  // Map a huge page more than needed and give back the ends around the aligned part.
  const std::size_t span = bytes + kHugePage;
  void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t aligned =
      (start + kHugePage - 1) & ~static_cast<std::uintptr_t>(kHugePage - 1);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t end = (aligned + bytes + page - 1) / page * page;  // the kept part's end
  if (aligned > start) munmap(m, aligned - start);
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  void* p = reinterpret_cast<void*>(aligned);
  return static_cast<COLORREF*>(p);
}
#endif

// The byte count of a width x height surface, or empty when a side is not in 1..kMaxSide or
// the count does not fit in memory's address range (as on 32-bit targets for the largest
// sizes). Both sides are at most 2^20, so the pixel count fits in 64 bits.
std::optional<std::size_t> SurfaceBytes(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > PixelSurface::kMaxSide || height > PixelSurface::kMaxSide)
    return std::nullopt;
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > std::numeric_limits<std::size_t>::max() / sizeof(COLORREF) ||
      pixels >
          static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(COLORREF))
    return std::nullopt;
  return static_cast<std::size_t>(pixels) * sizeof(COLORREF);
}

}  // namespace

void SetSurfaceMapper(SurfaceMapper mapper) noexcept {
#ifdef PLOTMETER_HAVE_MMAP
  g_mapper = mapper;
#else
  (void)mapper;
#endif
}

void detail::ReleasePixels::operator()(COLORREF* p) const noexcept {
#ifdef PLOTMETER_HAVE_MUNMAP
  if (mapped) {
    munmap(p, bytes);
    return;
  }
#endif
  std::free(p);
}

bool PixelSurface::CanAllocate(std::int64_t width, std::int64_t height,
                               const IMemoryFigures& figures) noexcept {
  const std::optional<std::size_t> bytes = SurfaceBytes(width, height);
  return bytes && FitsInMemory(*bytes, figures);
}

PixelSurface PixelSurface::Allocate(std::int64_t width, std::int64_t height,
                                    const IMemoryFigures& figures) noexcept {
  PixelSurface surface;
  const std::optional<std::size_t> bytes = SurfaceBytes(width, height);
  if (!bytes || !FitsInMemory(*bytes, figures)) return surface;

  COLORREF* p = nullptr;
  bool mapped = false;
#ifdef PLOTMETER_HAVE_MMAP
  if (*bytes >= kMapThreshold) {
    p = MapPixels(*bytes);
    if (!p) return surface;
    mapped = true;
  }
#endif
  if (!p) {
    p = static_cast<COLORREF*>(std::malloc(*bytes));
    if (!p) return surface;
  }
  surface.pixels_ =
      std::unique_ptr<COLORREF[], detail::ReleasePixels>(p, detail::ReleasePixels{*bytes, mapped});
  surface.width_ = static_cast<int>(width);
  surface.height_ = static_cast<int>(height);
  return surface;
}

MemoryFigures IPixelMemory::Read() const noexcept { return ReadMemoryFigures(); }

PixelSurface IPixelMemory::Allocate(std::int64_t width, std::int64_t height) noexcept {
  return PixelSurface::Allocate(width, height, *this);
}

IPixelMemory& SystemPixelMemory() noexcept {
  static IPixelMemory memory;
  return memory;
}

PixelSurface PixelSurface::AdoptMapping(COLORREF* pixels, std::size_t bytes, int width,
                                        int height) noexcept {
  PixelSurface surface;
  surface.pixels_ = std::unique_ptr<COLORREF[], detail::ReleasePixels>(
      pixels, detail::ReleasePixels{bytes, true});
  surface.width_ = width;
  surface.height_ = height;
  return surface;
}

}  // namespace plotmeter
