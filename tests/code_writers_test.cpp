// The SVG and HTML texts, checked against code worked out by hand.
#include <cctype>
#include <gtest/gtest.h>

#include "codegen/code_generator.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "tests/code_fixture.h"
#include "tests/image_kit.h"

namespace {

// Maximal runs of digits: the numbers written on a line.
std::size_t CountNumbers(const std::string& line) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < line.size(); ++k)
    if (std::isdigit(static_cast<unsigned char>(line[k])) && (k == 0 || !std::isdigit(static_cast<unsigned char>(line[k - 1])))) ++count;
  return count;
}

class CodeWriters : public ::testing::Test {
 protected:
  CodeGenerator& Gen() { return TheCodeGenerator(); }

  std::string Svg() {
    Gen().SvgMode = 1;
    SyncCodeSegments(Gen());
    WriteCurrentSvg(Gen());
    return Gen().Code;
  }
  std::string Html() {
    Gen().SvgMode = 0;
    SyncCodeSegments(Gen());
    WriteCurrentHtml(Gen());
    return Gen().Code;
  }
};

// A 4 x 3 picture: segment 0 the pixel (0, 0), segment 1 the bar of pixels 1 .. 3 in row 0
// (not selected), segment 2 the block of rows 1 and 2. Contour corners are written at
// Height - row: row 0 is the bottom edge of the picture, web y 3.
struct ThreeSegments : CodeFixture {
  ThreeSegments() : CodeFixture(4, 3) {
    AddBlock(0, 0, 1, 1);
    AddBlock(1, 0, 3, 1, false);
    AddBlock(0, 1, 4, 2);
    SegmentFeatures& pixel = Seg().Features[0];
    pixel[FeatureRedMean] = 255, pixel[FeatureGreenMean] = 16, pixel[FeatureBlueMean] = 1;
    SegmentFeatures& block = Seg().Features[2];
    block[FeatureRedMean] = 0, block[FeatureGreenMean] = 128, block[FeatureBlueMean] = 10;
  }
};

TEST_F(CodeWriters, SvgWritesSelectedSegmentsFromZeroUp) {
  ThreeSegments fx;
  EXPECT_EQ(Svg(),
            "<svg width=\"4\" height=\"3\" viewBox=\"0 0 4 3\" xmlns=\"http://www.w3.org/2000/svg\" >\r\n"
            "\r\n\r\n"
            "<path d=\"M0 3 1 3 1 2 \r\n0 2 z\"\r\n style=\"fill:#ff1001\"/>"
            "\r\n\r\n"
            "<path d=\"M0 2 4 2 4 0 \r\n0 0 z\"\r\n style=\"fill:#00800a\"/>"
            "\r\n\r\n</svg>\r\n");
  EXPECT_EQ(Gen().CodeLine, (std::vector<std::int32_t>{1, 5, 5, 0}));
}

TEST_F(CodeWriters, HtmlWritesSelectedSegmentsFromTheHighestDown) {
  ThreeSegments fx;
  EXPECT_EQ(Html(),
            "<IMG SRC=\"/web/img/pic.bmp\" USEMAP=\"#pic\">\r\n"
            "<MAP NAME=\"pic\">"
            "\r\n\r\n"
            "<AREA SHAPE=\"POLY\" COORDS=\r\n\"0,2, 4,2, 4,0, 0,0\"\r\n"
            "HREF=\"Ref#2\"\r\nTarget=\" \"\r\nALT=\"Text2\">"
            "\r\n\r\n"
            "<AREA SHAPE=\"POLY\" COORDS=\r\n\"0,3, 1,3, 1,2, 0,2\"\r\n"
            "HREF=\"Ref#0\"\r\nTarget=\" \"\r\nALT=\"Text0\">"
            "\r\n\r\n</MAP>\r\n");
  EXPECT_EQ(Gen().CodeLine, (std::vector<std::int32_t>{7, 7, 1, 0}));
}

// Whatever the shapes, line CodeLine[s] + 2 is where a selected segment's block starts (the
// panel highlights from there), and an unselected segment still gets its entry.
TEST_F(CodeWriters, CodeLinePointsTwoLinesAboveEachBlock) {
  for (const bool svg : {false, true}) {
    CodeFixture fx(30, 20);
    for (std::uint32_t k = 0; k < 6; ++k) fx.AddBlock(k * 4, k % 3, 3, 5 + k, k % 2 == 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> zigzag;
    for (std::uint32_t x = 0; x <= 28; x += 2) zigzag.push_back({x, 12 + (x / 2) % 2});
    zigzag.push_back({28, 19});
    zigzag.push_back({0, 19});
    fx.AddSegment(zigzag);  // 17 corners: several coordinate lines
    ResetCodeGenerator();
    SyncCodeSegments(Gen());
    Gen().AreaType[0] = AreaCircle;
    Gen().AreaType[2] = AreaRectangle;
    Gen().Links[4] = "";
    Gen().AltTexts[6] = "";
    const std::string code = svg ? Svg() : Html();
    const std::vector<std::string> lines = CodeLines(code);
    const char* opening = svg ? "<path" : "<AREA";
    for (std::uint32_t seg = 0; seg < fx.Seg().SegmentCount; ++seg) {
      const std::size_t line = std::size_t(Gen().CodeLine[seg]) + 2;
      if (!fx.Seg().Selected[seg]) continue;
      ASSERT_LT(line, lines.size()) << "segment " << seg;
      EXPECT_EQ(lines[line].rfind(opening, 0), 0u) << (svg ? "SVG" : "HTML") << " segment " << seg << ": " << lines[line];
    }
  }
}

// Three vertex pairs on an SVG path's first line and four on each later one; seven on an HTML
// polygon's first coordinate line and eight on each later one.
TEST_F(CodeWriters, LongOutlinesAreWrappedAtFixedCounts) {
  CodeFixture fx(40, 10);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> zigzag;
  for (std::uint32_t x = 0; x <= 36; x += 2) zigzag.push_back({x, (x / 2) % 2});
  zigzag.push_back({36, 9});
  zigzag.push_back({0, 9});  // 21 corners
  fx.AddSegment(zigzag);
  const std::vector<std::string> svg = CodeLines(Svg());
  const std::size_t svgPairs[] = {3, 4, 4, 4, 4, 2};  // lines 3 .. 8
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(CountNumbers(svg[3 + k]), 2 * svgPairs[k]) << "SVG line " << 3 + k << ": " << svg[3 + k];
  EXPECT_EQ(svg[9], " style=\"fill:#000000\"/>");
  const std::vector<std::string> html = CodeLines(Html());
  const std::size_t htmlPairs[] = {7, 8, 6};  // lines 4 .. 6
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_EQ(CountNumbers(html[4 + k]), 2 * htmlPairs[k]) << "HTML line " << 4 + k << ": " << html[4 + k];
  EXPECT_EQ(html[7], "HREF=\"Ref#0\"");
}

// A traced ring round one pixel, both selected: the ring's path holds the hole as a second
// subpath, even-odd filled; the pixel's path is plain. Web rows: vertex row r is y = 3 - r.
TEST(SvgWriter, HolesAreSubpathsOfTheirSegmentsPath) {
  Segmenter s = Analysed({"aaa", "aba", "aaa"}, [](std::uint32_t x, std::uint32_t y) {
    return x == 1 && y == 1 ? Bgr{10, 10, 10} : Bgr{0, 0, 200};
  });
  s.Selected = {1, 1};
  CodeGenerator g;
  g.SyncSegments(s.SegmentCount);
  g.WriteSvg(s);
  EXPECT_EQ(g.Code,
            "<svg width=\"3\" height=\"3\" viewBox=\"0 0 3 3\" xmlns=\"http://www.w3.org/2000/svg\" >\r\n"
            "\r\n\r\n"
            "<path d=\"M0 3 3 3 3 0 \r\n0 0 z\r\nM1 2 1 1 2 1 \r\n2 2 z\" fill-rule=\"evenodd\"\r\n style=\"fill:#c80000\"/>"
            "\r\n\r\n"
            "<path d=\"M1 2 2 2 2 1 \r\n1 1 z\"\r\n style=\"fill:#0a0a0a\"/>"
            "\r\n\r\n</svg>\r\n");
  EXPECT_EQ(g.CodeLine, (std::vector<std::int32_t>{1, 7, 0}));
}

// One thinning pass takes a one-pixel hole's four equal corners, and the path is plain again;
// the L round it keeps four of its six corners.
TEST(SvgWriter, AHoleThinnedToNothingIsLeftOut) {
  Segmenter s = Analysed({"aaaa", "abaa", "aaaa", "aacc"});
  s.Selected = {1, 0, 0};
  CodeGenerator g;
  g.SyncSegments(s.SegmentCount);
  g.WriteSvg(s);
  EXPECT_NE(g.Code.find("fill-rule"), std::string::npos) << g.Code;
  g.PolyReduction[0] = 1;
  g.WriteSvg(s);
  EXPECT_NE(g.Code.find("<path d=\"M0 4 4 4 4 1 \r\n0 0 z\"\r\n style="), std::string::npos) << g.Code;
}

// With links, each path sits in an anchor with the HTML area's texts, escaped for XML; no
// href without a link, no target without both, no title without an alternative text.
TEST(SvgWriter, LinksCarryTheAreasTextsEscaped) {
  Segmenter s = Analysed({"ab"}, [](std::uint32_t x, std::uint32_t) { return x == 0 ? Bgr{0, 0, 0} : Bgr{255, 255, 255}; });
  s.Selected = {1, 1};
  CodeGenerator g;
  g.SvgLinks = 1;
  g.SyncSegments(s.SegmentCount);
  g.Links[1] = "page.htm?a=1&b=<2>";
  g.Targets[1] = "";
  g.AltTexts[1] = "\"quoted\"";
  g.WriteSvg(s);
  EXPECT_EQ(g.Code,
            "<svg width=\"2\" height=\"1\" viewBox=\"0 0 2 1\" xmlns=\"http://www.w3.org/2000/svg\" >\r\n"
            "\r\n\r\n"
            "<a href=\"Ref#0\" target=\" \"><title>Text0</title>\r\n"
            "<path d=\"M0 1 1 1 1 0 \r\n0 0 z\"\r\n style=\"fill:#000000\"/></a>"
            "\r\n\r\n"
            "<a href=\"page.htm?a=1&amp;b=&lt;2&gt;\"><title>&quot;quoted&quot;</title>\r\n"
            "<path d=\"M1 1 2 1 2 0 \r\n1 0 z\"\r\n style=\"fill:#ffffff\"/></a>"
            "\r\n\r\n</svg>\r\n");
  EXPECT_EQ(g.CodeLine, (std::vector<std::int32_t>{1, 6, 0}));
  g.Links[0] = "";
  g.AltTexts[0] = "";
  g.WriteSvg(s);
  EXPECT_NE(g.Code.find("\r\n<a>\r\n<path d=\"M0 1"), std::string::npos) << g.Code;
}

}  // namespace
