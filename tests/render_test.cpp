/*
 * Compares what the renderer writes into the display buffer, pixel by pixel, with colours worked
 * out by hand. The fixture points a document at its own buffer, filled with a sentinel and with
 * guard bytes behind it, so both missing and stray writes show. Derived fixtures fill in the
 * segment tables directly instead of running a segmentation; the tests then change the shared
 * settings, render and read the pixels back. The remaining tests cover the label palette, disc
 * clipping and the buttons that store a display style.
 */
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <utility>
#include <vector>

#include "display/label_palette.h"
#include "display/render.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/display_options.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "tests/test_support.h"

namespace {

// The members follow the byte order of a pixel in the display buffer: blue, green, red. They are
// int so that a failed comparison prints numbers; a std::uint8_t would be streamed as a character.
struct Colour {
  int B, G, R;
  bool operator==(const Colour&) const = default;
};

// Googletest finds this operator through the argument's namespace and uses it to print both sides
// of a failed comparison.
std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << '(' << c.B << ',' << c.G << ',' << c.R << ')';
}

// No expected colour in these tests is the grey (238,238,238), so a pixel equal to Untouched was
// not painted.
constexpr std::uint8_t Sentinel = 0xEE;
constexpr std::size_t GuardBytes = 8;
const Colour Untouched{Sentinel, Sentinel, Sentinel};
const Colour Red{0, 0, 255}, Blue{255, 0, 0}, Green{0, 255, 0}, White{255, 255, 255};
const Colour Yellow{0, 255, 255}, Cyan{255, 255, 0};

// A document whose display buffer is a padded copy of nothing (every byte the sentinel),
// followed by guard bytes that no render may touch.
class RenderFixture : public ::testing::Test {
 protected:
  void MakeImage(std::uint32_t width, std::uint32_t height) {
    Segmenter& s = doc.Seg;
    s.Width = width, s.Height = height, s.PixelCount = width * height;
    // A row of 3 * width bytes plus width mod 4 is a multiple of 4, because the sum differs from 4
    // * width by a multiple of 4. For width 5 that is 15 + 1 = 16 bytes, for width 48 it is 144 +
    // 0.
    s.RowPadding = std::int32_t(width & 3);
    s.RowStride = std::int32_t(3 * width) + s.RowPadding;
    // The buffer gets its size before its address is taken, since assign may move the storage.
    // Calling MakeImage again resets every byte to the sentinel and renews the pointer.
    buffer.assign(std::size_t(s.RowStride) * height + GuardBytes, Sentinel);
    s.DisplayBuffer = buffer.data();
    s.PackedImage.assign(3 * std::size_t(s.PixelCount), 0);
  }

  Colour At(std::uint32_t p) const {
    // Pixel numbers count without padding, while the buffer has it. In the 5 x 3 image pixel 7
    // starts at packed byte 21 but at buffer byte 16 + 6 = 22.
    const std::uint8_t* px = buffer.data() + DisplayOffset(doc.Seg, 3 * std::size_t(p));
    return {px[0], px[1], px[2]};
  }
  Colour At(std::uint32_t x, std::uint32_t y) const { return At(x + doc.Seg.Width * y); }

  // Padding bytes at the end of each row and the guard bytes after the rows.
  void ExpectOnlyImageBytesWritten() const {
    // In the 5 x 3 image these are bytes 15, 31 and 47, one behind the 15 image bytes of each row,
    // and then the last eight bytes of the buffer.
    const Segmenter& s = doc.Seg;
    for (std::uint32_t y = 0; y < s.Height; ++y)
      for (std::int32_t k = 0; k < s.RowPadding; ++k)
        EXPECT_EQ(buffer[std::size_t(s.RowStride) * y + 3 * s.Width + std::size_t(k)], Sentinel) << "row " << y;
    for (std::size_t k = buffer.size() - GuardBytes; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], Sentinel);
  }

  int CountPixels(const Colour& c) const {
    int n = 0;
    for (std::uint32_t p = 0; p < doc.Seg.PixelCount; ++p) n += At(p) == c;
    return n;
  }

  // Members are destroyed in reverse order, so the shell is there for the document's whole life.
  RecordingShell shell;
  CurrentDoc doc;
  std::vector<std::uint8_t> buffer;
};

// 5 x 3 pixels (one padding byte per row), p = x + 5y:
//    row 2: 10 11 12 13 14        segment 0 = {3, 4, 8, 9, 14}   (right, without 13)
//    row 1:  5  6  7  8  9        segment 1 = {0..2, 5..7, 10..12} (left 3 x 3, inside pixel 6)
//    row 0:  0  1  2  3  4        segment 2 = {13}
// Image bytes of pixel p: (10 + p, 100 + p, 200 + p); their mean is 103 + p.
// Only segment 1 is selected. Written by hand rather than traced: the mean colours are chosen
// to show how each style rounds them, and the outline starts at an odd list position.
class TinyRender : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    MakeImage(5, 3);
    Segmenter& s = doc.Seg;
    std::uint8_t* image = s.PackedImage.MutableData();
    for (std::uint32_t p = 0; p < 15; ++p) {
      image[3 * p] = std::uint8_t(10 + p);
      image[3 * p + 1] = std::uint8_t(100 + p);
      image[3 * p + 2] = std::uint8_t(200 + p);
    }
    s.SegmentCount = 3;
    // The pixels are listed segment by segment. The start table has one entry more than there are
    // segments: segment i owns positions start[i] up to but not including start[i + 1], so segment
    // 1 owns 5 ... 13, nine pixels.
    s.SegmentPixels = {3, 4, 8, 9, 14, 0, 1, 2, 5, 6, 7, 10, 11, 12, 13};
    s.SegmentPixelStart = {0, 5, 14, 15};
    // Segment 1's outline starts at the odd list position 5.
    s.BoundaryPixels = {3, 4, 9, 14, 8, 0, 1, 2, 7, 12, 11, 10, 5, 13};
    // Segment 1 has eight outline pixels for its nine pixels, as pixel 6 is the only one enclosed
    // on all sides.
    s.BoundaryPixelStart = {0, 5, 13, 14};
    s.Features.assign(3, SegmentFeatures{});
    // The fractions tell truncation from rounding: 200.99 must show as 200 and 10.9 as 10. The
    // three means lie next to each other in the features, in the order blue, green, red.
    const float means[3][3] = {{200.99f, 0.2f, 255.0f}, {10.9f, 20.5f, 30.1f}, {1, 2, 3}};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t k = 0; k < 3; ++k) s.Features[i][FeatureBlueMean + k] = means[i][k];
    s.Features[0][FeatureArea] = 5, s.Features[1][FeatureArea] = 9, s.Features[2][FeatureArea] = 1;
    s.Selected = {0, 1, 0};
    s.SelectedCount = 1;
    s.CurrentSegment = 3;  // none: no highlight, no markers
  }

  // Pixel 13 is tested first because its column, 3, otherwise belongs to segment 0.
  static std::uint32_t SegmentOf(std::uint32_t p) { return p == 13 ? 2 : (p % 5 < 3 ? 1 : 0); }
  static Colour Original(std::uint32_t p) { return {int(10 + p), int(100 + p), int(200 + p)}; }
  static bool OnOutline(std::uint32_t p) { return p != 6; }
};

using Expectation = std::function<Colour(std::uint32_t segment, std::uint32_t p)>;

TEST_F(TinyRender, EachInsideStylePaintsItsGroup) {
  const Colour stratify[3] = {{200, 0, 255}, {10, 20, 30}, {1, 2, 3}};  // means truncated toward zero
  struct Case { InsideStyle Selected, Rejected; const char* Name; Expectation Expect; };
  const Case cases[] = {
      {InsideStyle::Original, InsideStyle::Original, "Original", [](std::uint32_t, std::uint32_t p) { return Original(p); }},
      {InsideStyle::Original, InsideStyle::Grey, "Original / Grey",
       [](std::uint32_t i, std::uint32_t p) { return i == 1 ? Original(p) : Colour{128, 128, 128}; }},
      {InsideStyle::Stratify, InsideStyle::Stratify, "Stratify", [&](std::uint32_t i, std::uint32_t) { return stratify[i]; }},
      {InsideStyle::Reddish, InsideStyle::GreyScale, "Reddish / Grey Sc.",
       [](std::uint32_t i, std::uint32_t p) {
         // The exact mean is (310 + 3p) / 3 = 103 + p + 1/3, and the fraction is dropped. Reddish
         // puts this value in the red byte alone, GreyScale in all three.
         const int g = int(103 + p);
         return i == 1 ? Colour{0, 0, g} : Colour{g, g, g};
       }},
      // Segment 1's entry is SegmentPixels[SegmentPixels[1]] = SegmentPixels[4] = 14:
      // blue 327 * 14 mod 256 = 226, green 311 mod 256, red 396 mod 256.
      {InsideStyle::Label, InsideStyle::Grey, "Label / Grey",
       [](std::uint32_t i, std::uint32_t) { return i == 1 ? Colour{226, 55, 140} : Colour{128, 128, 128}; }},
      {InsideStyle(7), InsideStyle(9), "unknown codes keep the buffer", [](std::uint32_t, std::uint32_t) { return Untouched; }},
  };
  for (const Case& c : cases) {
    // The last case expects untouched pixels, so the colours of the case before must be gone. The
    // contours are switched off because they would cover the inside of every pixel but 6.
    std::fill(buffer.begin(), buffer.end(), Sentinel);
    AppSettings().SelectedInsideStyle = c.Selected;
    AppSettings().RejectedInsideStyle = c.Rejected;
    AppSettings().SelectedContourStyle = ContourStyle::None;
    AppSettings().RejectedContourStyle = ContourStyle::None;
    ShowDisplay(doc.Seg);
    for (std::uint32_t p = 0; p < 15; ++p) EXPECT_EQ(At(p), c.Expect(SegmentOf(p), p)) << c.Name << ", pixel " << p;
    ExpectOnlyImageBytesWritten();
  }
}

TEST_F(TinyRender, ContoursPaintOverTheInsideInTheirGroupsColour) {
  struct Case { ContourStyle SelectedStyle, RejectedStyle; Colour SelectedColour, RejectedColour; };
  const Case cases[] = {
      {ContourStyle::Red, ContourStyle::Blue, Red, Blue},  // the start values
      {ContourStyle::White, ContourStyle::Black, White, Colour{0, 0, 0}},
      {ContourStyle::Green, ContourStyle::White, Green, White},
  };
  for (const Case& c : cases) {
    AppSettings().SelectedContourStyle = c.SelectedStyle;
    AppSettings().RejectedContourStyle = c.RejectedStyle;
    // No refill is needed between the cases: the inside style repaints all 15 pixels before the
    // contours go on top.
    ShowDisplay(doc.Seg);
    for (std::uint32_t p = 0; p < 15; ++p) {
      // Only pixel 6 lets the inside show through. The others take the contour colour of their own
      // segment's group, selected for segment 1 and rejected for 0 and 2.
      const Colour expected = !OnOutline(p) ? Original(p) : SegmentOf(p) == 1 ? c.SelectedColour : c.RejectedColour;
      EXPECT_EQ(At(p), expected) << "codes " << int(c.SelectedStyle) << "/" << int(c.RejectedStyle) << ", pixel " << p;
    }
  }
  ExpectOnlyImageBytesWritten();
}

TEST_F(TinyRender, ContourCodesZeroAndSixDrawNothing) {
  for (const ContourStyle style : {ContourStyle::NoContour, ContourStyle::None}) {
    AppSettings().SelectedContourStyle = style;
    AppSettings().RejectedContourStyle = style;
    ShowDisplay(doc.Seg);
    for (std::uint32_t p = 0; p < 15; ++p) EXPECT_EQ(At(p), Original(p)) << "code " << int(style) << ", pixel " << p;
  }
}

TEST_F(TinyRender, PaintContourIgnoresMissingSegmentsAndBuffer) {
  // 3 is the first number past the table. Adding 1 to 0xFFFFFFFF wraps to 0, so that number would
  // slip through a range check written as segment + 1.
  PaintContour(doc.Seg, 3, ContourStyle::Red);
  PaintContour(doc.Seg, 0xFFFFFFFFu, ContourStyle::Red);
  EXPECT_EQ(CountPixels(Untouched), 15);
  doc.Seg.DisplayBuffer = nullptr;
  PaintContour(doc.Seg, 1, ContourStyle::Red);  // must not crash
  doc.Seg.DisplayBuffer = buffer.data();
  EXPECT_EQ(CountPixels(Untouched), 15);
}

TEST_F(TinyRender, HighlightDashesTheCurrentSegmentAtOddPositionsOfTheWholeList) {
  // Segment 1 occupies positions 5 ... 12: the odd ones hold pixels 0, 2, 12, 10.
  doc.Seg.CurrentSegment = 1;
  // The dash follows the position in the list of all outlines, not the position within the
  // segment. Segment 1 starts at 5, so its very first pixel is already green; the pixels at even
  // positions keep the contour colour of the group.
  ShowDisplay(doc.Seg);
  for (const std::uint32_t p : {0u, 2u, 12u, 10u}) EXPECT_EQ(At(p), Green) << "pixel " << p;
  for (const std::uint32_t p : {1u, 7u, 11u, 5u}) EXPECT_EQ(At(p), Red) << "pixel " << p;
  // Segment 0 occupies positions 0 ... 4: pixels 4 and 14 at 1 and 3.
  doc.Seg.CurrentSegment = 0;
  ShowDisplay(doc.Seg);
  for (const std::uint32_t p : {4u, 14u}) EXPECT_EQ(At(p), Green) << "pixel " << p;
  for (const std::uint32_t p : {3u, 9u, 8u}) EXPECT_EQ(At(p), Blue) << "pixel " << p;
}

TEST_F(TinyRender, LeftButtonDragShowsStratifyAsOriginalAndWhiteAsNoContourUntilRelease) {
  AppSettings().SelectedInsideStyle = InsideStyle::Stratify;
  AppSettings().SelectedContourStyle = ContourStyle::White;
  AppSettings().RejectedInsideStyle = InsideStyle::Stratify;  // not substituted
  AppSettings().RejectedContourStyle = ContourStyle::None;
  // The held button changes only what is drawn. Pixels 0 and 12 lie on the outline and pixel 6
  // inside, so the three together show that neither the white contour nor the mean colour was
  // painted. The stored settings must stay as they were, or the release could not bring the styles
  // back.
  Session().ViewLeftButtonHeld = true;
  ShowDisplay(doc.Seg);
  for (const std::uint32_t p : {0u, 6u, 12u}) EXPECT_EQ(At(p), Original(p)) << "pixel " << p;
  EXPECT_EQ(At(3), (Colour{200, 0, 255})) << "rejected Stratify stays during a drag";
  EXPECT_EQ(AppSettings().SelectedInsideStyle, InsideStyle::Stratify);
  EXPECT_EQ(AppSettings().SelectedContourStyle, ContourStyle::White);
  Session().ViewLeftButtonHeld = false;
  ShowDisplay(doc.Seg);
  EXPECT_EQ(At(6), (Colour{10, 20, 30}));
  EXPECT_EQ(At(0), White);
}

TEST_F(TinyRender, TrackbarPreviewPaintsEverySegmentSelectedUnlessItRoutesASelection) {
  // Red is the selected contour colour and Blue the rejected one. Segments 0 and 2 are not
  // selected, so red at pixels 3 and 13 means that the preview ignored the Selected flags. Once
  // the slider itself sets the selection, the flags count again.
  AppSettings().DragPreview = true;
  ShowDisplay(doc.Seg);
  EXPECT_EQ(At(3), Red) << "segment 0 is not selected but painted as selected";
  EXPECT_EQ(At(13), Red);
  AppSettings().SliderSetsSelection = true;
  ShowDisplay(doc.Seg);
  EXPECT_EQ(At(3), Blue);
  EXPECT_EQ(At(0), Red);
}

TEST_F(TinyRender, EveryRenderAsksTheViewsToRepaint) {
  ShowDisplay(doc.Seg);
  // With no segments there is nothing to paint, yet the views are still asked to repaint, hence
  // two requests for two calls.
  doc.Seg.SegmentCount = 0;
  std::fill(buffer.begin(), buffer.end(), Sentinel);
  ShowDisplay(doc.Seg);
  EXPECT_EQ(CountPixels(Untouched), 15) << "no segments: the buffer keeps its content";
  EXPECT_EQ(shell.Repaints, 2);
}

TEST(LabelPalette, EntriesFollowTheMultiplierRule) {
  const LabelPalette& palette = TheLabelPalette();
  // Blue of entry i is 327 * i mod 256; green lies 85 and red 170 above it, again mod 256. Entry 1
  // has 71, 156 and 241. For entry 255 blue is 185, and 270 and 355 wrap to 14 and 99.
  EXPECT_EQ((Colour{palette.Blue[0], palette.Green[0], palette.Red[0]}), (Colour{0, 85, 170}));
  EXPECT_EQ((Colour{palette.Blue[1], palette.Green[1], palette.Red[1]}), (Colour{71, 156, 241}));
  EXPECT_EQ((Colour{palette.Blue[255], palette.Green[255], palette.Red[255]}), (Colour{185, 14, 99}));
}

// Unit-step crack outline through the given corners (closed).
std::vector<std::uint32_t> Outline(std::uint32_t width, const std::vector<std::pair<int, int>>& corners) {
  std::vector<std::uint32_t> v;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    auto [x, y] = corners[k];
    // The modulo joins the last corner to the first. Each edge adds its start but not its end,
    // which the next edge adds, so no vertex appears twice: a rectangle of 5 x 6 gives 22
    // vertices.
    const auto [x1, y1] = corners[(k + 1) % corners.size()];
    while (x != x1 || y != y1) {
      // Outline vertices are pixel corners, not pixels, and a row of width pixels has width + 1
      // corners.
      v.push_back(std::uint32_t(x) + (width + 1) * std::uint32_t(y));
      x += (x1 > x) - (x1 < x);
      y += (y1 > y) - (y1 < y);
    }
  }
  return v;
}

// 48 x 48 black image; segment 0 owns the first `area` pixels, segment 1 the rest.
class CornerRender : public RenderFixture {
 protected:
  void Make(std::uint32_t area, std::vector<std::uint32_t> contour) {
    MakeImage(48, 48);
    Segmenter& s = doc.Seg;
    s.SegmentCount = 2;
    s.SegmentPixels.resize(s.PixelCount);
    for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.SegmentPixels[p] = p;
    s.SegmentPixelStart = {0, area, s.PixelCount};
    // Equal second and third entries give segment 1 an empty contour. The contour need not enclose
    // the pixels of segment 0, which lets a test choose the area and the shape separately.
    s.OuterContourStart = {0, std::uint32_t(contour.size()), std::uint32_t(contour.size())};
    s.OuterContourVertices.assign(contour.begin(), contour.end());
    // No segment has outline pixels here, so neither contours nor highlight dashes can cover the
    // corner markers.
    s.BoundaryPixelStart = {0, 0, 0};
    s.Features.assign(2, SegmentFeatures{});
    s.Features[0][FeatureArea] = float(area), s.Features[1][FeatureArea] = float(s.PixelCount - area);
    s.CurrentSegment = 0;
  }

  // A polygon (not a traced outline) whose thinning ends in the triangle (0,11), (41,11),
  // (20,41). Its first pass keeps all eleven vertices; passes 2 ... 8 then each drop the
  // weakest turn: (11,1), (9,3), (14,0), (17,4), (21,3), (22,9), (12,0), and in pass 8
  // (16,10). The triangle's turn value is -30 * 41 = -1230 at each vertex.
  static std::vector<std::uint32_t> ThinnedToTriangle(bool reversed) {
    std::vector<std::pair<int, int>> xy = {{0, 11}, {9, 3},   {11, 1},  {12, 0}, {14, 0}, {16, 10},
                                           {17, 4}, {21, 3}, {22, 9}, {41, 11}, {20, 41}};
    if (reversed) std::reverse(xy.begin(), xy.end());
    std::vector<std::uint32_t> v;
    // 49 is the number of vertices in a row of the 48 pixel wide image.
    for (const auto& [x, y] : xy) v.push_back(std::uint32_t(x + 49 * y));
    return v;
  }
};

TEST_F(CornerRender, SurvivingTurnsGetDiscsColouredByTheirSenseClippedAtTheBorder) {
  for (const bool reversed : {false, true}) {
    Make(21, ThinnedToTriangle(reversed));
    // The markers are drawn without rendering the image first, so everything outside the discs
    // must still hold the sentinel.
    MarkCorners(doc.Seg, 0);
    const Colour colour = reversed ? Cyan : Yellow;  // reversing the order flips every turn's sign
    for (const auto& [x, y] : {std::pair{0u, 11u}, {41u, 11u}, {20u, 41u}}) EXPECT_EQ(At(x, y), colour) << x << "," << y;
    // Radius-3 discs hold 29 pixels; the one centred on column 0 keeps 7 + 5 + 5 + 1 = 18.
    EXPECT_EQ(CountPixels(colour), 29 + 29 + 18);
    EXPECT_EQ(CountPixels(Untouched), 48 * 48 - 76);
    EXPECT_EQ(At(3, 11), colour);
    EXPECT_EQ(At(4, 11), Untouched);
    ExpectOnlyImageBytesWritten();
  }
}

TEST_F(CornerRender, CurrentSegmentIsMarkedOnlyAboveTwentyPixels) {
  // The two areas lie on either side of the limit: 20 pixels get no marker, 21 get all three
  // discs. The image is black, so yellow can come only from the markers.
  for (const std::uint32_t area : {20u, 21u}) {
    Make(area, ThinnedToTriangle(false));
    AppSettings().SelectedContourStyle = AppSettings().RejectedContourStyle = ContourStyle::None;
    ShowDisplay(doc.Seg);
    EXPECT_EQ(CountPixels(Yellow), area == 21 ? 76 : 0) << "area " << area;
  }
}

TEST_F(CornerRender, AxisAlignedRectangleGetsNoMarkers) {
  // Four equal turns of 5 x 6 survive the first pass and all drop in the second.
  Make(30, Outline(48, {{10, 10}, {15, 10}, {15, 16}, {10, 16}}));
  // The area of 30 is above the limit for markers, so it is the thinning that leaves none. After
  // the full render the background is painted as well, which is why the second check counts the
  // marker colours instead of untouched pixels.
  MarkCorners(doc.Seg, 0);
  EXPECT_EQ(CountPixels(Untouched), 48 * 48);
  AppSettings().SelectedContourStyle = AppSettings().RejectedContourStyle = ContourStyle::None;
  ShowDisplay(doc.Seg);
  EXPECT_EQ(CountPixels(Yellow) + CountPixels(Cyan), 0);
}

TEST_F(RenderFixture, DiscIsClippedToTheImage) {
  MakeImage(5, 3);  // one padding byte per row
  // Corner (0,0), radius 3: columns 0, 1, 2 keep rows 0 ... 2, column 3 only row 0.
  PaintDisc(doc.Seg, 0, 0, 3, 1, 2, 3);
  EXPECT_EQ(CountPixels({1, 2, 3}), 10);
  EXPECT_EQ(At(3, 0), (Colour{1, 2, 3}));
  EXPECT_EQ(At(3, 1), Untouched);
  EXPECT_EQ(At(4, 0), Untouched);
  // The opposite corner mirrors the count: columns 2, 3 and 4 keep three rows each and column 1
  // only row 2. This disc paints over part of the first, so the first has to be checked before it.
  PaintDisc(doc.Seg, 4, 2, 3, 4, 5, 6);
  EXPECT_EQ(CountPixels({4, 5, 6}), 10);
  // One centre lies far outside the image. The other lies inside but has a negative radius, so
  // there the radius alone must stop the painting.
  PaintDisc(doc.Seg, -100, 50, 3, 7, 8, 9);
  PaintDisc(doc.Seg, 2, 1, -1, 7, 8, 9);
  EXPECT_EQ(CountPixels({7, 8, 9}), 0);
  ExpectOnlyImageBytesWritten();
}

// Whether the button's style is what its group's setting holds, read from the settings
// themselves rather than through the operations under test.
bool StoredInSettings(const DisplayOptionButton& b) {
  const Settings& set = AppSettings();
  switch (b.Setting) {
    case StyleSetting::SelectedInside: return set.SelectedInsideStyle == b.Inside;
    case StyleSetting::SelectedContour: return set.SelectedContourStyle == b.Contour;
    case StyleSetting::RejectedInside: return set.RejectedInsideStyle == b.Inside;
    case StyleSetting::RejectedContour: return set.RejectedContourStyle == b.Contour;
  }
  // Reached only by a setting outside the four groups, which matches nothing.
  return false;
}

const DisplayOptionButton& ButtonOf(StyleSetting setting, std::string_view text) {
  for (const DisplayOptionButton& button : DisplayOptionButtons)
    if (button.Setting == setting && text == button.Text) return button;
  // ADD_FAILURE records the error without leaving the function, and a reference has to refer to
  // something, so the first button stands in. The returned reference points into the button table
  // itself, not to a copy.
  ADD_FAILURE() << "no button " << text;
  return DisplayOptionButtons.front();
}

TEST_F(TinyRender, DisplayOptionsButtonsStoreTheirCodeAndRenderTheCurrentDocument) {
  for (const DisplayOptionButton& button : DisplayOptionButtons) {
    const int repaints = shell.Repaints;
    PressDisplayOption(button);
    EXPECT_TRUE(StoredInSettings(button)) << button.Text;
    EXPECT_EQ(shell.Repaints, repaints + 1) << button.Text;
    for (const DisplayOptionButton& other : DisplayOptionButtons)
      if (other.Setting == button.Setting) {
        // Within a group exactly the button just pressed may be checked. Buttons are compared by
        // address, so both loops must go over references to the table's own entries.
        EXPECT_EQ(DisplayOptionChecked(other), &other == &button) << button.Text << " then " << other.Text;
      }
  }
  // "&White" in the Selected group turns the selected outlines white.
  PressDisplayOption(ButtonOf(StyleSetting::SelectedContour, "&White"));
  // Pixel 0 belongs to segment 1, the selected one, and lies on its outline, so whatever inside
  // style the loop left behind is covered.
  EXPECT_EQ(At(0), White);
}

TEST(DisplayOptions, WithoutDocumentTheCodeIsOnlyStoredAndContourZeroChecksNothing) {
  RecordingShell shell;
  // There is no fixture here and so no current document: the press stores the style, but there is
  // nothing to draw and no repaint is requested.
  PressDisplayOption(ButtonOf(StyleSetting::RejectedInside, "&Grey"));
  EXPECT_EQ(AppSettings().RejectedInsideStyle, InsideStyle::Grey);
  EXPECT_EQ(shell.Repaints, 0);
  // No button stands for this code, so the whole group shows no choice.
  AppSettings().SelectedContourStyle = ContourStyle::NoContour;
  for (const DisplayOptionButton& button : DisplayOptionButtons)
    if (button.Setting == StyleSetting::SelectedContour) {
      EXPECT_FALSE(DisplayOptionChecked(button)) << button.Text;
    }
}

}  // namespace
