// Test hooks of the pixel surface's allocator: refuse one chosen PixelSurface::Allocate call
// as if its memory were refused, make the memory figures whatever a test needs, and act while
// a picture file is read. They exist only in plotmeter_surface_testing, the variant of the
// library that the test executables link (surface/CMakeLists.txt); the program links the
// library without them. The state is process-wide and safe to use from any thread.
//
// A fault sweep over a scenario:
//   test::ScopedSurfaceHooks hooks;
//   run();                                       // once, clean
//   const int n = test::AllocationCount();
//   for (int k = 0; k < n; ++k) {
//     reset();
//     test::FailAllocationAfter(k);              // calls 0 .. k-1 succeed, call k is refused
//     run();
//     ASSERT_TRUE(test::AllocationFaultInjected());
//     check that the refusal was reported and nothing was lost;
//   }
//
// Only PixelSurface allocations are counted and refused: the other allocations on the paths of
// opening and rotating (file read buffers, the rotation's scratch band) are made with
// new (std::nothrow) and each has its own fallback or refusal.
#pragma once

#include <functional>
#include <optional>

#include "MemoryProbe.h"

namespace plotmeter::test {

// Arms one fault: the next `n` Allocate calls go on as usual and the one after them (n = 0:
// the very next) gives the null surface. Later calls go on as usual again. A negative n
// disarms. Every call counts, whatever its sides.
void FailAllocationAfter(int n);

// Allocate calls since the last ClearAllocationFaults (or the start of the process).
int AllocationCount();

// Whether the armed fault has refused a call since it was armed.
bool AllocationFaultInjected();

// Disarms the fault and sets the count back to 0.
void ClearAllocationFaults();

// Makes ReadMemoryFigures give `figures` instead of the system's until ClearMemoryFigures.
void SetMemoryFigures(const MemoryFigures& figures);
void ClearMemoryFigures();

// Calls `hook` after every read of a picture file that succeeded (FileReader::ReadAt, which
// every reader goes through), so that a test can change the file while a reader is at it. An
// empty function removes it.
void SetFileReadHook(std::function<void()> hook);

// Clears both hooks when built and again when gone, so that no test leaves them set.
class ScopedSurfaceHooks {
 public:
  ScopedSurfaceHooks() { Clear(); }
  ~ScopedSurfaceHooks() { Clear(); }
  ScopedSurfaceHooks(const ScopedSurfaceHooks&) = delete;
  ScopedSurfaceHooks& operator=(const ScopedSurfaceHooks&) = delete;

 private:
  static void Clear() {
    ClearAllocationFaults();
    ClearMemoryFigures();
    SetFileReadHook(nullptr);
  }
};

// Where the library's test variant asks the hooks, one call each: Allocate (counts the call;
// true when it is the one to refuse), ReadMemoryFigures (the figures set, if any) and every
// successful read of a picture file.
bool RefuseThisAllocation() noexcept;
std::optional<MemoryFigures> FiguresSet() noexcept;
void AfterFileRead();

}  // namespace plotmeter::test
