#include "MemoryProbe.h"

#include <algorithm>
#include <limits>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#endif

namespace plotmeter {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > kMax - b ? kMax : a + b;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > kMax / b ? kMax : a * b;
}

// The value of the "name:" line of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> MemInfoField(std::string_view text, std::string_view name) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':')
      continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() < '0' || line.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    while (!line.empty() && line.front() >= '0' && line.front() <= '9') {
      value =
          SaturatingAdd(SaturatingMul(value, 10), static_cast<std::uint64_t>(line.front() - '0'));
      line.remove_prefix(1);
    }
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // The kernel gives every size in kB (KiB); a line without a unit is a count.
    return line.substr(0, 2) == "kB" ? SaturatingMul(value, 1024) : value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> SystemPhysicalBytes() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0)
    return SaturatingMul(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(page));
#endif
  return std::nullopt;
}

std::optional<std::uint64_t> SystemAvailableBytes() {
#ifdef __linux__
  // Read with plain system calls into a fixed buffer: no allocation, nothing that throws. The
  // file is about 1.5 KB; its first lines, MemAvailable among them, are what counts.
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[8192];
  std::size_t size = 0;
  while (size < sizeof buffer) {
    const ::ssize_t got = ::read(fd, buffer + size, sizeof buffer - size);
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return ParseAvailableMemory(std::string_view(buffer, size));
#else
  return std::nullopt;
#endif
}

}  // namespace

std::optional<std::uint64_t> ParseAvailableMemory(std::string_view meminfo) noexcept {
  const std::optional<std::uint64_t> available = MemInfoField(meminfo, "MemAvailable");
  if (!available) return std::nullopt;
  return SaturatingAdd(*available, MemInfoField(meminfo, "SwapFree").value_or(0));
}

std::uint64_t MemoryMargin(std::optional<std::uint64_t> physical) noexcept {
  // 256 MiB holds the program's own working set with room to spare (a full-screen window
  // surface and its stretched picture are some 33 MB each at 3840 x 2160); the sixteenth keeps the
  // system's reclaim reserves and other programs' growth on large machines from being squeezed to
  // nothing.
  return std::max(256 * kMiB, physical.value_or(0) / 16);
}

MemoryFigures ReadMemoryFigures() noexcept {
  return {SystemPhysicalBytes(), SystemAvailableBytes()};
}

const IMemoryFigures& SystemMemoryFigures() noexcept {
  class CSystemMemoryFigures final : public IMemoryFigures {
   public:
    MemoryFigures Read() const noexcept override { return ReadMemoryFigures(); }
  };
  static const CSystemMemoryFigures figures;
  return figures;
}

bool FitsInMemory(std::uint64_t bytes, const IMemoryFigures& source) noexcept {
  if (bytes < kMemoryCheckBytes) return true;
  const MemoryFigures figures = source.Read();
  // Where the system overcommits memory, an allocation beyond these figures may well be
  // granted; the first touch of its pages then ends the process instead of refusing it.
  if (figures.physical && bytes > *figures.physical) return false;
  if (!figures.available) return true;
  const std::uint64_t margin = MemoryMargin(figures.physical);
  return *figures.available >= margin && bytes <= *figures.available - margin;
}

}  // namespace plotmeter
