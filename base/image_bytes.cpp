/*
 * Hands out image serials from one atomic counter.
 */
#include "base/image_bytes.h"

#include <atomic>

// Relaxed suffices, as only uniqueness matters; the first call returns 1.
std::uint64_t NewImageSerial() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
