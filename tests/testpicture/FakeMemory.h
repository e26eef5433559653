// Fakes of what loads and turns take from the system: pixel memory whose figures a test fixes
// and whose chosen allocation it refuses, and a file read observer that runs a function. Pass
// them where the code under test takes an IPixelMemory or an IFileReadObserver (the readers
// through ILoadQuestions, the main window and the document through their constructors).
//
// A fault sweep over a scenario:
//   FakePixelMemory memory;
//   run(memory);                          // once, clean
//   const int n = memory.AllocationCount();
//   for (int k = 0; k < n; ++k) {
//     reset();
//     memory.FailAllocationAfter(k);      // calls 0 .. k-1 succeed, call k is refused
//     run(memory);
//     ASSERT_TRUE(memory.AllocationFaultInjected());
//     check that the refusal was reported and nothing was lost;
//   }
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "FileBytes.h"
#include "LoadQuestions.h"
#include "PixelSurface.h"

namespace plotmeter::test {

// Safe to use from any thread: decoders allocate and read on the pool's threads too.
class FakePixelMemory final : public IPixelMemory {
 public:
  // The figures the checks read instead of the system's, until ClearFigures.
  void SetFigures(const MemoryFigures& figures) {
    const std::lock_guard<std::mutex> lock(mutex_);
    figures_ = figures;
  }
  void ClearFigures() {
    const std::lock_guard<std::mutex> lock(mutex_);
    figures_.reset();
  }
  MemoryFigures Read() const noexcept override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (figures_) return *figures_;
    }
    return IPixelMemory::Read();
  }

  // Every call counts, whatever its sides; the armed one gives the null surface.
  PixelSurface Allocate(std::int64_t width, std::int64_t height) noexcept override {
    const int call = calls_.fetch_add(1);
    if (call == failAt_.load()) {
      faultInjected_.store(true);
      return PixelSurface();
    }
    return IPixelMemory::Allocate(width, height);
  }

  // Arms one fault: the next `n` Allocate calls go on as usual and the one after them (n = 0:
  // the very next) gives the null surface. Later calls go on as usual again. A negative n
  // disarms.
  void FailAllocationAfter(int n) {
    failAt_.store(n < 0 ? -1 : calls_.load() + n);
    faultInjected_.store(false);
  }
  // Allocate calls since the last ClearAllocationFaults (or since it was made).
  int AllocationCount() const { return calls_.load(); }
  // Whether the armed fault has refused a call since it was armed.
  bool AllocationFaultInjected() const { return faultInjected_.load(); }
  // Disarms the fault and sets the count back to 0.
  void ClearAllocationFaults() {
    failAt_.store(-1);
    calls_.store(0);
    faultInjected_.store(false);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<MemoryFigures> figures_;
  std::atomic<int> calls_{0};
  std::atomic<int> failAt_{-1};
  std::atomic<bool> faultInjected_{false};
};

// Runs `hook` after every read of a picture file that succeeded; an empty one does nothing.
class ReadHook final : public IFileReadObserver {
 public:
  void Set(std::function<void()> hook) {
    const std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  void AfterRead(std::uint64_t, std::size_t) override {
    std::function<void()> hook;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      hook = hook_;
    }
    if (hook) hook();
  }

 private:
  std::mutex mutex_;
  std::function<void()> hook_;
};

// DeclineLoadQuestions' answers, with the load's memory and read observer given.
class SeamQuestions final : public ILoadQuestions {
 public:
  explicit SeamQuestions(IPixelMemory& memory, IFileReadObserver* reads = nullptr)
      : memory_(memory), reads_(reads) {}
  IPixelMemory& Memory() const override { return memory_; }
  IFileReadObserver* FileReads() const override { return reads_; }
  bool AgreeToLargePicture(const PictureSize&) override { return false; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{}; }

 private:
  IPixelMemory& memory_;
  IFileReadObserver* reads_;
};

}  // namespace plotmeter::test
