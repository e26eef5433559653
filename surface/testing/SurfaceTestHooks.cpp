/*
 * Keeps the process-wide state behind the test hooks: a call counter with one armed fault,
 * substitute memory figures and a file read hook. Tests set it, and the library's test variant
 * queries it at each allocation, figure read and file read. Atomics guard the numbers, a mutex the
 * hook.
 */
#include "SurfaceTestHooks.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

namespace plotmeter::test {

namespace {

std::atomic<int> g_calls{0};
std::atomic<int> g_failAt{-1};  // the call number to refuse; -1: none
std::atomic<bool> g_faultInjected{false};

// kUnknown stands for an empty figure.
constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
std::atomic<bool> g_figuresSet{false};
std::atomic<std::uint64_t> g_physical{kUnknown};
std::atomic<std::uint64_t> g_available{kUnknown};

std::optional<std::uint64_t> Unpack(std::uint64_t v) {
  return v == kUnknown ? std::nullopt : std::optional<std::uint64_t>(v);
}

std::mutex g_readHookMutex;
std::function<void()> g_readHook;

}  // namespace

void FailAllocationAfter(int n) {
  // Counts from the calls already made: after 3 calls, n = 2 arms number 5, so calls 3 and 4 still
  // succeed.
  g_failAt.store(n < 0 ? -1 : g_calls.load() + n);
  g_faultInjected.store(false);
}

int AllocationCount() { return g_calls.load(); }

bool AllocationFaultInjected() { return g_faultInjected.load(); }

void ClearAllocationFaults() {
  g_failAt.store(-1);
  g_calls.store(0);
  g_faultInjected.store(false);
}

bool RefuseThisAllocation() noexcept {
  // fetch_add returns the count before this call, so numbering starts at 0 and concurrent calls
  // get different numbers.
  const int call = g_calls.fetch_add(1);
  if (call != g_failAt.load()) return false;
  g_faultInjected.store(true);
  return true;
}

void SetMemoryFigures(const MemoryFigures& figures) {
  g_physical.store(figures.physical.value_or(kUnknown));
  g_available.store(figures.available.value_or(kUnknown));
  // Set last, so that a thread that sees the flag also finds the figures stored.
  g_figuresSet.store(true);
}

void ClearMemoryFigures() { g_figuresSet.store(false); }

std::optional<MemoryFigures> FiguresSet() noexcept {
  if (!g_figuresSet.load()) return std::nullopt;
  return MemoryFigures{Unpack(g_physical.load()), Unpack(g_available.load())};
}

void SetFileReadHook(std::function<void()> hook) {
  const std::lock_guard<std::mutex> lock(g_readHookMutex);
  g_readHook = std::move(hook);
}

void AfterFileRead() {
  std::function<void()> hook;
  {
    const std::lock_guard<std::mutex> lock(g_readHookMutex);
    // The copy lets the hook run without the lock, so it may itself call SetFileReadHook without a
    // deadlock.
    hook = g_readHook;
  }
  if (hook) hook();
}

}  // namespace plotmeter::test
