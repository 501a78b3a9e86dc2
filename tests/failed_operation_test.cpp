// Memory running out in the middle of a segmentation or a join: the document is left with its
// image and no segments, never with part of a segmentation, and the next segmentation works
// as on a fresh image.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "analysis/connect.h"
#include "model/settings.h"
#include "operations/connect_commands.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Bright squares of two sizes on a dark ground, and rings around some: segments, holes and
// neighbours at threshold 0.5.
std::uint8_t Squares(std::uint32_t x, std::uint32_t y) {
  // The first two rows and columns of each 12-pixel cell are ground, which leaves a 10 x 10 square
  // in the rest.
  if (x % 12 < 2 || y % 12 < 2) return 20;
  // Cell (0, 0) is solid 230. In cell (1, 0) the offsets 5 to 11 both ways are 120, and the
  // remaining 200 is a band 3 pixels wide along the left and top.
  return (x / 12 + y / 12) % 3 == 0 ? 230 : (x % 12 > 4 && y % 12 > 4 ? 120 : 200);
}

// Fails the analysis with std::bad_alloc at its step number `at` (0 never), as an allocation
// there would.
struct FailingStep {
  RecordingShell Shell;
  int Steps = 0, At = 0;
  // The member Shell hides the function of that name, hence the leading colons. The hook holds
  // this object's address, so a copy of the object would not do the counting.
  FailingStep() {
    ::Shell().AnalysisProgress = [this](AnalysisPhase phase) {
      // Only Step reports are counted. Steps is raised before the comparison, so the first is
      // number 1 and an At of 0 matches none.
      if (phase == AnalysisPhase::Step && ++Steps == At) throw std::bad_alloc();
    };
  }
};

void ExpectImageWithoutSegments(const TestImage& image, const std::vector<std::uint8_t>& packed) {
  const Segmenter& s = image.Doc.Seg;
  EXPECT_EQ(s.SegmentCount, 0u);
  EXPECT_EQ(s.InnerContourCount, 0u);
  EXPECT_EQ(s.SelectedCount, 0u);
  EXPECT_FALSE(s.LabelsPending);
  for (const bool empty : {s.LabelMap.empty(), s.Features.empty(), s.Selected.empty(), s.SegmentPixels.empty(),
                           s.SegmentPixelStart.empty(), s.OuterContourVertices.empty(), s.OuterContourStart.empty(),
                           s.InnerContourStart.empty(), s.NeighbourStart.empty(), s.ParentSegment.empty(),
                           s.SegmentValue.empty(), s.CrackGrid.empty(), s.DecisionPlane.empty()})
    EXPECT_TRUE(empty) << "an array of the given-up segmentation is left";
  EXPECT_EQ(s.PackedImage, packed) << "the image itself changed";
  // Packed rows follow each other without padding, 144 bytes each at width 48, while display rows
  // lie RowStride apart. So the rows are compared one by one and any padding is left out.
  const std::size_t rowBytes = 3 * std::size_t(s.Width);
  bool shown = true;
  for (std::uint32_t y = 0; y < s.Height; ++y)
    shown = shown && std::equal(packed.begin() + std::ptrdiff_t(rowBytes * y),
                                packed.begin() + std::ptrdiff_t(rowBytes * (y + 1)),
                                s.DisplayBuffer + std::size_t(s.RowStride) * y);
  EXPECT_TRUE(shown) << "the display does not show the image";
  EXPECT_EQ(s.FeatureUnitFactors.size(), std::size_t(FeatureCount)) << "the unit went with the segments";
}

TEST(FailedOperation, AFailureAtAnyStepLeavesTheImageWithoutSegments) {
  const struct {
    const char* Name;
    void (*Run)(CTilvaxDoc&);
  } operations[] = {
      {"a segmentation", [](CTilvaxDoc& doc) { RunSegmentation(doc, CurrentAnalysisOptions()); }},
      {"an analysis for outputs",
       [](CTilvaxDoc& doc) { RunSegmentation(doc, CurrentAnalysisOptions(), AnalysisPurpose::OutputsOnly); }},
      {"Watershed", [](CTilvaxDoc& doc) {
         AnalysisOptions options = CurrentAnalysisOptions();
         options.SegmentMethod = MethodWatershed;
         RunSegmentation(doc, options);
       }},
      {"Connect Holes to Parent", [](CTilvaxDoc& doc) { Connect(doc.Seg, ConnectModeKind::HolesToParent); }},
      {"Connect Full", [](CTilvaxDoc& doc) { Connect(doc.Seg, ConnectModeKind::Full); }},
      {"a Merge stroke", [](CTilvaxDoc& doc) { MergeSegments(doc.Seg, {0, 1, 2}, true); }},
  };
  for (const auto& operation : operations) {
    // Each round fails one step later; the loop ends at the first number the operation does not
    // reach.
    for (int at = 1;; ++at) {
      SCOPED_TRACE(std::string(operation.Name) + " failing at step " + std::to_string(at));
      AppSettings().ThresholdFraction = 0.5f;
      TestImage image(48, 36, Squares);
      RunSegmentation(image.Doc, CurrentAnalysisOptions());
      // The Merge stroke names segments 0, 1 and 2, so these must exist, with at least one more
      // beside them.
      ASSERT_GT(image.Doc.Seg.SegmentCount, 3u);
      // A copy, taken before the failure, to hold the later image against.
      const std::vector<std::uint8_t> packed = image.Doc.Seg.PackedImage;
      // Made after the first segmentation, so step 1 is the operation's own first step.
      FailingStep failing;
      failing.At = at;
      bool failed = false;
      // Any other exception leaves the test body and fails the test.
      try {
        operation.Run(image.Doc);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      if (!failed) break;  // past its last step
      ExpectImageWithoutSegments(image, packed);
      // The hook stays in place for both segmentations below, but no longer throws.
      failing.At = 0;
      RunSegmentation(image.Doc, CurrentAnalysisOptions());
      TestImage fresh(48, 36, Squares);
      RunSegmentation(fresh.Doc, CurrentAnalysisOptions());
      EXPECT_EQ(image.Doc.Seg.SegmentCount, fresh.Doc.Seg.SegmentCount);
      EXPECT_EQ(image.Doc.Seg.LabelMap, fresh.Doc.Seg.LabelMap) << "the next segmentation differs from a fresh one";
    }
  }
}

}  // namespace
