/*
 * Learns groups from the statistics of a selection and assigns segments to the nearest one.
 * AppendGroup stores a selection's means and variances as one row of FeatureCount values in two
 * flat arrays; NearestGroup reads those rows back, and SelectGroupMembers runs it over the
 * segments to rebuild the selection.
 */
#include "analysis/group_classifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/selection.h"

namespace {

constexpr float NoDistance = 1e38f;

float Term(float value, float mean, float variance) {
  const float d = value - mean;
  // Handled apart because 0 / 0 would give NaN and rule the group out even on an exact match.
  if (variance == 0.0f) return d == 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
  return d * d / variance;
}

}  // namespace

std::int32_t NearestGroup(ExampleGroupTable& table, const SegmentFeatures& features,
                          const std::vector<std::uint8_t>& shown) {
  table.NearestGroupResult = NoGroup;
  const std::size_t need = std::size_t(table.GroupCount) * FeatureCount;
  // Both arrays must cover all the groups before the loop takes pointers into them.
  if (table.GroupCount < 2 || table.GroupMean.size() < need || table.GroupVariance.size() < need)
    return NoGroup;
  float best = NoDistance;
  const std::size_t shownCount = std::min<std::size_t>(shown.size(), FeatureCount);
  for (std::uint32_t g = 0; g < table.GroupCount; ++g) {
    const float* mean = &table.GroupMean[std::size_t(g) * FeatureCount];
    const float* variance = &table.GroupVariance[std::size_t(g) * FeatureCount];
    float d = 0.0f;
    for (std::size_t j = 0; j < shownCount; ++j)
      if (shown[j]) d += Term(features[j], mean[j], variance[j]);
    // Strictly less, so a tie goes to the lower group number and a NaN sum loses. With no feature
    // shown every distance is 0 and group 0 wins.
    if (d < best) {
      best = d;
      table.NearestGroupResult = std::int32_t(g);
    }
  }
  return table.NearestGroupResult;
}

bool AppendGroup(ExampleGroupTable& table, const Segmenter& s) {
  if (table.GroupCount >= GroupCapacity) return false;
  if (s.SelectionMean.size() < FeatureCount || s.SelectionVariance.size() < FeatureCount) return false;
  // Both arrays are sized for the full capacity at once, so the copies below stay in range for
  // every group up to the limit.
  if (table.GroupCount == 0 || table.GroupMean.size() < GroupCapacity * FeatureCount) {
    table.GroupMean.assign(GroupCapacity * FeatureCount, 0.0f);
    table.GroupVariance.assign(GroupCapacity * FeatureCount, 0.0f);
  }
  const std::size_t at = std::size_t(table.GroupCount) * FeatureCount;
  std::copy_n(s.SelectionMean.begin(), FeatureCount, table.GroupMean.begin() + std::ptrdiff_t(at));
  std::copy_n(s.SelectionVariance.begin(), FeatureCount, table.GroupVariance.begin() + std::ptrdiff_t(at));
  ++table.GroupCount;
  return true;
}

bool SelectGroupMembers(Segmenter& s, ExampleGroupTable& table, std::uint32_t g) {
  if (g > table.GroupCount) return false;
  const std::uint32_t count = std::min<std::uint32_t>(s.SegmentCount, std::uint32_t(std::min(s.Selected.size(), s.Features.size())));
  // g equal to GroupCount passes the check above but names no group, so it clears the selection.
  const bool classify = table.GroupCount >= 2 && g < table.GroupCount;
  for (std::uint32_t seg = 0; seg < count; ++seg)
    s.Selected[seg] = classify && NearestGroup(table, s.Features[seg], s.FeatureShown) == std::int32_t(g) ? 1 : 0;
  CountSelection(s);
  return true;
}
