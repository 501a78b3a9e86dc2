// One Group and Two groups with colour groups picked: the decision values follow the groups.
#include <gtest/gtest.h>
#include <vector>

#include "model/segmenter.h"
#include "model/settings.h"
#include "segment/channels.h"

namespace {

// A one-row image of the given blue, green, red pixels, set up as a fresh image is.
Segmenter RowOf(const std::vector<std::array<std::uint8_t, 3>>& pixels) {
  Segmenter s;
  s.Width = std::uint32_t(pixels.size());
  s.Height = 1;
  ResetForNewImage(s);
  std::vector<std::uint8_t> bytes;
  for (const auto& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
  s.PackedImage = std::move(bytes);
  return s;
}

AnalysisOptions ThresholdWith(int type, std::vector<std::array<float, 3>> groups) {
  AnalysisOptions o;
  o.SegmentMethod = MethodThreshold;
  o.ThresholdType = type;
  o.ColourGroupMeans = std::move(groups);
  return o;
}

TEST(GroupThresholdTypes, OneGroupThresholdsTheDistanceToTheFirstGroupFromZero) {
  // Distances 0, 4, 5 and 100 from the group's colour (10, 20, 30).
  Segmenter s = RowOf({{10, 20, 30}, {10, 20, 34}, {10, 23, 34}, {110, 20, 30}});
  AnalysisOptions o = ThresholdWith(ThresholdOneGroup, {{10, 20, 30}, {200, 200, 200}});
  BuildChannels(s, o);
  ASSERT_EQ(s.DecisionPlane.size(), 4u);
  const float expected[] = {0, 4, 5, 100};
  for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(s.DecisionPlane[std::size_t(p)], expected[p]) << "pixel " << p;
  EXPECT_EQ(s.DecisionMin, 0.0f) << "the range starts at the group itself";
  EXPECT_FLOAT_EQ(s.DecisionMax, 100.0f);

  // Grey measures the distance of the intensities only.
  o.DistanceMeasure = DistanceGray;
  BuildChannels(s, o);
  EXPECT_NEAR(s.DecisionPlane[1], 4.0 / 3.0, 1e-5);  // the grey plane holds float thirds
  EXPECT_NEAR(s.DecisionPlane[3], 100.0 / 3.0, 1e-4);
}

TEST(GroupThresholdTypes, TwoGroupsProjectOnTheDifferenceOfTheFirstTwoGroups) {
  // Groups differing in red only: blue and green no longer count.
  Segmenter s = RowOf({{200, 200, 0}, {0, 0, 90}, {255, 255, 150}});
  AnalysisOptions o = ThresholdWith(ThresholdTwoGroups, {{0, 0, 0}, {0, 0, 255}});
  o.GroupColourDifference = {0, 0, 1};
  BuildChannels(s, o);
  EXPECT_FLOAT_EQ(s.ProjectionWeights[2], 1.0f);
  ASSERT_EQ(s.DecisionPlane.size(), 3u);
  EXPECT_FLOAT_EQ(s.DecisionPlane[0], 0.0f);
  EXPECT_FLOAT_EQ(s.DecisionPlane[1], 30.0f);
  EXPECT_FLOAT_EQ(s.DecisionPlane[2], 50.0f);
}

TEST(GroupThresholdTypes, WithoutEnoughGroupsTheTypesKeepTheirPlainPlanes) {
  Segmenter s = RowOf({{30, 60, 90}, {90, 60, 30}});
  // Two groups needs two groups; with one the projection stays on the grey axis.
  BuildChannels(s, ThresholdWith(ThresholdTwoGroups, {{0, 0, 0}}));
  EXPECT_FLOAT_EQ(s.DecisionPlane[0], s.DecisionPlane[1]);
  // One Group without a group thresholds the colour planes' first plane as before.
  BuildChannels(s, ThresholdWith(ThresholdOneGroup, {}));
  EXPECT_FLOAT_EQ(s.DecisionPlane[0], 30.0f);
  EXPECT_FLOAT_EQ(s.DecisionPlane[1], 90.0f);
}

}  // namespace
