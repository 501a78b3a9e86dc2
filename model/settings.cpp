/*
 * Owns the settings object and resolves the thread count from setting, then environment, then
 * hardware.
 */
#include "model/settings.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {
Settings TheSettings;
}

Settings& AppSettings() { return TheSettings; }

void ResetSettings() { TheSettings = Settings{}; }

int WorkerThreads() {
  const int chosen = AppSettings().Threads;
  return chosen > 0 ? chosen : DefaultWorkerThreads();
}

int DefaultWorkerThreads() {
  if (const char* text = std::getenv("TILVAX_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Trailing text, as in "8x", stops end early and falls through to the hardware count.
    if (end != text && *end == '\0' && n > 0) return int(std::min(n, 64L));
  }
  // hardware_concurrency() may return 0 for unknown; the lower bound makes it 1.
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}
