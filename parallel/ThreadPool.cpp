#include "ThreadPool.h"

#include <system_error>
#include <utility>

namespace plotmeter {

ThreadPool::ThreadPool(int threads) {
  if (threads <= 1) return;
  workers_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    try {
      workers_.emplace_back([this, i] { Work(i); });
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: work with those started
    }
  }
  if (workers_.size() == 1) {
    // One worker would only add a hand-over to every task: run them on the caller instead.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    workers_.front().join();
    workers_.clear();
    ending_ = false;
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

ThreadPool& ThreadPool::Shared() {
  static ThreadPool pool(static_cast<int>(std::thread::hardware_concurrency()));
  return pool;
}

void ThreadPool::Work(int index) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and nothing left to run
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task.run(index);
    task.run = nullptr;  // whatever the task holds goes before its group hears it is done
    lock.lock();
    --task.group->unfinished_;
    // Notified under the lock: the group's thread cannot return from its wait, and end the
    // group, before this is done.
    task.group->done_.notify_one();
  }
}

void TaskGroup::Run(std::function<void(int worker)> task) {
  if (pool_.workers_.empty()) return task(0);
  const int limit = pool_.Threads();
  {
    std::unique_lock<std::mutex> lock(pool_.mutex_);
    done_.wait(lock, [&] { return unfinished_ < limit; });
    ++unfinished_;
    pool_.queue_.push_back({this, std::move(task)});
  }
  pool_.wake_.notify_one();
}

void TaskGroup::Wait() {
  if (pool_.workers_.empty()) return;
  std::unique_lock<std::mutex> lock(pool_.mutex_);
  done_.wait(lock, [this] { return unfinished_ == 0; });
}

}  // namespace plotmeter
