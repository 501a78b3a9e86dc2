#include "core/label_by_colour.h"

#include <array>
#include <cmath>

#include "core/comb_sort.h"

namespace {

constexpr int FeatureArea = 0, FeatureBlue = 6, FeatureGreen = 7, FeatureRed = 8;
constexpr double FarDistance = 1e36;

struct ColourCluster {
  float Blue = 0, Green = 0, Red = 0;
  double Members = 0;  // summed area of the segments assigned to it
};
using ClusterTable = std::array<ColourCluster, ColourClusterCount>;

// One of the 32 levels of a channel mean. Means outside 0 .. 255 (or NaN) are clamped so that
// no segment can address a bin outside the histogram.
int ColourLevel(float mean) {
  if (!(mean >= 0.0f)) return 0;
  if (mean >= 256.0f) return 31;
  const int level = static_cast<int>(mean / 8.0f);
  return level > 31 ? 31 : level;
}

int ColourBin(const SegmentFeatures& f) {
  return ColourLevel(f[FeatureRed]) * 1024 + ColourLevel(f[FeatureGreen]) * 32 + ColourLevel(f[FeatureBlue]);
}

// The centre colour of a histogram bin.
ColourCluster BinCentre(int bin) {
  ColourCluster c;
  c.Blue = static_cast<float>((bin % 32 + 0.5) * 8);
  c.Green = static_cast<float>(((bin / 32) % 32 + 0.5) * 8);
  c.Red = static_cast<float>((bin / 1024 + 0.5) * 8);
  return c;
}

// The bins at the last 32 places of the comb-sort order of the histogram; cluster 0 is the
// bin at the very last place. With fewer than 32 bins in use, empty bins fill the table.
ClusterTable StartingClusters(const Segmenter& s) {
  std::vector<float> histogram(ColourBinCount, 0.0f);
  for (std::uint32_t k = 0; k < s.SegmentCount; ++k) histogram[ColourBin(s.Features[k])] += 1.0f;
  const std::vector<std::uint32_t> order = CombSortOrder(histogram.data(), ColourBinCount);
  ClusterTable clusters;
  for (int c = 0; c < ColourClusterCount; ++c) clusters[c] = BinCentre(static_cast<int>(order[ColourBinCount - 1 - c]));
  return clusters;
}

double ColourDistance(const SegmentFeatures& f, const ColourCluster& c) {
  const double r = double{f[FeatureRed]} - c.Red, g = double{f[FeatureGreen]} - c.Green,
               b = double{f[FeatureBlue]} - c.Blue;
  return r * r + g * g + b * b;
}

// Nearest cluster of every segment, searched from cluster 0 up; a later cluster must be
// strictly nearer, so ties keep the lower number. A segment with no eligible cluster keeps
// its previous one.
void AssignSegments(const Segmenter& s, const ClusterTable& clusters, bool onlyWithMembers,
                    std::vector<std::uint8_t>& cluster) {
  for (std::uint32_t k = 0; k < s.SegmentCount; ++k) {
    double best = FarDistance;
    for (int c = 0; c < ColourClusterCount; ++c) {
      if (onlyWithMembers && clusters[c].Members <= 0) continue;
      const double d = ColourDistance(s.Features[k], clusters[c]);
      if (d < best) best = d, cluster[k] = static_cast<std::uint8_t>(c);
    }
  }
}

// Every cluster moves to the area-weighted mean colour of its segments; a cluster without
// members keeps its colour (it takes no part in the next assignment anyway).
void MoveClustersToMeans(const Segmenter& s, const std::vector<std::uint8_t>& cluster, ClusterTable& clusters) {
  std::array<std::array<double, 3>, ColourClusterCount> sum{};
  std::array<double, ColourClusterCount> weight{};
  for (std::uint32_t k = 0; k < s.SegmentCount; ++k) {
    const SegmentFeatures& f = s.Features[k];
    const double area = f[FeatureArea];
    auto& total = sum[cluster[k]];
    total[0] += area * f[FeatureBlue];
    total[1] += area * f[FeatureGreen];
    total[2] += area * f[FeatureRed];
    weight[cluster[k]] += area;
  }
  for (int c = 0; c < ColourClusterCount; ++c) {
    clusters[c].Members = weight[c];
    if (weight[c] <= 0) continue;
    clusters[c].Blue = static_cast<float>(sum[c][0] / weight[c]);
    clusters[c].Green = static_cast<float>(sum[c][1] / weight[c]);
    clusters[c].Red = static_cast<float>(sum[c][2] / weight[c]);
  }
}

// A pixel whose label is not a segment index keeps it: only segments have a colour.
void PaintClusterClasses(Segmenter& s, const std::vector<std::uint8_t>& cluster) {
  for (std::uint32_t p = 0; p < s.PixelCount; ++p)
    if (s.LabelMap[p] < s.SegmentCount) s.LabelMap[p] = cluster[s.LabelMap[p]];
}

}  // namespace

void LabelByColour(Segmenter& s) {
  if (s.SegmentCount == 0 || s.Features.size() < s.SegmentCount || s.LabelMap.size() < s.PixelCount) return;
  ClusterTable clusters = StartingClusters(s);
  std::vector<std::uint8_t> cluster(s.SegmentCount, 0);
  AssignSegments(s, clusters, false, cluster);
  for (int refinement = 0; refinement < 2; ++refinement) {
    MoveClustersToMeans(s, cluster, clusters);
    AssignSegments(s, clusters, true, cluster);
  }
  PaintClusterClasses(s, cluster);
}
