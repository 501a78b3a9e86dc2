#include "segment/label_by_colour.h"

#include <array>
#include <cmath>
#include <limits>

#include "model/segment_features.h"
#include "segment/comb_sort.h"

namespace {

constexpr double FarDistance = 1e36;

// The four features Label reads, copied out of the 136-byte feature records once, so that the
// six passes over the segments stream through 16 bytes per segment instead.
struct SegmentColour {
  float Blue, Green, Red, Area;
};

struct ColourCluster {
  float Blue = 0, Green = 0, Red = 0;
  double Members = 0;  // summed area of the segments assigned to it
};
using ClusterTable = std::array<ColourCluster, ColourClusterCount>;

std::vector<SegmentColour> SegmentColours(const Segmenter& s) {
  std::vector<SegmentColour> colours(s.SegmentCount);
  for (std::uint32_t k = 0; k < s.SegmentCount; ++k) {
    const SegmentFeatures& f = s.Features[k];
    colours[k] = {f[FeatureBlueMean], f[FeatureGreenMean], f[FeatureRedMean], f[FeatureArea]};
  }
  return colours;
}

// One of the 32 levels of a channel mean. Means outside 0 .. 255 (or NaN) are clamped so that
// no segment can address a bin outside the histogram.
int ColourLevel(float mean) {
  if (!(mean >= 0.0f)) return 0;
  if (mean >= 256.0f) return 31;
  return static_cast<int>(mean / 8.0f);
}

int ColourBin(const SegmentColour& c) {
  return ColourLevel(c.Red) * 1024 + ColourLevel(c.Green) * 32 + ColourLevel(c.Blue);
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
ClusterTable StartingClusters(const std::vector<SegmentColour>& colours) {
  std::vector<float> histogram(ColourBinCount, 0.0f);
  for (const SegmentColour& c : colours) histogram[ColourBin(c)] += 1.0f;
  const std::vector<std::uint32_t> order = CombSortOrder(histogram.data(), ColourBinCount);
  ClusterTable clusters;
  for (int c = 0; c < ColourClusterCount; ++c) clusters[c] = BinCentre(static_cast<int>(order[ColourBinCount - 1 - c]));
  return clusters;
}

// Nearest cluster of every segment, searched from cluster 0 up; a later cluster must be
// strictly nearer, so ties keep the lower number. A segment with no eligible cluster keeps
// its previous one. A skipped cluster is given an infinite distance, which is never strictly
// below the starting 1e36; that keeps the search free of branches.
void AssignSegments(const std::vector<SegmentColour>& colours, const ClusterTable& clusters, bool onlyWithMembers,
                    std::vector<std::uint8_t>& cluster) {
  std::array<double, ColourClusterCount> blue{}, green{}, red{}, penalty{};
  for (int c = 0; c < ColourClusterCount; ++c) {
    blue[c] = clusters[c].Blue, green[c] = clusters[c].Green, red[c] = clusters[c].Red;
    penalty[c] = onlyWithMembers && clusters[c].Members <= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const double fb = colours[k].Blue, fg = colours[k].Green, fr = colours[k].Red;
    double best = FarDistance;
    int choice = cluster[k];
    for (int c = 0; c < ColourClusterCount; ++c) {
      const double r = fr - red[c], g = fg - green[c], b = fb - blue[c];
      const double d = r * r + g * g + b * b + penalty[c];
      const bool nearer = d < best;
      best = nearer ? d : best;
      choice = nearer ? c : choice;
    }
    cluster[k] = static_cast<std::uint8_t>(choice);
  }
}

// Every cluster moves to the area-weighted mean colour of its segments; a cluster without
// members keeps its colour (it takes no part in the next assignment anyway).
void MoveClustersToMeans(const std::vector<SegmentColour>& colours, const std::vector<std::uint8_t>& cluster,
                         ClusterTable& clusters) {
  std::array<std::array<double, 3>, ColourClusterCount> sum{};
  std::array<double, ColourClusterCount> weight{};
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const SegmentColour& c = colours[k];
    const double area = c.Area;
    auto& total = sum[cluster[k]];
    total[0] += area * c.Blue;
    total[1] += area * c.Green;
    total[2] += area * c.Red;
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
  const std::vector<SegmentColour> colours = SegmentColours(s);
  ClusterTable clusters = StartingClusters(colours);
  std::vector<std::uint8_t> cluster(s.SegmentCount, 0);
  AssignSegments(colours, clusters, false, cluster);
  for (int refinement = 0; refinement < 2; ++refinement) {
    MoveClustersToMeans(colours, cluster, clusters);
    AssignSegments(colours, clusters, true, cluster);
  }
  PaintClusterClasses(s, cluster);
}
