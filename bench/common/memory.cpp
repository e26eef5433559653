/*
 * Reads and resets the process's memory figures through Linux's /proc and glibc's allocator calls.
 */
#include "memory.h"

#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plotmeter::bench {

double StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  // The colon in the prefix keeps a key from matching a longer one; stod skips the blanks and
  // stops before the unit.
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
  return 0;
}

void TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Flushed so that a refused write shows in the stream's state.
  clear.flush();
  return static_cast<bool>(clear);
}

double HeapInUseKiB() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
#else
  return 0;
#endif
}

}  // namespace plotmeter::bench
