// The three mouse distances and the memory of the previous pick.
#include <gtest/gtest.h>

#include "analysis/mouse_distances.h"
#include "model/settings.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/pipeline.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"
#include "operations/session.h"

namespace {

// 40 x 20: two bright 10 x 10 squares on a dark ground, columns 5..14 and 20..29 (a 5-pixel
// gap), rows 5..14. Segmented: the ground and the two squares.
struct TwoSquares : TestImage {
  TwoSquares()
      : TestImage(40, 20, [](std::uint32_t x, std::uint32_t y) {
          const bool row = y >= 5 && y < 15;
          return std::uint8_t(row && ((x >= 5 && x < 15) || (x >= 20 && x < 30)) ? 200 : 20);
        }) {
    Segment();
  }
  // The document is made current first, because SegmentCurrentDocument takes no argument and works
  // on that one. With two pictures alive, the one segmented last is current. Tests call this again
  // to replace an existing segmentation.
  void Segment() {
    CurrentDocument = &Doc;
    AppSettings().ThresholdFraction = 0.5f;
    BuildChannels(Doc.Seg, CurrentAnalysisOptions());
    SegmentCurrentDocument();
  }
};

class Measurement : public ::testing::Test {
 protected:
  // An Info-mode pick of pixel (x, y): the view sets the pixel and the segment under it.
  static MouseDistances Pick(Segmenter& s, std::uint32_t x, std::uint32_t y) {
    // Pixels are numbered row by row: (25, 10) in a picture 40 wide is 10 * 40 + 25 = 425. Pixel
    // and segment must both be set before MeasureDistances, which compares them with the pick it
    // remembers.
    s.PickedPixel = y * s.Width + x;
    s.CurrentSegment = LabelAt(s, s.PickedPixel);
    MeasureDistances(s);
    return LastMouseDistances();
  }
  static void ExpectZero(const MouseDistances& d) {
    EXPECT_EQ(d.Point2Point, 0);
    EXPECT_EQ(d.Seg2SegC, 0);
    EXPECT_EQ(d.Seg2SegMax, 0);
  }

  RecordingShell shell;
};

TEST_F(Measurement, TheFirstPickMeasuresNothing) {
  TwoSquares img;
  ASSERT_EQ(img.Doc.Seg.SegmentCount, 3u);
  ExpectZero(Pick(img.Doc.Seg, 25, 10));
}

TEST_F(Measurement, PointToPointIsTheStraightDistanceBetweenPicks) {
  TwoSquares img;
  Segmenter& s = img.Doc.Seg;
  const struct {
    std::uint32_t X0, Y0, X1, Y1;
    double Distance;
  } cases[] = {{10, 10, 10, 10, 0}, {10, 10, 13, 14, 5}, {0, 0, 39, 0, 39}, {3, 19, 0, 15, 5}};
  for (const auto& c : cases) {
    // The result of this first pick is ignored, since it may be measured from the case before.
    Pick(s, c.X0, c.Y0);
    EXPECT_DOUBLE_EQ(Pick(s, c.X1, c.Y1).Point2Point, c.Distance) << c.X0 << "," << c.Y0 << " to " << c.X1 << "," << c.Y1;
  }
}

TEST_F(Measurement, TheSameSegmentTwiceGivesNoSegmentDistance) {
  TwoSquares img;
  Pick(img.Doc.Seg, 6, 6);
  const MouseDistances d = Pick(img.Doc.Seg, 13, 13);
  EXPECT_GT(d.Point2Point, 0);
  EXPECT_EQ(d.Seg2SegC, 0);
  EXPECT_EQ(d.Seg2SegMax, 0);
}

// The centroids lie at columns 9.5 and 24.5, which are 15 apart in the same row. Columns 5 to 29
// make 25 pixels across, both ends counted. The picked pixels themselves play no part in either
// figure.
TEST_F(Measurement, TwoSquaresWithAGapAreFifteenApartAndTwentyFiveAcross) {
  TwoSquares img;
  Segmenter& s = img.Doc.Seg;
  Pick(s, 7, 8);
  MouseDistances d = Pick(s, 27, 12);
  EXPECT_DOUBLE_EQ(d.Seg2SegC, 15);
  EXPECT_DOUBLE_EQ(d.Seg2SegMax, 25);
  // Back again: the same distances, measured from the right square's centroid.
  d = Pick(s, 10, 10);
  EXPECT_DOUBLE_EQ(d.Seg2SegC, 15);
  EXPECT_DOUBLE_EQ(d.Seg2SegMax, 25);
}

TEST_F(Measurement, APickOffTheImageMeasuresZeroAndSoDoesTheNextOne) {
  TwoSquares img;
  Segmenter& s = img.Doc.Seg;
  Pick(s, 7, 7);
  // PixelCount is the first index outside the picture and stands for both no pixel and no segment.
  s.PickedPixel = s.PixelCount;
  s.CurrentSegment = s.PixelCount;
  MeasureDistances(s);
  ExpectZero(LastMouseDistances());
  const MouseDistances d = Pick(s, 27, 7);
  EXPECT_EQ(d.Point2Point, 0) << "the previous pick was no pixel";
  EXPECT_EQ(d.Seg2SegC, 0) << "the previous pick was no segment";
}

TEST_F(Measurement, APickInAnotherDocumentStartsANewMeasurement) {
  TwoSquares first, second;
  Pick(first.Doc.Seg, 7, 7);
  // Both pictures have the same size and labels, so the old pick would be valid here too; only
  // remembering its document tells them apart.
  ExpectZero(Pick(second.Doc.Seg, 27, 12));
  // Within the second document the memory now measures.
  EXPECT_DOUBLE_EQ(Pick(second.Doc.Seg, 7, 12).Point2Point, 20);
}

TEST_F(Measurement, APickAfterASegmentationStartsANewMeasurement) {
  TwoSquares img;
  Segmenter& s = img.Doc.Seg;
  Pick(s, 7, 7);
  img.Segment();
  // The new labels equal the old ones, yet the earlier pick is forgotten, and the distance between
  // pixels is 0 as well.
  ExpectZero(Pick(s, 27, 7));
  EXPECT_DOUBLE_EQ(Pick(s, 27, 10).Point2Point, 3);
}

TEST(SegmentDistance, NumbersThatAreNoSegmentsGiveZero) {
  Segmenter s;
  s.Width = s.Height = 4;
  s.PixelCount = 16;
  const SegmentPairDistance d = SegmentDistance(s, 0, 1);
  EXPECT_EQ(d.Centres, 0);
  EXPECT_EQ(d.Extent, 0);
  // In a 4 x 4 picture 16 is the first index past the end, tried here on either side.
  EXPECT_EQ(PixelDistance(s, 0, 16), 0);
  EXPECT_EQ(PixelDistance(s, 16, 0), 0);
}

}  // namespace
