#include "model/settings.h"

namespace {
Settings TheSettings;
}

Settings& AppSettings() { return TheSettings; }

void ResetSettings() { TheSettings = Settings{}; }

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
  return o;
}
