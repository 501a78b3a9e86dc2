// Rotate, crop, perspective and Reload on small documents: what each transform reads and
// writes, the refusals, and how every transform leaves the document.
#include <cmath>
#include <limits>

#include "document/bmp_reader.h"
#include "document/restore_untransformed.h"
#include "operations/document_commands.h"
#include "operations/mouse_modes.h"
#include "operations/session.h"
#include "operations/transform_commands.h"
#include "tests/transform_fixture.h"

namespace {

constexpr double Degree = 3.14159265358979323846 / 180;

TEST_F(TransformTest, RotatingByZeroGivesTheUntransformedImage) {
  auto doc = MakeDocument(21, 14, DistinctColour);
  const std::vector<std::uint8_t> original = doc->Seg.PackedImage;
  RotateImage(doc->Seg, 0);
  EXPECT_EQ(doc->Seg.PackedImage, original);
  EXPECT_EQ(doc->Seg.UntransformedImage, original);
  EXPECT_TRUE(DisplayShowsImage(doc->Seg));
}

TEST_F(TransformTest, RotationReadsTheUntransformedImageSoTheLastAngleAloneCounts) {
  auto twice = MakeDocument(33, 20, DistinctColour), once = MakeDocument(33, 20, DistinctColour);
  RotateImage(twice->Seg, 30 * Degree);
  // Were this turn to read the first one's result, the image would stand at 90 degrees, not 60.
  RotateImage(twice->Seg, 60 * Degree);
  RotateImage(once->Seg, 60 * Degree);
  EXPECT_EQ(twice->Seg.PackedImage, once->Seg.PackedImage);
  EXPECT_NE(twice->Seg.PackedImage, twice->Seg.UntransformedImage);
}

TEST_F(TransformTest, APositionLeftOfTheImageComesInFromTheRightEdge) {
  // At 45 degrees output pixel (0, 0) of a 20 x 20 image reads column trunc(10 - 14.14) = -4,
  // which wraps to 16, and row 10.
  auto doc = MakeDocument(20, 20, DistinctColour);
  RotateImage(doc->Seg, 45 * Degree);
  EXPECT_EQ(PixelAt(doc->Seg, 0, 0), DistinctColour(16, 10));
}

TEST_F(TransformTest, DragAngleIsZeroBelowTheCentreAndAQuarterTurnToItsRight) {
  // The centre of 100 x 80 is (50, 40) and y grows downwards, so (50, 90) lies straight below it,
  // (90, 40) to its right and (50, 0) above, half a turn away. A point past the edge, as y = 90 is
  // here, still gives an angle.
  EXPECT_DOUBLE_EQ(DragAngle(50, 90, 100, 80), 0);
  EXPECT_DOUBLE_EQ(DragAngle(90, 40, 100, 80), std::acos(-1.0) / 2);
  EXPECT_DOUBLE_EQ(DragAngle(50, 0, 100, 80), std::acos(-1.0));
}

TEST_F(TransformTest, RotateModeTurnsWithTheLeftButtonAndPansWithTheRight) {
  auto doc = MakeDocument(40, 30, DistinctColour);
  Segmenter& s = doc->Seg;
  AppSettings().MouseMode = MouseModeKind::Rotate;
  ViewState v;
  ResetViewState(v, s.Width, s.Height);
  ComputeLayout(v, s.Width, s.Height, 1000, 800);
  // Unsegmented images still turn: Rotate is one of the two modes that need no segments.
  ASSERT_EQ(s.SegmentCount, 0u);
  v.LeftHeld = v.LeftDown = true;
  // The pointer is at the middle of the right edge. The expected image uses DragAngle with the
  // same numbers, so this checks that the mouse reaches the rotation, not the angle formula
  // itself.
  HandleMouse(v, s, v.DisplayWidth, v.DisplayHeight / 2);
  auto expected = MakeDocument(40, 30, DistinctColour);
  RotateImage(expected->Seg, DragAngle(v.DisplayWidth, v.DisplayHeight / 2, v.DisplayWidth, v.DisplayHeight));
  EXPECT_EQ(s.PackedImage, expected->Seg.PackedImage);

  v.LeftHeld = v.LeftDown = false;
  v.RightHeld = true;
  v.Magnification = 5;
  v.DisplayScale = 3;
  HandleMouse(v, s, 7, 4);
  EXPECT_EQ(v.ZoomCentreX, 14);
  // Twice the pointer position, like x above, but counted from the opposite edge: 30 - 8 = 22.
  EXPECT_EQ(v.ZoomCentreY, 30 - 8);
  EXPECT_EQ(s.PackedImage, expected->Seg.PackedImage) << "panning does not turn";
}

TEST_F(TransformTest, TwoCropsNestAndReloadGivesTheOriginalImageWithItsSize) {
  auto doc = MakeDocument(30, 22, DistinctColour);
  const std::vector<std::uint8_t> original = doc->Seg.PackedImage;
  const std::size_t originalBlock = doc->BitmapBlock.size();
  Segmenter& s = doc->Seg;
  ASSERT_TRUE(CropImage(s, {2, 3, 17, 10}));
  // This rectangle is in the coordinates of the first crop's result, so its corner lies at (2 + 1,
  // 3 + 4) = (3, 7) of the original and its last pixel (4, 2) at (7, 9).
  ASSERT_TRUE(CropImage(s, {1, 4, 5, 3}));
  EXPECT_EQ(s.Width, 5u);
  EXPECT_EQ(s.Height, 3u);
  EXPECT_EQ(s.RowPadding, 1);
  EXPECT_EQ(s.RowStride, 16);
  EXPECT_EQ(PixelAt(s, 0, 0), DistinctColour(3, 7));
  EXPECT_EQ(PixelAt(s, 4, 2), DistinctColour(7, 9));
  const BitmapInfo header = *ReadBitmapInfo(doc->BitmapBlock);
  EXPECT_EQ(header.Width, 5);
  EXPECT_EQ(header.Height, 3);
  EXPECT_TRUE(DisplayShowsImage(s));
  // Still the original's width after two crops: the second must not save the first crop's result
  // over it, or Reload could not go back to 30 x 22.
  EXPECT_EQ(s.UntransformedWidth, 30u);

  // Reload writes the larger image into a bitmap given room for it first.
  ASSERT_TRUE(ReloadDocument(*doc));
  EXPECT_EQ(s.Width, 30u);
  EXPECT_EQ(s.Height, 22u);
  EXPECT_EQ(s.PackedImage, original);
  EXPECT_EQ(doc->BitmapBlock.size(), originalBlock);
  EXPECT_EQ(ReadBitmapInfo(doc->BitmapBlock)->Width, 30);
  EXPECT_TRUE(s.UntransformedImage.empty());
}

TEST_F(TransformTest, ACropOfTheWholeImageOrPastItsEdgeDoesNothing) {
  auto doc = MakeDocument(12, 9, DistinctColour);
  // In turn: the whole image, a start left of it, 8 + 5 = 13 past width 12, 5 + 5 = 10 past height
  // 9, and an empty width.
  const ImageRect rects[] = {{0, 0, 12, 9}, {-1, 0, 5, 5}, {8, 0, 5, 5}, {0, 5, 5, 5}, {2, 2, 0, 3}};
  for (const ImageRect& r : rects) {
    EXPECT_FALSE(CropImage(doc->Seg, r)) << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
    EXPECT_EQ(doc->Seg.Width, 12u);
    // A refused crop must not save a copy of the image either.
    EXPECT_TRUE(doc->Seg.UntransformedImage.empty());
  }
}

TEST_F(TransformTest, RotationAfterACropIsRefusedOnceAndWorksAgainAfterReload) {
  auto doc = MakeDocument(24, 16, DistinctColour);
  Segmenter& s = doc->Seg;
  ViewState view;
  ResetViewState(view, s.Width, s.Height);
  ASSERT_TRUE(CropInView(view, s, {4, 2, 10, 8}));
  EXPECT_TRUE(view.Cropped);
  const std::vector<std::uint8_t> cropped = s.PackedImage;
  // The button is recorded in the view and in the session, and the refusal has to release both, so
  // that a drag ends with one message rather than asking again.
  view.LeftHeld = Session().ViewLeftButtonHeld = true;
  EXPECT_FALSE(RotateInView(view, s, 20 * Degree));
  EXPECT_FALSE(view.LeftHeld);
  EXPECT_FALSE(Session().ViewLeftButtonHeld);
  EXPECT_EQ(s.PackedImage, cropped);
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Text, "You cant rotate after cropping");
  EXPECT_EQ(Recorder.Messages[0].Caption, "Unsupported !");

  ASSERT_TRUE(ReloadDocument(*doc));
  // Reload is given the document but not this view, whose Cropped mark is cleared by the reset
  // here.
  ResetViewState(view, s.Width, s.Height);
  EXPECT_FALSE(view.Cropped);
  auto fresh = MakeDocument(24, 16, DistinctColour);
  EXPECT_TRUE(RotateInView(view, s, 20 * Degree));
  RotateImage(fresh->Seg, 20 * Degree);
  EXPECT_EQ(s.PackedImage, fresh->Seg.PackedImage);
  EXPECT_EQ(Recorder.Messages.size(), 1u);
}

TEST_F(TransformTest, WarpWithTheHorizonAboveKeepsTheCentreRowAndBlacksOutTheTop) {
  const std::uint32_t w = 40, h = 30;
  auto doc = MakeDocument(w, h, DistinctColour);
  Segmenter& s = doc->Seg;
  ASSERT_TRUE(WarpPerspective(s, {0, double(h), 1}));
  for (std::uint32_t x = 0; x < w; ++x) EXPECT_EQ(PixelAt(s, x, h / 2), DistinctColour(x, h / 2)) << x;
  // Row h - 1 is the top of the picture as viewed, since row 0 is the bottom one.
  for (std::uint32_t x = 0; x < w; ++x) EXPECT_EQ(PixelAt(s, x, h - 1), (Bgr{0, 0, 0})) << x;
  // Below the centre the picture is stretched from nearer the centre: sourced, not black.
  EXPECT_NE(PixelAt(s, w / 2, 0), (Bgr{0, 0, 0}));
  EXPECT_NE(PixelAt(s, w / 2, 0), DistinctColour(w / 2, 0));
}

TEST_F(TransformTest, WarpThenUnwarpGivesTheUnwarpOfTheUntransformedImage) {
  auto both = MakeDocument(36, 28, DistinctColour), unwarped = MakeDocument(36, 28, DistinctColour);
  const Perspective p{12, 50, 1.3};
  ASSERT_TRUE(WarpPerspective(both->Seg, p));
  // Unwarping also reads the untransformed image, so the two calls are no round trip: the earlier
  // warp leaves no trace in the result.
  ASSERT_TRUE(UnwarpPerspective(both->Seg, p));
  ASSERT_TRUE(UnwarpPerspective(unwarped->Seg, p));
  EXPECT_EQ(both->Seg.PackedImage, unwarped->Seg.PackedImage);
}

TEST_F(TransformTest, EveryTransformLeavesNoSegmentsAndPixelUnits) {
  const struct {
    const char* Name;
    std::function<bool(Segmenter&)> Apply;
  } transforms[] = {
      {"rotate", [](Segmenter& s) { RotateImage(s, 10 * Degree); return true; }},
      {"crop", [](Segmenter& s) { return CropImage(s, {3, 3, 20, 10}); }},
      {"warp", [](Segmenter& s) { return WarpPerspective(s, {5, 40, 1.1}); }},
      {"unwarp", [](Segmenter& s) { return UnwarpPerspective(s, {5, 40, 1.1}); }},
  };
  for (const auto& t : transforms) {
    auto doc = MakeDocument(32, 24, [](std::uint32_t x, std::uint32_t y) {
      // Squares of 8 pixels, 4 across and 3 down, alternating between 20 and 220, give the
      // threshold something to separate into several segments.
      const auto v = std::uint8_t((x / 8 + y / 8) % 2 ? 220 : 20);
      return Bgr{v, v, v};
    });
    SegmentByThreshold(*doc, 0.5f);
    Segmenter& s = doc->Seg;
    ASSERT_GT(s.SegmentCount, 1u);
    // A unit other than 1, with factors rebuilt to match, so that the checks for 1 below show a
    // reset and not the starting values.
    s.UnitLength = 2.5f;
    RebuildUnitFactors(s);
    const int openings = Recorder.ToolPanelOpenings;
    ASSERT_TRUE(t.Apply(s)) << t.Name;
    EXPECT_EQ(s.SegmentCount, 0u) << t.Name;
    EXPECT_EQ(s.UnitLength, 1.0f) << t.Name;
    for (const float factor : s.FeatureUnitFactors) EXPECT_EQ(factor, 1.0f) << t.Name;
    EXPECT_TRUE(DisplayShowsImage(s)) << t.Name;
    // PixelCount is one past the last pixel index, so it cannot be mistaken for a pixel's own
    // number.
    EXPECT_EQ(LabelAt(s, 0), s.PixelCount) << t.Name;
    EXPECT_GT(Recorder.ToolPanelOpenings, openings) << t.Name;
  }
}

TEST_F(TransformTest, PerspectiveWithoutAHorizonOrAPositiveScaleIsRefused) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // NaN needs cases of its own: it fails every ordered comparison, so a test for values at or
  // below zero would let it through.
  const Perspective faults[] = {{0, 0, 1}, {0, 20, 0}, {0, 20, -2}, {0, 20, nan}, {inf, 20, 1}, {3, nan, 1}};
  for (const Perspective& p : faults) {
    for (const bool inverse : {false, true}) {
      // A new document per case, so one that was wrongly changed cannot affect the next.
      auto doc = MakeDocument(16, 12, DistinctColour);
      const std::vector<std::uint8_t> original = doc->Seg.PackedImage;
      Recorder.Messages.clear();
      EXPECT_FALSE(inverse ? UnwarpPerspective(doc->Seg, p) : WarpPerspective(doc->Seg, p))
          << p.X << " " << p.Y << " " << p.K;
      EXPECT_EQ(doc->Seg.PackedImage, original);
      EXPECT_TRUE(doc->Seg.UntransformedImage.empty());
      EXPECT_EQ(Recorder.Messages.size(), 1u);
    }
  }
}

TEST_F(TransformTest, PointsOnOrBeyondTheHorizonAreBlack) {
  // The horizon 6 rows above the centre lies inside the image: Warp blacks out the rows from
  // it upwards, Unwarp with the horizon 6 rows away those 6 rows below the centre and lower.
  const std::uint32_t w = 20, h = 30, cy = h / 2;
  const struct {
    bool Inverse;
    double Y;
    std::uint32_t FirstBlack, EndBlack;
  } cases[] = {{false, 6, cy + 6, h}, {true, 6, 0, cy - 6 + 1}};
  // With h = 30 the centre row is 15, so Warp must blacken rows 21 to 29 and Unwarp rows 0 to 9.
  // EndBlack is exclusive, hence the + 1 that takes in row 9, itself 6 rows from the centre.
  for (const auto& c : cases) {
    // One colour other than black everywhere, so a black pixel can come only from the transform
    // and the centre check does not depend on which pixel was read.
    auto doc = MakeDocument(w, h, [](std::uint32_t, std::uint32_t) { return Bgr{90, 120, 150}; });
    const Perspective p{0, c.Y, 1};
    ASSERT_TRUE(c.Inverse ? UnwarpPerspective(doc->Seg, p) : WarpPerspective(doc->Seg, p));
    for (std::uint32_t y = c.FirstBlack; y < c.EndBlack; ++y)
      for (std::uint32_t x = 0; x < w; ++x) ASSERT_EQ(PixelAt(doc->Seg, x, y), (Bgr{0, 0, 0})) << x << "," << y;
    EXPECT_EQ(PixelAt(doc->Seg, w / 2, cy), (Bgr{90, 120, 150}));
  }
}

TEST_F(TransformTest, PerspectiveAfterACropIsRefusedAndReloadStillRestoresTheOriginal) {
  auto doc = MakeDocument(26, 18, DistinctColour);
  const std::vector<std::uint8_t> original = doc->Seg.PackedImage;
  Segmenter& s = doc->Seg;
  ASSERT_TRUE(CropImage(s, {3, 2, 12, 9}));
  const std::vector<std::uint8_t> cropped = s.PackedImage;
  // Both directions run on the same cropped document, so a refusal that altered it would show in
  // the comparison with the cropped pixels.
  for (const bool inverse : {false, true}) {
    Recorder.Messages.clear();
    EXPECT_FALSE(inverse ? UnwarpPerspective(s, {0, 20, 1}) : WarpPerspective(s, {0, 20, 1}));
    EXPECT_EQ(s.PackedImage, cropped);
    ASSERT_EQ(Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorder.Messages[0].Text, "You cant change the perspective after cropping");
  }
  ASSERT_TRUE(ReloadDocument(*doc));
  EXPECT_EQ(s.PackedImage, original);
}

TEST_F(TransformTest, ReloadWithoutATransformOrAnImageRestoresNothing) {
  auto doc = MakeDocument(10, 8, DistinctColour);
  const std::vector<std::uint8_t> original = doc->Seg.PackedImage;
  // Nothing has been transformed, so there is no copy to restore, yet Reload below still succeeds
  // because the document has an image.
  EXPECT_FALSE(RestoreUntransformed(*doc));
  EXPECT_TRUE(ReloadDocument(*doc));
  EXPECT_EQ(doc->Seg.PackedImage, original);
  CTilvaxDoc empty;
  EXPECT_FALSE(ReloadDocument(empty));
  EXPECT_EQ(empty.Seg.Width, 0u);
}

}  // namespace
