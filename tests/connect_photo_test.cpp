// Connect on real photographs: what every mode keeps, and what Holes to Parent and Selected
// promise, checked on thresholded photographs.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

#include "analysis/connect.h"
#include "analysis/features.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"
#include "tests/test_support.h"

namespace {

// Fraction becomes the ThresholdFraction setting before the photograph is segmented. File is also
// the base of the test name, so two entries with the same file would give two tests one name,
// which googletest rejects.
struct Photo { const char* File; float Fraction; };
constexpr Photo Photos[] = {{"astronaut.bmp", 0.3f}, {"coffee.bmp", 0.3f}, {"chelsea.bmp", 0.5f}};

// A photograph thresholded on its grey intensity through the full analysis.
template <typename Param>
class PhotoSegmentation : public ::testing::TestWithParam<Param> {
 protected:
  // A failing ASSERT leaves Load, not its caller; since SetUp makes the call, googletest then
  // skips the test body.
  void Load(const Photo& photo) {
    ASSERT_TRUE(OpenDocumentFile(Doc, TestDataPath(photo.File)));
    // SegmentCurrentDocument takes no argument, so the fraction has to be in the settings before
    // the call.
    AppSettings().ThresholdFraction = photo.Fraction;
    SegmentCurrentDocument();
    ASSERT_GT(S.SegmentCount, 10u);
  }

  double TotalArea() const {
    double sum = 0;
    for (std::uint32_t i = 0; i < S.SegmentCount; ++i) sum += double(S.Features[i][FeatureArea]);
    return sum;
  }

  RecordingShell Shell;
  CurrentDoc Doc;
  Segmenter& S = Doc.Seg;
};

class PhotoConnect : public PhotoSegmentation<std::tuple<Photo, int>> {
 protected:
  void SetUp() override { Load(std::get<0>(GetParam())); }
};

class PhotoConnectSelected : public PhotoSegmentation<Photo> {
 protected:
  void SetUp() override { Load(GetParam()); }
};

TEST_P(PhotoConnect, NoModeAddsSegmentsOrChangesTheTotalArea) {
  const auto mode = ConnectModeKind(std::get<1>(GetParam()));
  const std::uint32_t before = S.SegmentCount;
  Connect(S, mode);
  EXPECT_LE(S.SegmentCount, before);
  ASSERT_EQ(S.Features.size(), S.SegmentCount);
  // Areas are whole pixel counts, which a double adds without rounding, so the sums can be
  // compared exactly.
  EXPECT_EQ(TotalArea(), double(S.PixelCount));
  // PixelCount stands for "no parent"; it cannot be a segment number, as those stay below the
  // number of pixels.
  if (mode == ConnectModeKind::HolesToParent) {
    for (std::uint32_t i = 0; i < S.SegmentCount; ++i) ASSERT_EQ(S.ParentSegment[i], S.PixelCount) << "segment " << i;
  }
  // The remaining modes may find nothing to join, so they are held just to not adding segments.
  if (mode == ConnectModeKind::Full || mode == ConnectModeKind::Partly || mode == ConnectModeKind::HolesToParent) {
    EXPECT_LT(S.SegmentCount, before) << "a photograph always has something to join";
  }
}

TEST_P(PhotoConnectSelected, SelectedTurnsTouchingSelectedSegmentsIntoOne) {
  // A segment and every segment its neighbour row lists: all touch it, so they are one group.
  std::uint32_t centre = 0;
  // The strict comparison keeps the first of several segments with equally long neighbour rows.
  for (std::uint32_t i = 0; i < S.SegmentCount; ++i)
    if (S.NeighbourStart[i + 1] - S.NeighbourStart[i] > S.NeighbourStart[centre + 1] - S.NeighbourStart[centre]) centre = i;
  std::set<std::uint32_t> group = {centre};
  for (std::uint32_t e = S.NeighbourStart[centre]; e < S.NeighbourStart[centre + 1]; ++e) group.insert(S.NeighbourList[e]);
  ASSERT_GE(group.size(), 3u);
  double groupArea = 0;
  S.Selected.assign(S.SegmentCount, 0);
  for (std::uint32_t i : group) {
    S.Selected[i] = 1;
    groupArea += double(S.Features[i][FeatureArea]);
  }
  // Connect may renumber the segments, so the joined one is found again through a pixel of the
  // centre, whose index does not change.
  const std::uint32_t before = S.SegmentCount, centrePixel = S.SegmentPixels[S.SegmentPixelStart[centre]];
  Connect(S, ConnectModeKind::Selected);
  // Joining a group of 5 among 40 segments leaves 40 - 5 + 1 = 36.
  EXPECT_EQ(S.SegmentCount, before - group.size() + 1);
  EXPECT_EQ(double(S.Features[S.LabelMap[centrePixel]][FeatureArea]), groupArea);
  EXPECT_EQ(TotalArea(), double(S.PixelCount));
}

// Turns astronaut.bmp with mode 2 into astronaut_mode2; the dot has to go because test names may
// hold only letters, digits and underscores.
std::string PhotoName(const ::testing::TestParamInfo<std::tuple<Photo, int>>& info) {
  std::string name = std::get<0>(info.param).File;
  return name.substr(0, name.find('.')) + "_mode" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Photographs, PhotoConnect,
                         ::testing::Combine(::testing::ValuesIn(Photos), ::testing::Range(0, ConnectModeCount)), PhotoName);
INSTANTIATE_TEST_SUITE_P(Photographs, PhotoConnectSelected, ::testing::ValuesIn(Photos),
                         [](const ::testing::TestParamInfo<Photo>& photo) {
                           const std::string name = photo.param.File;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
