// The threads behind RunBandsInPool: started on first use, each waiting for its band of the
// next call, joined when the program ends. A drag calls several times per step, so both the
// helpers and the caller spin a little before they sleep: waking a sleeping thread costs
// about as much as a band of a small image.
#include "base/row_bands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Spins until done() or the spin time is over; whether done() held.
template <class Done>
bool SpinUntil(Done&& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
  for (unsigned i = 1;; ++i) {
    if (done()) return true;
    if (i % 64 == 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
  }
}

class BandPool {
 public:
  ~BandPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Whether this call got the pool; a busy pool leaves the caller to run the bands itself.
  bool Run(std::uint32_t count, void (*call)(void*, std::uint32_t), void* context) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    std::uint32_t helpers = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      helpers = StartWorkers(count - 1);
      call_ = call;
      context_ = context;
      helpers_ = helpers;
      failure_ = nullptr;
      pending_.store(helpers, std::memory_order_relaxed);
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    {
      // The helpers read the caller's context: wait for them even if the caller's band throws.
      struct WaitForHelpers {
        BandPool& Pool;
        ~WaitForHelpers() {
          const auto finished = [this] { return Pool.pending_.load(std::memory_order_acquire) == 0; };
          if (SpinUntil(finished)) return;
          std::unique_lock<std::mutex> lock(Pool.mutex_);
          Pool.done_.wait(lock, finished);
        }
      } wait{*this};
      call(context, 0);
      // The bands of the threads that could not be started.
      for (std::uint32_t b = helpers + 1; b < count; ++b) call(context, b);
    }
    std::exception_ptr failure;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
    return true;
  }

 private:
  // Starts threads until there are `wanted`, or until the system gives no more (its limit on
  // threads or on memory for their stacks): then the caller runs the bands that have none.
  // Called with mutex_ held; the number of helpers there are.
  std::uint32_t StartWorkers(std::uint32_t wanted) {
    while (workers_.size() < wanted) {
      const std::uint32_t index = std::uint32_t(workers_.size());
      try {
        workers_.emplace_back([this, index] { Work(index); });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    return std::min<std::uint32_t>(wanted, std::uint32_t(workers_.size()));
  }

  void Work(std::uint32_t index) {
    std::uint64_t seen = 0;
    for (;;) {
      const auto posted = [&] { return generation_.load(std::memory_order_acquire) != seen; };
      if (!SpinUntil(posted)) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, posted);
      }
      void (*call)(void*, std::uint32_t) = nullptr;
      void* context = nullptr;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        seen = generation_.load(std::memory_order_relaxed);
        if (index >= helpers_) continue;
        call = call_;
        context = context_;
      }
      // A band's failure (memory running out) is the caller's, as if it had run the band.
      try {
        call(context, index + 1);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_one();
      }
    }
  }

  std::mutex busy_;   // held by the one call the pool serves
  std::mutex mutex_;  // guards the fields below that are not atomic, and the sleeps
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  void (*call_)(void*, std::uint32_t) = nullptr;
  void* context_ = nullptr;
  std::uint32_t helpers_ = 0;
  std::exception_ptr failure_;  // the first band of this call that failed on a helper
  std::atomic<std::uint32_t> pending_{0};
  std::atomic<std::uint64_t> generation_{0};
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
