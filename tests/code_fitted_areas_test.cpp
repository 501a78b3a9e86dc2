// Areas fitted from features the analysis really computes: a drawn rectangle and disc must
// come out as image-map areas that cover them.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "analysis/features.h"
#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/session.h"
#include "tests/code_fixture.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

constexpr std::uint32_t Width = 44, Height = 24;

// '#' a 20 x 10 rectangle over columns 2 .. 21 and rows 3 .. 12; 'o' the 253 pixels within
// distance 9 of column 33, row 12; '.' the background.
std::vector<std::string> Picture() {
  std::vector<std::string> rows(Height, std::string(Width, '.'));
  for (std::uint32_t y = 0; y < Height; ++y)
    for (std::uint32_t x = 0; x < Width; ++x) {
      if (x >= 2 && x <= 21 && y >= 3 && y <= 12) rows[y][x] = '#';
      const int dx = int(x) - 33, dy = int(y) - 12;
      if (dx * dx + dy * dy <= 81) rows[y][x] = 'o';
    }
  return rows;
}

class FittedAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    Segmenter analysed = Analysed(Picture());
    analysed.OwnerDocument = &Doc;
    Doc.Seg = std::move(analysed);
    Doc.PathName = "/pictures/shapes.bmp";
    // Segments in raster order of their first pixels: background, rectangle, disc.
    ASSERT_EQ(Doc.Seg.SegmentCount, 3u);
    Doc.Seg.Selected = {0, 1, 1};
    Doc.Seg.SelectedCount = 2;
  }

  std::string AreaOf(std::uint32_t seg, std::int32_t type) {
    CodeGenerator& g = TheCodeGenerator();
    g.SvgMode = 0;
    SyncCodeSegments(g);
    g.AreaType[seg] = type;
    WriteCurrentHtml(g);
    const std::vector<std::string> lines = CodeLines(g.Code);
    return lines[std::size_t(g.CodeLine[seg]) + 2];
  }

  CurrentDoc Doc;
};

// The rectangle's RECT lies within a pixel of its bounding box of pixel centres (columns
// 2 .. 21, web rows 23-12 .. 23-3): the half extents come from the fitted rectangle, not from
// its final Length and Vidth taken as if they were still eigenvalues.
TEST_F(FittedAreas, RectangleAreaCoversTheDrawnRectangle) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const std::string area = AreaOf(1, AreaRectangle);
  ASSERT_EQ(std::sscanf(area.c_str(), "<AREA SHAPE=\"RECT\" COORDS=\"%d,%d, %d,%d\"", &x1, &y1, &x2, &y2), 4) << area;
  EXPECT_NEAR(std::min(x1, x2), 2, 1) << area;
  EXPECT_NEAR(std::max(x1, x2), 21, 1) << area;
  EXPECT_NEAR(std::min(y1, y2), 11, 1) << area;
  EXPECT_NEAR(std::max(y1, y2), 20, 1) << area;
}

TEST_F(FittedAreas, CircleAreaMatchesTheDrawnDisc) {
  int x = 0, y = 0, r = 0;
  const std::string area = AreaOf(2, AreaCircle);
  ASSERT_EQ(std::sscanf(area.c_str(), "<AREA SHAPE=\"CIRCLE\" COORDS=\"%d,%d,%d\"", &x, &y, &r), 3) << area;
  EXPECT_EQ(x, 33);
  EXPECT_EQ(y, 11);
  EXPECT_EQ(r, 8) << "the radius of equal area, sqrt(253 / pi) = 8.97, cut to an integer";
}

TEST_F(FittedAreas, AutoChoicePicksTheShapeThatFits) {
  EXPECT_EQ(AreaOf(1, AreaAutoChoice).rfind("<AREA SHAPE=\"RECT\"", 0), 0u);
  EXPECT_EQ(AreaOf(2, AreaAutoChoice).rfind("<AREA SHAPE=\"CIRCLE\"", 0), 0u);
}

// A bar of 37 x 11 pixels turned by +-30 and +-60 degrees: its turned rectangle, written as a
// POLY area, must lie over the bar, not over the bar's mirror image across its centre row.
// Nearly every pixel centre of the bar (in web coordinates) falls inside the written polygon.
TEST(TurnedRectangleArea, PolyCornersLieOverTheTurnedBar) {
  constexpr int Side = 60;
  for (const double degrees : {30.0, -30.0, 60.0, -60.0}) {
    const double turn = degrees * 3.14159265358979 / 180, c = std::cos(turn), sn = std::sin(turn);
    std::vector<std::string> rows(Side, std::string(Side, '.'));
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) {
        const double u = c * (x - 30) + sn * (y - 30), v = c * (y - 30) - sn * (x - 30);
        if (std::fabs(u) <= 18 && std::fabs(v) <= 5) rows[std::size_t(y)][std::size_t(x)] = '#';
      }
    ResetCodeGenerator();
    CurrentDoc doc;
    doc.Seg = Analysed(rows);
    doc.Seg.OwnerDocument = &doc;
    doc.PathName = "/pictures/bar.bmp";
    Segmenter& s = doc.Seg;
    const std::uint32_t bar = s.LabelMap[30 + Side * 30];
    s.Selected.assign(s.SegmentCount, 0);
    s.Selected[bar] = 1;
    s.SelectedCount = 1;
    CodeGenerator& g = TheCodeGenerator();
    g.SvgMode = 0;
    SyncCodeSegments(g);
    g.AreaType[bar] = AreaRectangle;
    WriteCurrentHtml(g);
    const std::string area = CodeLines(g.Code)[std::size_t(g.CodeLine[bar]) + 2];
    double px[4], py[4];
    ASSERT_EQ(std::sscanf(area.c_str(), "<AREA SHAPE=\"POLY\" COORDS=\"%lf,%lf, %lf,%lf, %lf,%lf, %lf,%lf\"", &px[0],
                          &py[0], &px[1], &py[1], &px[2], &py[2], &px[3], &py[3]),
              8)
        << degrees << ": " << area;
    std::uint32_t inside = 0;
    const std::uint32_t area0 = s.SegmentPixelStart[bar + 1] - s.SegmentPixelStart[bar];
    for (std::uint32_t i = s.SegmentPixelStart[bar]; i < s.SegmentPixelStart[bar + 1]; ++i) {
      const double x = s.SegmentPixels[i] % Side, y = Side - 1 - double(s.SegmentPixels[i] / Side);
      bool in = false;  // even-odd crossing test
      for (int a = 0, b = 3; a < 4; b = a++)
        if ((py[a] > y) != (py[b] > y) && x < px[a] + (y - py[a]) * (px[b] - px[a]) / (py[b] - py[a])) in = !in;
      inside += in ? 1 : 0;
    }
    EXPECT_GT(inside, area0 * 9 / 10) << degrees << " degrees: " << area;
  }
}

}  // namespace
