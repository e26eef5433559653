// Worker threads for the heavy pixel loops (rotation, stretching). Standard library only.
//
// A pool runs the tasks that TaskGroups hand it; the thread that owns a group hands the tasks
// over one by one and then waits for all of them, so work is spread over the cores while the
// caller stays in charge of what happens between tasks (e.g. reporting progress).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plotmeter {

class TaskGroup;

class ThreadPool {
 public:
  // A pool of `threads` workers. With `threads` <= 1, or when the system gives no second
  // thread, the pool starts no thread and every task runs on the thread that hands it over.
  // When the system refuses some of the threads, the pool works with those it got.
  explicit ThreadPool(int threads);
  // Ends the workers; no group may be running tasks on the pool any more.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The program's pool: one worker per CPU the process may use (UsableCpus), made on first
  // use; its threads end with the program.
  static ThreadPool& Shared();

  // The CPUs this process may run on: those of its affinity mask, fewer where a CPU quota of
  // its control group allows less (rounded up); at least 1. The machine's count where the
  // system tells neither.
  static int UsableCpus();

  // How many tasks run at the same time: the number of workers, or 1 when tasks run on the
  // caller. A task's worker index lies in 0 .. Threads() - 1.
  int Threads() const { return m_workers.empty() ? 1 : static_cast<int>(m_workers.size()); }

 private:
  friend class TaskGroup;
  struct Task {
    TaskGroup* group;
    std::function<void(int)> run;
  };
  void Work(int index);

  std::mutex m_mutex;
  std::condition_variable m_wake;  // a task was queued, or the pool is ending
  std::deque<Task> m_queue;
  bool m_bEnding = false;
  std::vector<std::thread> m_workers;
};

// The whole CPUs a control group's quota of `quota` microseconds per `period` allows, rounded
// up; 0 for no limit (a negative or zero quota, as cgroup v1 writes "-1", or a zero period).
int CpusOfQuota(long long quota, long long period);

// The CPU limit in the text of a cgroup v2 "cpu.max" file ("max 100000", "250000 100000"); 0
// for no limit or text that is not such a line.
int CpusOfCpuMax(const std::string& text);

// The tasks one thread hands to a pool, and the wait for them. Run and Wait are called by the
// thread that made the group. Tasks must not throw, nor wait for tasks of the same pool.
class TaskGroup {
 public:
  explicit TaskGroup(ThreadPool& pool) : m_pool(pool) {}
  ~TaskGroup() { Wait(); }
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Waits until fewer than pool.Threads() tasks of this group are unfinished, then hands
  // `task` to a worker, which calls it with its worker index. On a pool without workers, calls
  // task(0) here and now.
  void Run(std::function<void(int worker)> task);

  // Returns once every task handed over has finished.
  void Wait();

 private:
  friend class ThreadPool;
  ThreadPool& m_pool;
  int m_nUnfinished = 0;           // guarded by m_pool.m_mutex
  std::condition_variable m_done;  // a task of this group finished
};

// Calls fn(begin, end, worker) for consecutive ranges that together cover [0, count), each of
// at least `minPerTask` items where count allows, spread over the pool's threads, and returns
// when all have run. There are many ranges a thread (kRangesPerThread), which one task a thread
// takes in turn: a thread that runs late, on a machine busy with other work, holds up the end by
// a small range only, and the ranges cost no hand-over each.
template <class Fn>
void ForEachRange(ThreadPool& pool, int count, int minPerTask, Fn fn) {
  if (count <= 0) return;
  constexpr int kRangesPerThread = 16;
  const int byWork = count / (minPerTask > 0 ? minPerTask : 1);
  int ranges = pool.Threads() == 1 ? 1 : pool.Threads() * kRangesPerThread;
  if (ranges > byWork) ranges = byWork;
  if (ranges <= 1) return fn(0, count, 0);
  std::atomic<int> next{0};
  const auto take = [&fn, &next, count, ranges](int worker) {
    for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
      const int begin = static_cast<int>(static_cast<long long>(count) * i / ranges);
      const int end = static_cast<int>(static_cast<long long>(count) * (i + 1) / ranges);
      fn(begin, end, worker);
    }
  };
  TaskGroup group(pool);
  for (int t = 0; t < pool.Threads() && t < ranges; ++t) group.Run(take);
  group.Wait();
}

// Fresh memory first touched on the pool's threads while the calling thread fills it from its
// start on, in order; the filler calls Reach(end) before writing below byte `end`, which
// returns once every chunk below it has been backed with memory by the pool (as
// FirstTouchInParallel does), or is left for the filler to touch itself. The page faults of first
// touch, which cost more than a single-threaded decoder's writes, then go on the pool's cores
// alongside the decoding. Does nothing for a pool of one thread or a small block. The destructor
// stops the zeroing and waits for it.
class FirstTouchAhead {
 public:
  FirstTouchAhead(void* data, std::size_t size, ThreadPool& pool);
  ~FirstTouchAhead();
  FirstTouchAhead(const FirstTouchAhead&) = delete;
  FirstTouchAhead& operator=(const FirstTouchAhead&) = delete;

  // Never throws; calls with a growing `end` from the thread that made this.
  void Reach(std::size_t end) noexcept;

 private:
  void Work() noexcept;

  unsigned char* m_pBytes;
  std::size_t m_size;
  std::size_t m_chunks = 0;  // 0: nothing is done ahead
  std::unique_ptr<std::atomic<unsigned char>[]> m_states;
  std::atomic<std::size_t> m_next{0};  // the next chunk for the pool to take
  std::size_t m_reached = 0;           // chunks below this are the filler's to write
  TaskGroup m_group;
};

// Fresh memory backed with memory on the pool's threads, from its start on, while the calling
// thread goes on, for a filler that writes it in its own order and cannot say how far it has got
// (a library decoding into it). Only where the system backs memory in one call (BackWithMemory),
// which leaves the contents as they are and so may run beside the filler's writes; elsewhere
// nothing is done and the filler's writes fault the pages in. Does nothing for a pool of one
// thread or a small block. The destructor stops the backing and waits for it.
class BackMemoryAlongside {
 public:
  BackMemoryAlongside(void* data, std::size_t size, ThreadPool& pool);
  ~BackMemoryAlongside();
  BackMemoryAlongside(const BackMemoryAlongside&) = delete;
  BackMemoryAlongside& operator=(const BackMemoryAlongside&) = delete;

 private:
  unsigned char* m_pBytes;
  std::size_t m_size;
  std::size_t m_chunks = 0;
  std::atomic<std::size_t> m_next{0};  // the next chunk for the pool to take
  TaskGroup m_group;
};

// Backs bytes [0, size) of `data` (and the rest of the pages they lie on) with memory now, the
// contents unchanged, where the system can do that in one call (Linux 5.14 on), which costs
// less than a page fault for every page; false where it cannot, and the pages then fault in as
// they are first written. For fresh memory about to be written:
// call it on the thread that writes it, just before, so that the fresh pages are still in cache.
// Safe on memory other threads are writing.
bool BackWithMemory(void* data, std::size_t size) noexcept;

// Backs bytes [0, size) of `data` with memory (BackWithMemory, or zeros written where it fails)
// in ranges on the pool's threads, when the pool has more than one and the block is large
// (several MiB); otherwise does nothing. For fresh memory that a single-threaded decoder is
// about to fill: the system's first-touch page faults cost more than the decoder's writes, and
// here they are spread over the pool's cores.
void FirstTouchInParallel(void* data, std::size_t size, ThreadPool& pool);

}  // namespace plotmeter
