// The threads behind RunBandsInPool: started on first use, each waiting for its band of the
// next call, joined when the program ends.
#include "model/row_bands.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class BandPool {
 public:
  ~BandPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Whether this call got the pool; a busy pool leaves the caller to run the bands itself.
  bool Run(std::uint32_t count, void (*call)(void*, std::uint32_t), void* context) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    const std::uint32_t helpers = count - 1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (workers_.size() < helpers) {
        const std::uint32_t index = std::uint32_t(workers_.size());
        workers_.emplace_back([this, index] { Work(index); });
      }
      call_ = call;
      context_ = context;
      helpers_ = helpers;
      pending_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    // The helpers read the caller's context: wait for them even if the caller's band throws.
    struct WaitForHelpers {
      BandPool& Pool;
      ~WaitForHelpers() {
        std::unique_lock<std::mutex> lock(Pool.mutex_);
        Pool.done_.wait(lock, [this] { return Pool.pending_ == 0; });
      }
    } wait{*this};
    call(context, 0);
    return true;
  }

 private:
  void Work(std::uint32_t index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      if (index >= helpers_) continue;
      void (*call)(void*, std::uint32_t) = call_;
      void* context = context_;
      lock.unlock();
      call(context, index + 1);
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::mutex busy_;   // held by the one call the pool serves
  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  void (*call_)(void*, std::uint32_t) = nullptr;
  void* context_ = nullptr;
  std::uint32_t helpers_ = 0, pending_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

BandPool& ThePool() {
  static BandPool pool;
  return pool;
}

}  // namespace

void RunBandsInPool(std::uint32_t count, void (*call)(void*, std::uint32_t), void* context) {
  if (count == 0) return;
  if (count > 1 && ThePool().Run(count, call, context)) return;
  for (std::uint32_t b = 0; b < count; ++b) call(context, b);
}
