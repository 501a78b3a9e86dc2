#include <gtest/gtest.h>

#include "analysis/segments_along_line.h"
#include "display/view_layout.h"
#include "tests/image_kit.h"

namespace {

struct ZoomCase {
  std::uint32_t Width, Height;
  int Screen[2];
  int Level;
  double Magnification;
  int DrawnWidth, DrawnHeight;
};

TEST(ViewLayout, StartLevelAndDrawnSizeFollowTheImageAndTheScreen) {
  const ZoomCase cases[] = {
      {300, 200, {1920, 1080}, 1, 2.0, 600, 400},   // 1200/300 = 4, 1000/200 = 5: 4 - 3 = 1
      {600, 500, {1920, 1080}, -1, 0.5, 300, 250},  // min(2, 2) - 3 = -1: half size
      {300, 200, {400, 300}, 1, 2.0, 300, 200},      // the screen fits it once: shown 1:1
      {100, 100, {1920, 1080}, 7, 8.0, 800, 800},
  };
  for (const ZoomCase& c : cases) {
    ViewState v;
    ResetViewState(v, c.Width, c.Height);
    ComputeLayout(v, c.Width, c.Height, c.Screen[0], c.Screen[1]);
    EXPECT_EQ(v.ZoomLevel, c.Level) << c.Width << "x" << c.Height;
    EXPECT_DOUBLE_EQ(v.Magnification, c.Magnification) << c.Width << "x" << c.Height;
    EXPECT_EQ(v.DisplayWidth, c.DrawnWidth) << c.Width << "x" << c.Height;
    EXPECT_EQ(v.DisplayHeight, c.DrawnHeight) << c.Width << "x" << c.Height;
  }
}

TEST(ViewLayout, LevelsBelowAHundredPixelsWideAreRaisedAgain) {
  ViewState v;
  ResetViewState(v, 600, 500);
  for (int click = 0; click < 6; ++click) {
    --v.ZoomLevel;
    ComputeLayout(v, 600, 500, 1920, 1080);
    EXPECT_GE(v.DisplayWidth, 100) << "after " << click + 1 << " zoom-out clicks";
  }
  EXPECT_EQ(v.ZoomLevel, -5);  // 600/6 = 100 is the last level allowed
  EXPECT_EQ(v.DisplayWidth, 100);
}

TEST(ViewLayout, ScreenCapShowsACentredPartPushedInsideTheImage) {
  ViewState v;
  ResetViewState(v, 300, 200);
  v.ZoomLevel = 3;  // magnification 4, more than the screen fit of 2
  ComputeLayout(v, 300, 200, 1000, 700);  // fit = min(1000/340, 700/224) = 2
  EXPECT_DOUBLE_EQ(v.DisplayScale, 2.0);
  EXPECT_EQ(v.SourceRect.Width, 150);
  EXPECT_EQ(v.SourceRect.Height, 100);
  EXPECT_EQ(v.SourceRect.X, 75);  // centred on (150, 100)
  EXPECT_EQ(v.SourceRect.Y, 50);
  v.ZoomCentreX = 290, v.ZoomCentreY = 5;
  ComputeLayout(v, 300, 200, 1000, 700);
  EXPECT_EQ(v.SourceRect.X, 150);  // pushed back inside at the right
  EXPECT_EQ(v.SourceRect.Y, 0);    // and at the bottom
  // The screen point maps back through the magnification, not the drawn scale.
  const ImagePoint p = ImagePos(v, 300, 200, 40, v.DisplayHeight - 8);
  EXPECT_EQ(p.X, 150 + 10);
  EXPECT_EQ(p.Y, 2);
}

TEST(ViewLayout, AnImageLargerThanTheScreenIsScaledDownToFit) {
  ViewState v;
  ResetViewState(v, 1920, 1080);
  ComputeLayout(v, 1920, 1080, 1280, 800);
  EXPECT_GT(v.DisplayWidth, 0);
  EXPECT_LE(v.DisplayWidth + 40, 1280);
  EXPECT_LE(v.DisplayHeight + 24, 800);
}

TEST(ViewLayout, ImagePosCountsRowsFromTheBottomAndFlagsOutside) {
  ViewState v;
  ResetViewState(v, 300, 200);
  ComputeLayout(v, 300, 200, 1920, 1080);  // magnification 2, drawn 600x400
  const ImagePoint bottomLeft = ImagePos(v, 300, 200, 0, 399);
  EXPECT_TRUE(bottomLeft.Inside);
  EXPECT_EQ(bottomLeft.X, 0);
  EXPECT_EQ(bottomLeft.Y, 0);
  const ImagePoint topRight = ImagePos(v, 300, 200, 599, 2);
  EXPECT_EQ(topRight.X, 299);
  EXPECT_EQ(topRight.Y, 199);
  EXPECT_FALSE(ImagePos(v, 300, 200, -1, 100).Inside);
  EXPECT_FALSE(ImagePos(v, 300, 200, 600, 100).Inside);
}

TEST(ViewLayout, TinyImagesMagnifiedBeyondTheFitStillShowAPixel) {
  // 1x1 opens at magnification 998 and 5x5 at 198, far beyond the fit of the screen.
  const std::uint32_t sizes[] = {1, 2, 5};
  for (std::uint32_t n : sizes) {
    ViewState v;
    ResetViewState(v, n, n);
    ComputeLayout(v, n, n, 800, 600);
    EXPECT_GE(v.SourceRect.Width, 1) << n << "x" << n;
    EXPECT_GE(v.SourceRect.Height, 1) << n << "x" << n;
    EXPECT_LE(v.SourceRect.X + v.SourceRect.Width, int(n)) << n << "x" << n;
    EXPECT_LE(v.SourceRect.Y + v.SourceRect.Height, int(n)) << n << "x" << n;
    // Every drawn point lies over the pixel shown.
    const ImagePoint far = ImagePos(v, n, n, v.DisplayWidth - 1, 0);
    EXPECT_TRUE(far.Inside) << n << "x" << n;
  }
}

TEST(ViewLayout, ALevelCappedByTheScreenFitIsNotRaisedAndZoomsOut) {
  // 5x5 on 800x600: fit min(800/45, 600/29) = 17, so the drawing is 85 wide at any level
  // above 16 and raising the level cannot reach 100 pixels.
  ViewState v;
  ResetViewState(v, 5, 5);
  const int start = v.ZoomLevel;
  for (int draw = 0; draw < 3; ++draw) ComputeLayout(v, 5, 5, 800, 600);
  EXPECT_EQ(v.ZoomLevel, start) << "repeated draws leave the level alone";
  EXPECT_EQ(v.DisplayWidth, 85);
  --v.ZoomLevel;  // a zoom-out click
  ComputeLayout(v, 5, 5, 800, 600);
  EXPECT_EQ(v.ZoomLevel, start - 1);
  // Far enough out the magnification limits the drawing again, and the rule applies:
  // level 14 draws 75 pixels, so it is raised to 15 (magnification 16, 80 pixels).
  v.ZoomLevel = 14;
  ComputeLayout(v, 5, 5, 800, 600);
  EXPECT_EQ(v.ZoomLevel, 15);
  EXPECT_EQ(v.DisplayWidth, 80);
  EXPECT_EQ(v.SourceRect.Width, 5) << "the whole image is shown";
}

// A 5x2 image whose bottom row is segments 0 0 1 1 2 and top row 3 3 3 4 4, as tracing
// numbers the letters.
Segmenter StripeImage() { return Traced({"aabbc", "dddee"}); }

TEST(SegmentsAlongLine, ListsEachRunOfASegmentOnceInSamplingOrder) {
  const Segmenter s = StripeImage();
  using List = std::vector<std::uint32_t>;
  // (0,0)-(4,1) samples (0,0) (1,0) (2,0) (3,0) (4,1): y = trunc(x/4).
  EXPECT_EQ(SegmentsAlongLine(s, 0, 0, 4, 1), (List{0, 1, 4}));
  EXPECT_EQ(SegmentsAlongLine(s, 4, 1, 0, 0), (List{0, 1, 4})) << "the same samples from either end";
  EXPECT_EQ(SegmentsAlongLine(s, 2, 5, 2, 0), (List{1, 3})) << "steps along y; samples above the image skipped";
  EXPECT_EQ(SegmentsAlongLine(s, 0, 0, 1, 1), (List{0, 3})) << "a tie steps along y";
  EXPECT_TRUE(SegmentsAlongLine(s, 3, 1, 3, 1).empty());
  Segmenter unlabelled = StripeImage();
  unlabelled.LabelMap.clear();
  EXPECT_TRUE(SegmentsAlongLine(unlabelled, 0, 0, 4, 1).empty());
}

}  // namespace
