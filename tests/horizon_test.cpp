// The horizon estimate from four outline corners, the Trans panel's values and Accept, and the
// round trip: a rectangle warped with known values gives them back, and unwarping with them
// makes its corners right angles again.
#include <cmath>

#include "analysis/number_text.h"
#include "codegen/code_generator.h"
#include "document/image_transforms.h"
#include "operations/code_panel.h"
#include "operations/document_commands.h"
#include "operations/edit_text.h"
#include "operations/session.h"
#include "operations/transform_commands.h"
#include "operations/trans_panel.h"
#include "operations/transform_commands.h"
#include "tests/transform_fixture.h"

namespace {

// Checks the perspective mapping from bare corner geometry up to the panel. The first tests give
// hand-placed corners to EstimateHorizon and text to the number parser. The panel tests reach the
// image through CurrentDocument and AppSettings() and read the outcome from the edits, the pixels
// and Recorder. The last two warp a drawn checkerboard, segment the result, reduce the outline of
// the segment at the image centre to four corners, and compare the estimate with the values that
// went into the warp.
constexpr std::uint32_t W = 200, H = 160;

// Corners given in centred coordinates, as outline positions of a W x H image.
std::array<ContourPoint, 4> Corners(std::initializer_list<std::array<std::int64_t, 2>> centred) {
  // The shift to outline positions is (W / 2, H / 2) = (100, 80), so centred (-20, -10) becomes
  // (80, 70). Callers pass exactly four pairs, in order around the outline, because neighbours in
  // the array are taken as sides.
  std::array<ContourPoint, 4> corners{};
  std::size_t k = 0;
  for (const auto& c : centred) corners[k++] = {c[0] + W / 2, c[1] + H / 2};
  return corners;
}

TEST(EstimateHorizon, OneParallelPairGivesTheHorizonThroughTheOtherPairsMeeting) {
  // A trapezoid with horizontal top and bottom: its slanted sides meet at (0, 30), the
  // horizon is the horizontal line there, and with D = 0 the scale is 1.
  const auto h = EstimateHorizon(W, H, Corners({{-20, -10}, {20, -10}, {10, 10}, {-10, 10}}));
  ASSERT_TRUE(h);
  EXPECT_NEAR(h->X, 0, 1e-9);
  EXPECT_NEAR(h->Y, 30, 1e-9);
  EXPECT_EQ(h->K, 1);
}

TEST(EstimateHorizon, AVerticalSideGivesAFiniteHorizon) {
  // Left side vertical, the others slanted: both vanishing points are finite or at infinity
  // upwards, never a division by zero.
  const auto h = EstimateHorizon(W, H, Corners({{-30, -20}, {30, -25}, {20, 25}, {-30, 20}}));
  ASSERT_TRUE(h);
  EXPECT_TRUE(std::isfinite(h->X) && std::isfinite(h->Y) && std::isfinite(h->K));
  EXPECT_GT(h->K, 0);
}

// In the first two shapes both pairs of opposite sides are parallel, so no side meets its partner.
// In the third the pairs meet at (-8/19, -22/19) and (-16, -44), both on y = 2.75x, a line through
// the centre. Coincident corners have sides without direction.
TEST(EstimateHorizon, NoFiniteHorizonOffTheCentreGivesNothing) {
  const struct {
    const char* Name;
    std::array<ContourPoint, 4> Corners;
  } cases[] = {
      {"a square seen straight on", Corners({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}})},
      {"a parallelogram", Corners({{-20, -10}, {20, -10}, {30, 10}, {-10, 10}})},
      {"the horizon through the centre", Corners({{-2, 12}, {1, -13}, {18, 18}, {-7, -8}})},
      {"all four corners in one place", Corners({{5, 5}, {5, 5}, {5, 5}, {5, 5}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(EstimateHorizon(W, H, c.Corners)) << c.Name;
}

// Parsing stops at the first character that cannot continue the number, so an exponent without
// digits is dropped and "2e" is 2. Text without a leading number, the words inf and nan, and a
// value too large for a double all give 0. The 23-digit text is cut after its twentieth digit.
TEST(TransEdit, AnEditsValueIsTheNumberAtTheStartOfItsFirstTwentyCharacters) {
  const struct {
    const char* Text;
    double Value;
  } cases[] = {{"12.5", 12.5},      {"12.5abc", 12.5},  {"  -3e2x", -300},   {"abc", 0}, {"", 0},
               {".5", 0.5},         {"2e", 2},          {"inf", 0},          {"nan", 0}, {"1e999", 0},
               {"12345678901234567890123", 12345678901234567890.0}, {"1.", 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.Text, TransEditLimit), c.Value) << c.Text;
}

TEST_F(TransformTest, TransPanelOpensAtTheImageHeightAndAcceptAppliesTheChosenMapping) {
  // Two documents with the same pixels: one goes through the panel, the other is mapped directly,
  // and the results must match byte for byte.
  auto doc = MakeDocument(30, 24, DistinctColour), expected = MakeDocument(30, 24, DistinctColour);
  CurrentDocument = doc.get();
  OpenTransPanel();
  EXPECT_EQ(TransPanelText(TransField::X), "0");
  EXPECT_EQ(TransPanelText(TransField::Y), "24");
  EXPECT_EQ(TransPanelText(TransField::K), "1");
  // Set behind the edit's back to show that the text is rounded to four significant digits; the
  // edit to 1.2 below replaces it before Accept.
  TransValues().K = 1.23456;
  EXPECT_EQ(TransPanelText(TransField::K), "1.235");
  TransPanelEdit(TransField::X, "4.5 right");
  TransPanelEdit(TransField::K, "1.2");
  TransPanelToggleInverse();
  EXPECT_TRUE(AppSettings().TransInverse);
  TransPanelAccept();
  // The 24 was never typed: it is the image height that the Y edit opened with.
  ASSERT_TRUE(UnwarpPerspective(expected->Seg, {4.5, 24, 1.2}));
  EXPECT_EQ(doc->Seg.PackedImage, expected->Seg.PackedImage);
  CloseTransPanel();
}

TEST_F(TransformTest, AcceptWithoutAHorizonSaysWhyAndWithoutADocumentDoesNothing) {
  auto doc = MakeDocument(16, 12, DistinctColour);
  const std::vector<std::uint8_t> original = doc->Seg.PackedImage;
  CurrentDocument = doc.get();
  OpenTransPanel();
  // X still holds the 0 it opened with, so this makes both zero and leaves no horizon to map with.
  TransPanelEdit(TransField::Y, "0");
  TransPanelAccept();
  EXPECT_EQ(doc->Seg.PackedImage, original);
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_NE(Recorder.Messages[0].Text.find("X = Y = 0"), std::string::npos);
  CurrentDocument = nullptr;
  // Usable values again, so that the absent document is the sole reason left for Accept to do
  // nothing, and to do it without a second message.
  TransPanelEdit(TransField::Y, "30");
  TransPanelAccept();
  EXPECT_EQ(doc->Seg.PackedImage, original);
  EXPECT_EQ(Recorder.Messages.size(), 1u);
  CloseTransPanel();
}

// The board drawn below covers columns 80 to 279 and rows 40 to 189, so the image centre (180,
// 120) lies on it and the tests can find its segment there.
constexpr std::uint32_t BoardW = 360, BoardH = 240;

TEST_F(TransformTest, CornersWithoutAFiniteHorizonLeaveTheEditsAsTheyWere) {
  auto doc = MakeDocument(W, H, DistinctColour);
  CurrentDocument = doc.get();
  OpenTransPanel();
  // Corners are ignored without inverse, so the checks after the first offer would then pass
  // without testing anything.
  AppSettings().TransInverse = true;
  TransPanelEdit(TransField::X, "12");
  OfferHorizon(0, Corners({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}));
  EXPECT_EQ(TransPanelText(TransField::X), "12");
  EXPECT_EQ(TransPanelText(TransField::Y), "160");
  EXPECT_EQ(TransPanelText(TransField::K), "1");
  // The trapezoid from the first test does change the edits, which proves that the square was
  // really considered and turned down.
  OfferHorizon(0, Corners({{-20, -10}, {20, -10}, {10, 10}, {-10, 10}}));
  EXPECT_EQ(TransPanelText(TransField::X), "0");
  EXPECT_EQ(TransPanelText(TransField::Y), "30");
  CloseTransPanel();
}

// A board of 10-pixel squares in two bright greys lying on a dimmed photograph: one segment
// above the threshold, with texture inside it and around it.
ColourOf BoardOnPhoto() {
  // Shared ownership, because the returned function reads the photograph's pixels after this
  // function has ended; its copy of the pointer keeps the document alive.
  auto photo = std::make_shared<ClosingDoc>();
  EXPECT_TRUE(OpenDocumentFile(*photo, TestDataPath("chelsea.bmp")));
  EXPECT_GE(photo->Seg.Width, BoardW);
  EXPECT_GE(photo->Seg.Height, BoardH);
  return [photo](std::uint32_t x, std::uint32_t y) {
    if (x >= 80 && x < 280 && y >= 40 && y < 190) {
      // The parity of the square's column plus row picks the grey: (80, 40) gives 8 + 4 = 12,
      // even, so 190, and (90, 40) gives 13, so 250.
      const auto v = std::uint8_t((x / 10 + y / 10) % 2 ? 250 : 190);
      return Bgr{v, v, v};
    }
    const Bgr c = PixelAt(photo->Seg, x, y);
    // A sixth of a channel is at most 42, well below the board's darker grey of 190.
    return Bgr{std::uint8_t(c.B / 6), std::uint8_t(c.G / 6), std::uint8_t(c.R / 6)};
  };
}

// The angle at each corner of a quadrilateral, in degrees.
std::array<double, 4> CornerAngles(const std::array<ContourPoint, 4>& c) {
  std::array<double, 4> angles{};
  for (std::size_t k = 0; k < 4; ++k) {
    const ContourPoint& p = c[k];
    // Adding 3 steps back one corner without going below zero: for k = 0 the previous corner is 3.
    const ContourPoint& a = c[(k + 3) % 4];
    const ContourPoint& b = c[(k + 1) % 4];
    const double ax = double(a.X - p.X), ay = double(a.R - p.R), bx = double(b.X - p.X), by = double(b.R - p.R);
    // The arc cosine of the dot product over both side lengths; acos(-1) is pi. The result lies
    // between 0 and 180 whichever way round the corners run. Both neighbours must differ from the
    // corner, or a length is zero.
    angles[k] = std::acos((ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by))) * 180 / std::acos(-1.0);
  }
  return angles;
}

// Copies a document's packed image into a new document: the warped picture as a photograph.
std::unique_ptr<ClosingDoc> Photograph(const Segmenter& s) {
  return MakeDocument(s.Width, s.Height, [&s](std::uint32_t x, std::uint32_t y) { return PixelAt(s, x, y); });
}

TEST_F(TransformTest, ARectangleWarpedWithKnownValuesGivesThemBackAndUnwarpsSquare) {
  const Perspective known{40, 260, 1.3};
  auto flat = MakeDocument(BoardW, BoardH, BoardOnPhoto());
  ASSERT_TRUE(WarpPerspective(flat->Seg, known));
  auto photo = Photograph(flat->Seg);
  SegmentByThreshold(*photo, 0.2f);
  const Segmenter& s = photo->Seg;
  // The centre pixel's index, 120 * 360 + 180 = 43380, counted row by row; it relies on the warp
  // keeping the image size.
  const std::uint32_t board = LabelAt(s, std::uint64_t(BoardH / 2) * BoardW + BoardW / 2);
  ASSERT_LT(board, s.SegmentCount);
  const auto corners = ReduceToFourCorners(s, board);
  ASSERT_TRUE(corners);
  // Without a visible distortion the right angles at the end would prove nothing.
  for (const double angle : CornerAngles(*corners)) EXPECT_GT(std::fabs(angle - 90), 5) << "the warp shows";
  const auto estimate = EstimateHorizon(s.Width, s.Height, *corners);
  ASSERT_TRUE(estimate);
  // The tolerance for X and Y is 5% of the horizon's distance, about 13 pixels; 5% of X alone
  // would be just 2.
  const double r = std::hypot(known.X, known.Y);
  EXPECT_NEAR(estimate->X, known.X, 0.05 * r);
  EXPECT_NEAR(estimate->Y, known.Y, 0.05 * r);
  EXPECT_NEAR(estimate->K, known.K, 0.05 * known.K);

  ASSERT_TRUE(UnwarpPerspective(photo->Seg, *estimate));
  // The labels describe the pixels before unwarping, so the image is segmented again; s refers to
  // the same Segmenter and sees the new labels.
  SegmentByThreshold(*photo, 0.2f);
  const std::uint32_t again = LabelAt(s, std::uint64_t(BoardH / 2) * BoardW + BoardW / 2);
  ASSERT_LT(again, s.SegmentCount);
  const auto square = ReduceToFourCorners(s, again);
  ASSERT_TRUE(square);
  for (const double angle : CornerAngles(*square)) EXPECT_NEAR(angle, 90, 3);
}

TEST_F(TransformTest, PolyPointsHandsFourCornersToTheOpenTransPanelOnlyWithInverse) {
  const Perspective known{-30, 250, 1.2};
  auto flat = MakeDocument(BoardW, BoardH, BoardOnPhoto());
  ASSERT_TRUE(WarpPerspective(flat->Seg, known));
  for (const bool inverse : {false, true}) {
    // Each pass starts from a fresh session, so the pass with inverse cannot inherit edits from
    // the one without.
    ResetSession();
    auto photo = Photograph(flat->Seg);
    SegmentByThreshold(*photo, 0.2f);
    Segmenter& s = photo->Seg;
    s.CurrentSegment = LabelAt(s, std::uint64_t(BoardH / 2) * BoardW + BoardW / 2);
    ASSERT_LT(s.CurrentSegment, s.SegmentCount);
    Recorder.OpenPanels = {PanelKind::Trans};
    OpenTransPanel();
    AppSettings().TransInverse = inverse;
    // Enough steps to bring the outline down to four corners, the point at which the panel is
    // offered them.
    for (std::uint32_t k = 0; k < MaxPolyReduction; ++k) CodePanelFewerPolyPoints();
    if (!inverse) {
      EXPECT_EQ(TransPanelText(TransField::Y), SignificantText(BoardH, TransDigits));
      continue;
    }
    // The values are what the edits show: the estimate at four significant digits.
    const Perspective& p = TransValues();
    // Exact equality holds because the stored value was itself rounded to the shown digits, so
    // Accept uses what the user reads.
    EXPECT_EQ(p.X, ParseLeadingNumber(SignificantText(p.X, TransDigits), TransEditLimit));
    EXPECT_NEAR(p.Y, known.Y, 0.05 * known.Y);
    EXPECT_NEAR(p.K, known.K, 0.05 * known.K);
    EXPECT_NE(std::find(Recorder.Refreshes.begin(), Recorder.Refreshes.end(), PanelKind::Trans), Recorder.Refreshes.end());
    CloseTransPanel();
  }
}

}  // namespace
