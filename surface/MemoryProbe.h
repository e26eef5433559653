// How much memory a new picture may take: never more than the machine has, and, for large
// pictures, no more than the system can give now without ending a process for it. Standard
// library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plotmeter {

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Allocations of at least this many bytes are checked against the memory figures; smaller
// ones fit any machine the program runs on and cost no read of the figures.
inline constexpr std::uint64_t kMemoryCheckBytes = 64 * kMiB;

// The system's memory figures, in bytes; empty where the system does not tell.
struct MemoryFigures {
  std::optional<std::uint64_t> physical;   // installed memory
  std::optional<std::uint64_t> available;  // what a new allocation can have now
};

// The memory kept back from a large allocation for the rest of the program (its windows,
// their screen surfaces, file buffers) and for the system: max(256 MiB, physical / 16), or
// 256 MiB when the physical memory is unknown.
std::uint64_t MemoryMargin(std::optional<std::uint64_t> physical) noexcept;

// The figures as they are now. Physical memory from the system's page count; available
// memory, on Linux only, is MemAvailable plus SwapFree from /proc/meminfo (see
// ParseAvailableMemory): some 20 microseconds.
MemoryFigures ReadMemoryFigures() noexcept;

// Where the memory checks take their figures from: the system (SystemMemoryFigures) in the
// program; tests pass fixed figures of the machine they need.
class IMemoryFigures {
 public:
  virtual ~IMemoryFigures() = default;
  virtual MemoryFigures Read() const noexcept = 0;
};

// ReadMemoryFigures.
const IMemoryFigures& SystemMemoryFigures() noexcept;

// Whether a new allocation of `bytes` is to be tried. One of at least kMemoryCheckBytes is
// refused when it exceeds the physical memory or the available memory less MemoryMargin;
// where a figure is unknown, its check is left out. Reads `figures` only for such allocations.
bool FitsInMemory(std::uint64_t bytes,
                  const IMemoryFigures& figures = SystemMemoryFigures()) noexcept;

// MemAvailable plus SwapFree, in bytes, from the text of /proc/meminfo ("MemAvailable:  123
// kB" lines); empty when there is no MemAvailable line (kernels before 3.14). A missing
// SwapFree counts as 0; sums beyond 64 bits saturate.
//
// Swap counts: the out-of-memory killer acts only once memory and swap are both used up. A
// picture that is partly swapped out is slow to turn, but nothing is lost.
std::optional<std::uint64_t> ParseAvailableMemory(std::string_view meminfo) noexcept;

}  // namespace plotmeter
