#include "ThreadPool.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>
#include <utility>

#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace plotmeter {

ThreadPool::ThreadPool(int threads) {
  if (threads <= 1) return;
  m_workers.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    try {
      m_workers.emplace_back([this, i] { Work(i); });
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: work with those started
    }
  }
  if (m_workers.size() == 1) {
    // One worker would only add a hand-over to every task: run them on the caller instead.
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bEnding = true;
    }
    m_wake.notify_all();
    m_workers.front().join();
    m_workers.clear();
    m_bEnding = false;
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEnding = true;
  }
  m_wake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

int CpusOfQuota(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  const long long cpus = (quota + period - 1) / period;
  return static_cast<int>(std::min<long long>(cpus, 1 << 20));
}

int CpusOfCpuMax(const std::string& text) {
  std::istringstream in(text);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max") return 0;
  try {
    std::size_t used = 0;
    const long long q = std::stoll(quota, &used);
    return used == quota.size() ? CpusOfQuota(q, period) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

namespace {

#ifdef __linux__
// The tightest CPU quota of this process's control groups, 0 for none. cgroup v2: cpu.max of
// the process's group and of each group above it; cgroup v1: the cpu controller's group.
int QuotaCpus() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  int limit = 0;
  const auto tighten = [&limit](int cpus) {
    if (cpus > 0 && (limit == 0 || cpus < limit)) limit = cpus;
  };
  while (std::getline(groups, line)) {
    // hierarchy-id:controllers:path
    const std::size_t a = line.find(':');
    const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    std::string path = line.substr(b + 1);
    if (controllers.empty()) {
      for (;;) {
        std::ifstream max("/sys/fs/cgroup" + path + "/cpu.max");
        std::string text;
        if (max && std::getline(max, text)) tighten(CpusOfCpuMax(text));
        if (path.empty() || path == "/") break;
        path.erase(path.rfind('/'));
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      for (const char* dir : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
        std::ifstream quota(dir + path + "/cpu.cfs_quota_us");
        std::ifstream period(dir + path + "/cpu.cfs_period_us");
        long long q = 0, p = 0;
        if (quota >> q && period >> p) {
          tighten(CpusOfQuota(q, p));
          break;
        }
      }
    }
  }
  return limit;
}
#endif

}  // namespace

int ThreadPool::UsableCpus() {
  int cpus = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  const int quota = QuotaCpus();
  if (quota > 0 && (cpus <= 0 || quota < cpus)) cpus = quota;
#endif
  return std::max(cpus, 1);
}

ThreadPool& ThreadPool::Shared() {
  static ThreadPool pool(UsableCpus());
  return pool;
}

void ThreadPool::Work(int index) {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_bEnding || !m_queue.empty(); });
    if (m_queue.empty()) return;  // ending, and nothing left to run
    Task task = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    task.run(index);
    task.run = nullptr;  // whatever the task holds goes before its group hears it is done
    lock.lock();
    --task.group->m_nUnfinished;
    // Notified under the lock: the group's thread cannot return from its wait, and end the
    // group, before this is done.
    task.group->m_done.notify_one();
  }
}

void TaskGroup::Run(std::function<void(int worker)> task) {
  if (m_pool.m_workers.empty()) return task(0);
  const int limit = m_pool.Threads();
  {
    std::unique_lock<std::mutex> lock(m_pool.m_mutex);
    m_done.wait(lock, [&] { return m_nUnfinished < limit; });
    ++m_nUnfinished;
    m_pool.m_queue.push_back({this, std::move(task)});
  }
  m_pool.m_wake.notify_one();
}

namespace {

constexpr std::size_t kTouchChunk = std::size_t{1} << 20;
constexpr std::size_t kTouchWorthIt = 4 * kTouchChunk;
// States of a chunk of FirstTouchAhead.
enum : unsigned char { kUntouched, kTouching, kReady };

}  // namespace

bool BackWithMemory(void* data, std::size_t size) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (size == 0) return true;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Whole pages: those the block lies on are mapped, whatever else of them holds.
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(data) / page * page;
  const std::uintptr_t to =
      (reinterpret_cast<std::uintptr_t>(data) + size + page - 1) / page * page;
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
  (void)data, (void)size;
  return false;
#endif
}

namespace {

// Backs a chunk of fresh memory, with zeros written where the system cannot.
void TouchFresh(unsigned char* bytes, std::size_t size) noexcept {
  if (!BackWithMemory(bytes, size)) std::memset(bytes, 0, size);
}

}  // namespace

FirstTouchAhead::FirstTouchAhead(void* data, std::size_t size, ThreadPool& pool)
    : m_pBytes(static_cast<unsigned char*>(data)), m_size(size), m_group(pool) {
  if (pool.Threads() <= 1 || size < kTouchWorthIt) return;
  const std::size_t chunks = (size + kTouchChunk - 1) / kTouchChunk;
  m_states.reset(new (std::nothrow) std::atomic<unsigned char>[chunks]);
  if (!m_states) return;  // then the filler touches everything itself
  for (std::size_t c = 0; c < chunks; ++c) m_states[c].store(kUntouched, std::memory_order_relaxed);
  m_chunks = chunks;
  // One thread fewer than the pool has: the filler is busy too.
  const int tasks = std::max(1, pool.Threads() - 1);
  for (int t = 0; t < tasks; ++t) m_group.Run([this](int) { Work(); });
}

FirstTouchAhead::~FirstTouchAhead() {
  m_next.store(m_chunks);  // chunks not taken yet are left untouched
  m_group.Wait();
}

void FirstTouchAhead::Work() noexcept {
  for (;;) {
    const std::size_t c = m_next.fetch_add(1);
    if (c >= m_chunks) return;
    unsigned char untouched = kUntouched;
    if (!m_states[c].compare_exchange_strong(untouched, kTouching)) continue;  // the filler's
    const std::size_t from = c * kTouchChunk;
    TouchFresh(m_pBytes + from, std::min(kTouchChunk, m_size - from));
    m_states[c].store(kReady, std::memory_order_release);
  }
}

void FirstTouchAhead::Reach(std::size_t end) noexcept {
  const std::size_t last =
      std::min(m_chunks, (std::min(end, m_size) + kTouchChunk - 1) / kTouchChunk);
  for (; m_reached < last; ++m_reached) {
    std::atomic<unsigned char>& state = m_states[m_reached];
    unsigned char untouched = kUntouched;
    // A chunk the pool has not taken yet is the filler's to touch; one it is zeroing, it waits for.
    if (state.compare_exchange_strong(untouched, kReady, std::memory_order_acquire)) continue;
    while (state.load(std::memory_order_acquire) != kReady) std::this_thread::yield();
  }
}

BackMemoryAlongside::BackMemoryAlongside(void* data, std::size_t size, ThreadPool& pool)
    : m_pBytes(static_cast<unsigned char*>(data)), m_size(size), m_group(pool) {
  if (pool.Threads() <= 1 || size < kTouchWorthIt) return;
  // The first chunk here and now, which also tells whether the system backs memory in one call.
  if (!BackWithMemory(m_pBytes, kTouchChunk)) return;
  m_next.store(1);
  m_chunks = (size + kTouchChunk - 1) / kTouchChunk;
  // One thread fewer than the pool has: the filler is busy too.
  const int tasks = std::max(1, pool.Threads() - 1);
  for (int t = 0; t < tasks; ++t)
    m_group.Run([this](int) {
      for (std::size_t c; (c = m_next.fetch_add(1)) < m_chunks;)
        BackWithMemory(m_pBytes + c * kTouchChunk, std::min(kTouchChunk, m_size - c * kTouchChunk));
    });
}

BackMemoryAlongside::~BackMemoryAlongside() {
  m_next.store(m_chunks);  // chunks not taken yet are left to the filler's writes
  m_group.Wait();
}

void FirstTouchInParallel(void* data, std::size_t size, ThreadPool& pool) {
  constexpr std::size_t kChunk = kTouchChunk;
  constexpr std::size_t kWorthIt = kTouchWorthIt;
  if (pool.Threads() <= 1 || size < kWorthIt) return;
  auto* bytes = static_cast<unsigned char*>(data);
  const std::size_t chunks = (size + kChunk - 1) / kChunk;
  // A pixel surface is at most 2^42 bytes: fewer than 2^31 chunks.
  ForEachRange(pool, static_cast<int>(chunks), 1, [&](int begin, int end, int) {
    const std::size_t from = static_cast<std::size_t>(begin) * kChunk;
    const std::size_t to = std::min(size, static_cast<std::size_t>(end) * kChunk);
    TouchFresh(bytes + from, to - from);
  });
}

void TaskGroup::Wait() {
  if (m_pool.m_workers.empty()) return;
  std::unique_lock<std::mutex> lock(m_pool.m_mutex);
  m_done.wait(lock, [this] { return m_nUnfinished == 0; });
}

}  // namespace plotmeter
