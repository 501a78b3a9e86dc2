/*
 * Holds the one Settings object and turns it into what the analysis computes with: a snapshot of
 * the options, the colour group means and a thread count.
 */
#include "model/settings.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "model/example_groups.h"

namespace {
Settings TheSettings;
}

Settings& AppSettings() { return TheSettings; }

void ResetSettings() { TheSettings = Settings{}; }

int WorkerThreads() {
  if (const int chosen = AppSettings().Threads; chosen > 0) return chosen;
  if (const char* text = std::getenv("TILVAX_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Trailing text, as in 8x, makes the value count as unset. The cap at 64 comes before the
    // narrowing to int.
    if (end != text && *end == '\0' && n > 0) return int(std::min(n, 64L));
  }
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

AnalysisOptions CurrentAnalysisOptions() {
  const Settings& set = AppSettings();
  AnalysisOptions o;
  o.SegmentMethod = set.SegmentMethod;
  o.ThresholdType = set.ThresholdType;
  o.DistanceMeasure = set.DistanceMeasure;
  o.PixelsMode = set.PixelsMode;
  o.WatershedPasses = set.WatershedPasses;
  o.BlurSigma = set.BlurSigma;
  o.ThresholdFraction = set.ThresholdFraction;
  const ColourGroupList& groups = ColourGroups();
  for (const SegmentFeatures& g : groups.Groups)
    o.ColourGroupMeans.push_back({g[FeatureBlueMean], g[FeatureGreenMean], g[FeatureRedMean]});
  o.GroupColourDifference = groups.GroupColourDifference;
  o.Threads = WorkerThreads();
  return o;
}
