#include <gtest/gtest.h>
#include <map>

#include "segment/label_by_colour.h"

namespace {

struct SegmentSample { std::uint32_t Pixels; float Blue, Green, Red; };

// One row of pixels; segment k covers the next Pixels[k] pixels and has the given mean colour.
// Written by hand, not traced: the means sit on the colour bins' edges, between whole levels
// and outside 0 .. 255, which no picture of whole-number pixels gives.
Segmenter MakeSegmentation(const std::vector<SegmentSample>& segments) {
  Segmenter s;
  for (std::uint32_t k = 0; k < segments.size(); ++k) {
    SegmentFeatures f{};
    f[FeatureArea] = float(segments[k].Pixels);
    f[FeatureBlueMean] = segments[k].Blue, f[FeatureGreenMean] = segments[k].Green, f[FeatureRedMean] = segments[k].Red;
    s.Features.push_back(f);
    s.LabelMap.insert(s.LabelMap.end(), segments[k].Pixels, k);
  }
  s.SegmentCount = static_cast<std::uint32_t>(segments.size());
  s.PixelCount = s.Width = static_cast<std::uint32_t>(s.LabelMap.size());
  s.Height = 1;
  return s;
}

// The classes of each segment's first pixel, renumbered in order of first appearance, so that
// partitions can be compared whatever cluster numbers they got.
std::vector<int> SegmentGroups(const Segmenter& s, const std::vector<SegmentSample>& segments) {
  std::map<std::uint32_t, int> number;
  std::vector<int> groups;
  std::uint32_t p = 0;
  for (const SegmentSample& segment : segments) {
    for (std::uint32_t i = 1; i < segment.Pixels; ++i) EXPECT_EQ(s.LabelMap[p + i], s.LabelMap[p]) << "pixel " << p + i;
    groups.push_back(number.emplace(s.LabelMap[p], int(number.size())).first->second);
    p += segment.Pixels;
  }
  return groups;
}

TEST(LabelByColour, SegmentsOfOneColourBinBecomeOneClass) {
  // Every mean lies in blue 8..15, green 16..23, red 200..207, including the bin's edges.
  const std::vector<SegmentSample> segments = {
      {3, 8, 16, 200}, {1, 15.9f, 23.9f, 207.9f}, {2, 12, 20, 204}, {5, 9.5f, 22, 201}, {1, 8, 23, 207}};
  Segmenter s = MakeSegmentation(segments);
  LabelByColour(s);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) EXPECT_EQ(s.LabelMap[p], 0u) << "pixel " << p << " not in the fullest cluster";
}

TEST(LabelByColour, DistantColoursStaySeparateAndEqualColoursShareAClass) {
  const std::vector<SegmentSample> segments = {
      {2, 10, 10, 10}, {3, 200, 190, 180}, {1, 12, 9, 11}, {2, 201, 191, 179}, {4, 90, 30, 250}};
  Segmenter s = MakeSegmentation(segments);
  LabelByColour(s);
  EXPECT_EQ(SegmentGroups(s, segments), (std::vector<int>{0, 1, 0, 1, 2}));
  for (const std::uint32_t c : s.LabelMap) EXPECT_LT(c, std::uint32_t(ColourClusterCount));
}

// Blue alone differs; a (7) sits in the bin below b (9) and c (15), whose starting cluster
// centres are 4 and 12. The first refinement moves the clusters to 7 and to the area-weighted
// mean of b and c: with equal areas that is 12, so b moves over to a; with b ten times as large
// it is 105/11 = 9.55, so b stays with c.
TEST(LabelByColour, RefinementMovesClustersToAreaWeightedMeans) {
  const std::vector<SegmentSample> equal = {{1, 7, 4, 4}, {1, 9, 4, 4}, {1, 15, 4, 4}};
  Segmenter s = MakeSegmentation(equal);
  LabelByColour(s);
  EXPECT_EQ(SegmentGroups(s, equal), (std::vector<int>{0, 0, 1}));

  const std::vector<SegmentSample> weighted = {{1, 7, 4, 4}, {10, 9, 4, 4}, {1, 15, 4, 4}};
  Segmenter t = MakeSegmentation(weighted);
  LabelByColour(t);
  EXPECT_EQ(SegmentGroups(t, weighted), (std::vector<int>{0, 1, 1}));
}

// The second refinement carries the change on: starting at 4 and 12, the clusters move to
// 7 and 34/3 (b goes over), then to 8 and 12.5, which takes d (10) over as well.
TEST(LabelByColour, SecondRefinementMovesTheNextSegment) {
  const std::vector<SegmentSample> segments = {{1, 7, 4, 4}, {1, 9, 4, 4}, {1, 10, 4, 4}, {1, 15, 4, 4}};
  Segmenter s = MakeSegmentation(segments);
  LabelByColour(s);
  EXPECT_EQ(SegmentGroups(s, segments), (std::vector<int>{0, 0, 0, 1}));
}

TEST(LabelByColour, DoesNothingBeforeTheFirstSegmentation) {
  Segmenter s;
  s.Width = 2, s.Height = 1, s.PixelCount = 2;
  s.LabelMap = {5, 6};  // classes of a method, no segments traced yet
  LabelByColour(s);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{5, 6}));
  s.SegmentCount = 2;  // segments counted but no features computed
  LabelByColour(s);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{5, 6}));
}

TEST(LabelByColour, MeansOutsideTheColourRangeStayInsideTheHistogram) {
  const std::vector<SegmentSample> segments = {{1, -3, 300, 1000}, {1, 255, 255, 255}};
  Segmenter s = MakeSegmentation(segments);
  LabelByColour(s);
  EXPECT_EQ(SegmentGroups(s, segments), (std::vector<int>{0, 1}));
}

}  // namespace
