// The threads kept for work side by side: see side_by_side.h.
#include "side_by_side.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tamrel_host {

namespace {

// The kept threads, made as a job first asks for them, and the job being run. Each waits for a
// job, then takes its parts one at a time until none is left.
class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    job_started_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void run(int parts, int threads, const std::function<void(int)>& work) {
    std::lock_guard<std::mutex> one_job(running_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (threads_.size() + 1 < static_cast<size_t>(threads)) threads_.emplace_back([this] { serve(); });
    work_ = &work;
    parts_ = parts;
    next_ = done_ = 0;
    ++job_;
    lock.unlock();
    job_started_.notify_all();
    lock.lock();
    take_parts(lock);
    job_done_.wait(lock, [this] { return done_ == parts_; });
    work_ = nullptr;
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = 0;
    for (;;) {
      job_started_.wait(lock, [&] { return stopping_ || job_ != seen; });
      if (stopping_) return;
      seen = job_;
      take_parts(lock);
    }
  }

  // With the lock held: the parts not taken yet, each run without the lock.
  void take_parts(std::unique_lock<std::mutex>& lock) {
    while (next_ < parts_) {
      const int part = next_++;
      const std::function<void(int)>& work = *work_;
      lock.unlock();
      work(part);
      lock.lock();
      if (++done_ == parts_) job_done_.notify_all();
    }
  }

  std::mutex running_;  // held for the whole of a job
  std::mutex mutex_;    // over everything below
  std::condition_variable job_started_, job_done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* work_ = nullptr;
  int parts_ = 0, next_ = 0, done_ = 0;
  uint64_t job_ = 0;
  bool stopping_ = false;
};

}  // namespace

void side_by_side(int parts, int threads, const std::function<void(int)>& work) {
  if (parts <= 1 || threads <= 1) {
    for (int part = 0; part < parts; ++part) work(part);
    return;
  }
  static Workers workers;
  workers.run(parts, threads, work);
}

}  // namespace tamrel_host
