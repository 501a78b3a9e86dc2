#include "model/settings.h"

#include "model/example_groups.h"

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
  const ColourGroupList& groups = ColourGroups();
  for (const SegmentFeatures& g : groups.Groups)
    o.ColourGroupMeans.push_back({g[FeatureBlueMean], g[FeatureGreenMean], g[FeatureRedMean]});
  o.GroupColourDifference = groups.GroupColourDifference;
  return o;
}
