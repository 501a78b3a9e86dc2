/*
 * Turns segments into colour classes: one search per segment picks the group nearest to its colour
 * means, and the segment's pixel list then spreads that number over LabelMap.
 */
#include "segment/group_labels.h"

std::uint32_t NearestColourGroup(const std::vector<std::array<float, 3>>& groups, float blue, float green, float red) {
  std::uint32_t nearest = 0;
  double best = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const double db = double(blue) - groups[g][0], dg = double(green) - groups[g][1], dr = double(red) - groups[g][2];
    const double d = db * db + dg * dg + dr * dr;
    // The first group seeds best; without g == 0 no distance could fall below the initial 0.
    if (g == 0 || d < best) {
      best = d;
      nearest = std::uint32_t(g);
    }
  }
  return nearest;
}

void GroupLabels(Segmenter& s, const std::vector<std::array<float, 3>>& groups) {
  ExpectLabels(s);
  if (groups.empty() || s.SegmentCount == 0 || s.Features.size() < s.SegmentCount) return;
  // The loop reads entry seg + 1, so the table needs one past the last segment, and its end must
  // match the pixel count.
  if (s.SegmentPixelStart.size() != std::size_t(s.SegmentCount) + 1 || s.SegmentPixelStart.back() != s.PixelCount ||
      s.SegmentPixels.size() < s.PixelCount)
    return;
  s.LabelMap.resize(s.PixelCount);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const SegmentFeatures& f = s.Features[seg];
    const std::uint32_t cls = NearestColourGroup(groups, f[FeatureBlueMean], f[FeatureGreenMean], f[FeatureRedMean]);
    for (std::uint32_t i = s.SegmentPixelStart[seg]; i < s.SegmentPixelStart[seg + 1]; ++i) s.LabelMap[s.SegmentPixels[i]] = cls;
  }
}
