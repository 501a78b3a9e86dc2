// The areas of the HTML map: their shapes from the features, their attributes, and the SVG fill.
#include <gtest/gtest.h>

#include "codegen/area_geometry.h"
#include "codegen/code_generator.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "tests/code_fixture.h"

namespace {

class CodeAreas : public ::testing::Test {
 protected:
  // The current document's map with every segment of the given area type, from the first
  // AREA tag on (the image tag, the map tag and a blank line come before it).
  static std::vector<std::string> AreaLines(std::int32_t areaType) {
    CodeGenerator& g = TheCodeGenerator();
    g.SvgMode = 0;
    SyncCodeSegments(g);
    for (auto& t : g.AreaType) t = areaType;
    WriteCurrentHtml(g);
    std::vector<std::string> lines = CodeLines(g.Code);
    lines.erase(lines.begin(), lines.begin() + 3);
    return lines;
  }
};

struct RectangleCase {
  const char* Name;
  float Angle, RowVariance, ColumnVariance, Length, Vidth, KCirc, KRect, Elilpsity, Rectangularity;
  const char* Area;
};

// Centre (10, 8) in a picture 20 rows high; rows are written as 19 - r. Half extents 4 and 2:
// straight from Length 8 and Vidth 4 when the rectangle fitted better, and from Length 16 and
// Vidth 8 times sqrt(K rect / K circ) = 1/2 when the ellipse did.
TEST_F(CodeAreas, RectangleCornersFollowTheAngle) {
  const RectangleCase cases[] = {
      {"Angle 1", 1, 0, 0, 8, 4, 1, 1, 0.2f, 0.9f, "<AREA SHAPE=\"RECT\" COORDS=\"6,13, 14,9\""},
      {"Angle 0", 0, 9, 2, 8, 4, 1, 1, 0.2f, 0.9f, "<AREA SHAPE=\"RECT\" COORDS=\"8,15, 12,7\""},
      {"Angle 1, ellipse fitted better", 1, 0, 0, 16, 8, 4, 1, 0.9f, 0.2f, "<AREA SHAPE=\"RECT\" COORDS=\"6,13, 14,9\""},
      // c = 0.7, s = 0.714: d1 = 1, d2 = 4, e1 = 1, e2 = 4; corners (11, 12), (14, 9), (9, 4),
      // (6, 7), the long sides rising to the right along the axis (c, s).
      {"Angle 0.7", 0.7f, 0, 0, 8, 4, 1, 1, 0.2f, 0.9f, "<AREA SHAPE=\"POLY\" COORDS=\"11,7, 14,10, 9,15, 6,12\""},
  };
  for (const RectangleCase& c : cases) {
    CodeFixture fx(20, 20);
    const std::uint32_t seg = fx.AddBlock(6, 4, 9, 9);
    SegmentFeatures& f = fx.Seg().Features[seg];
    f[FeatureColumnMean] = 10.5f, f[FeatureRowMean] = 8.9f;  // the centre is truncated
    f[FeatureAngle] = c.Angle, f[FeatureRowVariance] = c.RowVariance, f[FeatureColumnVariance] = c.ColumnVariance;
    f[FeatureCovariance] = 0;
    f[FeatureLength] = c.Length, f[FeatureWidth] = c.Vidth, f[FeatureKCirc] = c.KCirc, f[FeatureKRect] = c.KRect;
    f[FeatureEllipticity] = c.Elilpsity, f[FeatureRectangularity] = c.Rectangularity;
    EXPECT_EQ(AreaLines(AreaRectangle)[0], c.Area) << c.Name;
    // The four corner marks are red, drawn at the unturned corner rows.
    const RectangleArea rect = FitRectangle(f);
    for (const AreaPoint& p : rect.Corners)
      EXPECT_EQ(fx.PixelAt(std::uint32_t(p.X), std::uint32_t(p.R)), (std::vector<std::uint8_t>{0, 0, 255})) << c.Name;
  }
}

TEST_F(CodeAreas, RectangleOfAShapeWithoutDeterminantDegeneratesToItsCentre) {
  SegmentFeatures f{};
  f[FeatureColumnMean] = 5, f[FeatureRowMean] = 3;
  f[FeatureLength] = std::numeric_limits<float>::infinity(), f[FeatureWidth] = std::numeric_limits<float>::quiet_NaN();
  f[FeatureKCirc] = f[FeatureKRect] = std::numeric_limits<float>::infinity();
  f[FeatureAngle] = 1.5f;  // a cosine past 1 must not make the sine NaN either
  for (const AreaPoint& p : FitRectangle(f).Corners) EXPECT_EQ(p, (AreaPoint{5, 3}));
}

TEST_F(CodeAreas, AutoChoiceNeedsAFractionAboveNineTenths) {
  struct AutoCase { float Circularity, Rectangularity; const char* Shape; };
  const AutoCase cases[] = {
      {0.95f, 0.92f, "<AREA SHAPE=\"CIRCLE\""},
      {0.95f, 0.95f, "<AREA SHAPE=\"RECT\""},
      {0.85f, 0.9f, "<AREA SHAPE=\"POLY\" COORDS="},
  };
  for (const AutoCase& c : cases) {
    CodeFixture fx(10, 10);
    const std::uint32_t seg = fx.AddBlock(2, 2, 4, 4);
    fx.Seg().Features[seg][FeatureCircularity] = c.Circularity;
    fx.Seg().Features[seg][FeatureRectangularity] = c.Rectangularity;
    fx.Seg().Features[seg][FeatureAngle] = 1;
    const std::string area = AreaLines(AreaAutoChoice)[0];
    EXPECT_EQ(area.rfind(c.Shape, 0), 0u) << c.Circularity << ", " << c.Rectangularity << ": " << area;
  }
}

// With the defaults, a circular segment 3 gives four lines: the area, then HREF, Target and
// ALT, each later line opened by the closing quote of the one before. A pixel row r is
// written as 99 - r in a picture 100 rows high, a contour corner row r as 100 - r.
TEST_F(CodeAreas, CircleAreaWithTheDefaultAttributes) {
  CodeFixture fx(50, 100);
  for (int k = 0; k < 3; ++k) fx.AddBlock(40, 90 + 3 * std::uint32_t(k), 2, 2, false);
  const std::uint32_t seg = fx.AddBlock(10, 0, 9, 1);
  fx.Seg().Features[seg][FeatureColumnMean] = 14.0f, fx.Seg().Features[seg][FeatureRowMean] = 0.0f;
  fx.Seg().Features[seg][FeatureRadius] = 9.0f / 3.141592f * 3.141592f;  // radius 3
  const std::vector<std::string> lines = AreaLines(AreaCircle);
  ASSERT_EQ(seg, 3u);
  EXPECT_EQ(lines[0], "<AREA SHAPE=\"CIRCLE\" COORDS=\"14,99,3\"");
  EXPECT_EQ(lines[1], "HREF=\"Ref#3\"");
  EXPECT_EQ(lines[2], "Target=\" \"");
  EXPECT_EQ(lines[3], "ALT=\"Text3\">");
  EXPECT_EQ(lines[5], "</MAP>");
  // White centre disc, yellow discs on the circle (below row 0 they are cut off).
  EXPECT_EQ(fx.PixelAt(14, 0), (std::vector<std::uint8_t>{255, 255, 255}));
  EXPECT_EQ(fx.PixelAt(18, 1), (std::vector<std::uint8_t>{0, 255, 255}));
  EXPECT_EQ(fx.PixelAt(15, 4), (std::vector<std::uint8_t>{0, 255, 255}));

  const std::vector<std::string> poly = AreaLines(AreaPolygon);
  EXPECT_EQ(poly[1], "\"10,100, 19,100, 19,99, 10,99\"");
}

TEST_F(CodeAreas, EmptyLinkWritesNorefAndDropsTheTarget) {
  struct AttributeCase { const char* Link; const char* Target; const char* Alt; std::vector<std::string> Lines; };
  const AttributeCase cases[] = {
      {"", "frame", "", {"NOREF=\"\">"}},
      {"", "frame", "alt", {"NOREF=\"\"", "ALT=\"alt\">"}},
      {"a.htm", "", "", {"HREF=\"a.htm\">"}},
      {"a.htm", "main", "", {"HREF=\"a.htm\"", "Target=\"main\">"}},
      {"a.htm", "main", "x y", {"HREF=\"a.htm\"", "Target=\"main\"", "ALT=\"x y\">"}},
  };
  for (const AttributeCase& c : cases) {
    CodeFixture fx(4, 4);
    fx.AddBlock(0, 0, 2, 2);
    CodeGenerator& g = TheCodeGenerator();
    g.SvgMode = 0;
    SyncCodeSegments(g);
    g.AreaType[0] = AreaCircle;
    g.Links[0] = c.Link, g.Targets[0] = c.Target, g.AltTexts[0] = c.Alt;
    WriteCurrentHtml(g);
    const std::vector<std::string> lines = CodeLines(g.Code);
    const std::vector<std::string> attributes(lines.begin() + 4, lines.begin() + 4 + std::ptrdiff_t(c.Lines.size()));
    EXPECT_EQ(attributes, c.Lines) << "link \"" << c.Link << "\" target \"" << c.Target << "\" alt \"" << c.Alt << "\"";
    EXPECT_EQ(lines[4 + c.Lines.size()], "") << "the map closes after a blank line";
  }
}

TEST_F(CodeAreas, SvgFillIsTheTruncatedMeanColourInHex) {
  CodeFixture fx(3, 3);
  fx.AddBlock(0, 0, 2, 2);
  SegmentFeatures& f = fx.Seg().Features[0];
  f[FeatureRedMean] = 5.7f, f[FeatureGreenMean] = 200.2f, f[FeatureBlueMean] = 15.9f;
  CodeGenerator& g = TheCodeGenerator();
  SyncCodeSegments(g);
  WriteCurrentSvg(g);
  EXPECT_NE(g.Code.find(" style=\"fill:#05c80f\"/>"), std::string::npos) << g.Code;
}

TEST_F(CodeAreas, CreditLinkFollowsTheClosedMapOnlyWhenSet) {
  CodeFixture fx(3, 3);
  fx.AddBlock(0, 0, 1, 1, false);
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = 0;
  SyncCodeSegments(g);
  WriteCurrentHtml(g);
  EXPECT_EQ(g.Code, "<IMG SRC=\"/web/img/pic.bmp\" USEMAP=\"#pic\">\r\n<MAP NAME=\"pic\">\r\n\r\n</MAP>\r\n");
  g.CreditLink = "https://example.org/";
  WriteCurrentHtml(g);
  EXPECT_EQ(CodeLines(g.Code)[4], "<A HREF=\"https://example.org/\">https://example.org/</A>");
}

}  // namespace
