#include "ThreadPool.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plotmeter {
namespace {

// What the pixel loops rely on: every task runs once, no more tasks run at once than
// Threads(), and a worker index belongs to one running task at a time (it picks the task's
// scratch memory).
TEST(ThreadPool, RunsEveryTaskWithAWorkerIndexOfItsOwn) {
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ThreadPool pool(threads);
    ASSERT_EQ(pool.Threads(), threads);
    const auto inUse = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(threads));
    std::atomic<int> running{0}, mostRunning{0}, shared{0}, outOfRange{0};
    constexpr int kTasks = 200;
    std::vector<int> ran(kTasks, 0);
    {
      TaskGroup group(pool);
      for (int i = 0; i < kTasks; ++i) {
        group.Run([&, i](int worker) {
          if (worker < 0 || worker >= threads) {
            ++outOfRange;
            return;
          }
          if (inUse[static_cast<std::size_t>(worker)].exchange(true)) ++shared;
          const int now = ++running;
          for (int seen = mostRunning;
               now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
          }
          if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
          ++ran[static_cast<std::size_t>(i)];
          --running;
          inUse[static_cast<std::size_t>(worker)] = false;
        });
      }
      group.Wait();
      for (int i = 0; i < kTasks; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], 1) << i;
    }
    EXPECT_EQ(outOfRange, 0);
    EXPECT_EQ(shared, 0);
    EXPECT_LE(mostRunning, threads);
  }
}

TEST(ThreadPool, OneThreadRunsTasksOnTheCaller) {
  for (int threads : {-1, 0, 1}) {
    ThreadPool pool(threads);
    EXPECT_EQ(pool.Threads(), 1);
    TaskGroup group(pool);
    std::thread::id ranOn;
    int worker = -1;
    group.Run([&](int w) {
      ranOn = std::this_thread::get_id();
      worker = w;
    });
    // Done before Run returns, on this thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(worker, 0);
  }
  EXPECT_GE(ThreadPool::Shared().Threads(), 1);
}

TEST(ThreadPool, RangesCoverEveryItemOnce) {
  struct Case {
    int threads, count, minPerTask;
  } cases[] = {
      {1, 100, 1}, {4, 100, 1}, {4, 100, 30}, {4, 7, 1}, {8, 1, 1}, {4, 0, 1}, {3, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " items, " +
                 std::to_string(c.minPerTask) + " at least");
    ThreadPool pool(c.threads);
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.count));
    std::atomic<int> ranges{0}, shortRanges{0}, sharedWorkers{0};
    // Callers keep a buffer per worker index: no two ranges may run on one index at once.
    std::vector<std::atomic<bool>> busy(static_cast<std::size_t>(pool.Threads()));
    ForEachRange(pool, c.count, c.minPerTask, [&](int begin, int end, int worker) {
      if (busy[static_cast<std::size_t>(worker)].exchange(true)) ++sharedWorkers;
      ++ranges;
      if (end - begin < c.minPerTask && end - begin < c.count) ++shortRanges;
      for (int i = begin; i < end; ++i) ++hits[static_cast<std::size_t>(i)];
      busy[static_cast<std::size_t>(worker)].store(false);
    });
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << i;
    EXPECT_EQ(shortRanges, 0);
    EXPECT_EQ(sharedWorkers, 0);
    if (c.threads == 1 && c.count > 0) {
      EXPECT_EQ(ranges, 1);
    }
  }
}

// The pool zeroes fresh memory ahead of a filler; nothing the filler wrote may be zeroed after,
// whichever of the two gets to a chunk first.
TEST(ThreadPool, FirstTouchAheadNeverZeroesWhatTheFillerWrote) {
  struct Case {
    int threads;
    std::size_t size;
    std::size_t step;  // bytes the filler writes between calls of Reach
  } cases[] = {{1, 8 << 20, 4096},
               {4, 1 << 20, 4096},
               {4, (16 << 20) + 3, 4096},
               {4, (16 << 20) + 3, 3 << 20},
               {8, 32 << 20, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.size) + " bytes");
    ThreadPool pool(c.threads);
    std::vector<unsigned char> block(c.size, 0x5A);
    {
      FirstTouchAhead touch(block.data(), block.size(), pool);
      for (std::size_t at = 0; at < c.size; at += c.step) {
        const std::size_t end = std::min(c.size, at + c.step);
        touch.Reach(end);
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(at),
                  block.begin() + static_cast<std::ptrdiff_t>(end), 0xC3);
      }
    }
    const auto wrong =
        std::find_if(block.begin(), block.end(), [](unsigned char b) { return b != 0xC3; });
    EXPECT_EQ(wrong, block.end()) << "byte " << (wrong - block.begin());
  }
}

// The pool backs fresh memory beside a filler that never says how far it has got: nothing the
// filler wrote is changed, whichever of the two gets to a page first.
TEST(ThreadPool, BackMemoryAlongsideKeepsWhatTheFillerWrites) {
  for (const std::size_t size : {std::size_t{8} << 20, (std::size_t{16} << 20) + 3}) {
    SCOPED_TRACE(size);
    ThreadPool pool(4);
    std::vector<unsigned char> block(size, 0x5A);
    {
      BackMemoryAlongside backing(block.data(), block.size(), pool);
      for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i * 13 + 5);
    }
    std::size_t wrong = 0;
    while (wrong < size && block[wrong] == static_cast<unsigned char>(wrong * 13 + 5)) ++wrong;
    EXPECT_EQ(wrong, size) << "byte " << wrong;
  }
}

// Backing memory changes none of it, nor of the pages around it, whatever the block's bounds.
TEST(ThreadPool, BackWithMemoryKeepsTheContents) {
  std::vector<unsigned char> block((3 << 20) + 11);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
  const std::vector<unsigned char> before = block;
  BackWithMemory(block.data() + 5, (2 << 20) + 7);
  BackWithMemory(block.data(), block.size());
  EXPECT_TRUE(block == before);
}

TEST(ThreadPool, CpuQuotaRoundsUpToWholeCpus) {
  struct Case {
    const char* cpuMax;
    int cpus;
  } cases[] = {
      {"max 100000", 0},
      {"200000 100000", 2},
      {"250000 100000\n", 3},
      {"50000 100000", 1},
      {"-1 100000", 0},
      {"100000 0", 0},
      {"", 0},
      {"max", 0},
      {"12x 100000", 0},
      {"100000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CpusOfCpuMax(c.cpuMax), c.cpus) << '"' << c.cpuMax << '"';
  EXPECT_EQ(CpusOfQuota(-1, 100000), 0);  // cgroup v1's "no limit"
  EXPECT_EQ(CpusOfQuota(150000, 100000), 2);
}

#ifdef __linux__
// The pool follows the CPUs the process is given (taskset, a container's cpuset), not the
// machine's count.
TEST(ThreadPool, UsableCpusFollowTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int usable = ThreadPool::UsableCpus();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(usable, 1);
  EXPECT_LE(ThreadPool::UsableCpus(), CPU_COUNT(&saved));
}
#endif

}  // namespace
}  // namespace plotmeter
