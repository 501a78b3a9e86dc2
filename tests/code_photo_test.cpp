// The code written for real segmentations of a photograph, with no reduction, laid over the
// picture: every HTML polygon must enclose exactly its segment's pixels and the whole segments
// lying in its holes (an image map area has no holes), and every SVG path, holes included,
// exactly its segment's pixels.
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <set>

#include "analysis/features.h"
#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/document_commands.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/code_fixture.h"
#include "tests/test_support.h"

namespace {

struct WebPoint {
  long X = 0, Y = 0;
};

// Even-odd test of a point given in half units, so pixel centres (x + 0.5, y + 0.5) are exact
// and never lie on an edge of a polygon with integer vertices.
bool InsidePolygon(const std::vector<WebPoint>& polygon, long x2, long y2) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const long xi = 2 * polygon[i].X, yi = 2 * polygon[i].Y, xj = 2 * polygon[j].X, yj = 2 * polygon[j].Y;
    if ((yi > y2) == (yj > y2)) continue;
    // x of the edge at height y2, compared without division.
    const long lhs = (x2 - xi) * (yj - yi), rhs = (xj - xi) * (y2 - yi);
    if ((yj > yi) ? lhs < rhs : lhs > rhs) inside = !inside;
  }
  return inside;
}

// The integer pairs of a block of code lines, read until a line starting with `stop`; a new
// polygon starts at every 'M' (an SVG subpath).
std::vector<std::vector<WebPoint>> ReadPolygons(const std::vector<std::string>& lines, std::size_t first, const char* stop) {
  std::vector<std::vector<long>> numbers(1);
  for (std::size_t k = first; k < lines.size() && lines[k].rfind(stop, 0) != 0; ++k) {
    const std::string& line = lines[k];
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == 'M' && !numbers.back().empty()) numbers.emplace_back();
      if (!std::isdigit(static_cast<unsigned char>(line[at]))) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      numbers.back().push_back(std::stol(line.substr(at, end - at)));
      at = end;
    }
  }
  std::vector<std::vector<WebPoint>> polygons;
  for (const std::vector<long>& list : numbers) {
    polygons.emplace_back();
    for (std::size_t k = 0; k + 1 < list.size(); k += 2) polygons.back().push_back({list[k], list[k + 1]});
  }
  return polygons;
}

std::vector<WebPoint> ReadPairs(const std::vector<std::string>& lines, std::size_t first, const char* stop) {
  return ReadPolygons(lines, first, stop).front();
}

// The even-odd rule over several polygons: inside when inside an odd number of them.
bool InsideEvenOdd(const std::vector<std::vector<WebPoint>>& polygons, long x2, long y2) {
  bool inside = false;
  for (const std::vector<WebPoint>& polygon : polygons) inside ^= InsidePolygon(polygon, x2, y2);
  return inside;
}

class PhotoCode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenDocumentFile(Doc, TestDataPath("chelsea.bmp")));
    Segmenter& s = Doc.Seg;
    // Two classes by grey level, then the analysis the generator reads.
    s.LabelMap.assign(s.PixelCount, 0);
    for (std::uint32_t p = 0; p < s.PixelCount; ++p) {
      const unsigned grey = (unsigned(s.PackedImage[3 * p]) + s.PackedImage[3 * p + 1] + s.PackedImage[3 * p + 2]) / 3;
      s.LabelMap[p] = grey > 110 ? 1 : 0;
    }
    TraceSegmentation(s, CurrentAnalysisOptions());
    ComputeFeatures(s, CurrentAnalysisOptions());
    ComputeShapeFactors(s);
    // Mid-sized segments, so the enclosure check stays quick.
    s.Selected.assign(s.SegmentCount, 0);
    for (std::uint32_t seg = 0; seg < s.SegmentCount && s.SelectedCount < 150; ++seg)
      if (s.Features[seg][FeatureArea] >= 20 && s.Features[seg][FeatureArea] <= 3000) s.Selected[seg] = 1, ++s.SelectedCount;
    ASSERT_GT(s.SelectedCount, 20u);
  }

  // The outline encloses exactly seg's pixels and whole other segments (its holes and what
  // lies in them): every pixel of seg has its centre inside, and a segment with one pixel
  // centre inside has all of them inside. Web rows count down from the top: pixel row y has
  // its centre at web y = Height - y - 1/2.
  void ExpectEnclosesExactly(std::uint32_t seg, const std::vector<WebPoint>& polygon, const char* code) {
    ASSERT_GE(polygon.size(), 4u) << code << " segment " << seg;
    const Segmenter& s = Doc.Seg;
    const auto inside = [&](std::uint32_t p) {
      const long x = long(p % s.Width), y = long(p / s.Width);
      return InsidePolygon(polygon, 2 * x + 1, 2 * (long(s.Height) - y) - 1);
    };
    const auto pixelsOf = [&](std::uint32_t t) {
      return std::vector<std::uint32_t>(s.SegmentPixels.begin() + s.SegmentPixelStart[t],
                                        s.SegmentPixels.begin() + s.SegmentPixelStart[t + 1]);
    };
    for (std::uint32_t p : pixelsOf(seg))
      ASSERT_TRUE(inside(p)) << code << " segment " << seg << ": pixel " << p % s.Width << ", " << p / s.Width << " is outside its outline";
    long xmin = polygon[0].X, xmax = xmin, ymin = polygon[0].Y, ymax = ymin;
    for (const WebPoint& p : polygon) xmin = std::min(xmin, p.X), xmax = std::max(xmax, p.X), ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
    std::set<std::uint32_t> enclosed;
    for (long wy = ymin; wy < ymax; ++wy)
      for (long x = xmin; x < xmax; ++x) {
        const std::uint32_t p = std::uint32_t(x + long(s.Width) * (long(s.Height) - 1 - wy));
        if (s.LabelMap[p] != seg && inside(p)) enclosed.insert(s.LabelMap[p]);
      }
    for (std::uint32_t t : enclosed)
      for (std::uint32_t p : pixelsOf(t))
        ASSERT_TRUE(inside(p)) << code << " segment " << seg << " cuts through segment " << t << " at pixel " << p % s.Width << ", " << p / s.Width;
  }

  // The subpaths cover exactly seg's pixels: a pixel of the outline's bounding box has its
  // centre inside (by the even-odd rule) exactly when it belongs to seg.
  void ExpectCoversExactly(std::uint32_t seg, const std::vector<std::vector<WebPoint>>& subpaths) {
    ASSERT_GE(subpaths.front().size(), 4u) << "segment " << seg;
    const Segmenter& s = Doc.Seg;
    long xmin = subpaths[0][0].X, xmax = xmin, ymin = subpaths[0][0].Y, ymax = ymin;
    for (const WebPoint& p : subpaths.front()) xmin = std::min(xmin, p.X), xmax = std::max(xmax, p.X), ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
    std::uint32_t covered = 0;
    for (long wy = ymin; wy < ymax; ++wy)
      for (long x = xmin; x < xmax; ++x) {
        const std::uint32_t p = std::uint32_t(x + long(s.Width) * (long(s.Height) - 1 - wy));
        const bool inside = InsideEvenOdd(subpaths, 2 * x + 1, 2 * wy + 1);
        ASSERT_EQ(inside, s.LabelMap[p] == seg) << "segment " << seg << ", pixel " << x << ", " << p / s.Width;
        covered += inside ? 1 : 0;
      }
    EXPECT_EQ(covered, s.SegmentPixelStart[seg + 1] - s.SegmentPixelStart[seg]) << "segment " << seg;
  }

  CurrentDoc Doc;
};

TEST_F(PhotoCode, HtmlPolygonsEncloseTheirSegments) {
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = 0;
  GenerateCode();
  const std::vector<std::string> lines = CodeLines(g.Code);
  for (std::uint32_t seg = 0; seg < Doc.Seg.SegmentCount; ++seg) {
    if (!Doc.Seg.Selected[seg]) continue;
    const std::size_t at = std::size_t(g.CodeLine[seg]) + 2;
    ASSERT_EQ(lines[at], "<AREA SHAPE=\"POLY\" COORDS=") << "segment " << seg;
    ExpectEnclosesExactly(seg, ReadPairs(lines, at + 1, "HREF="), "HTML");
  }
}

TEST_F(PhotoCode, SvgPathsCoverExactlyTheirSegments) {
  CodeGenerator& g = TheCodeGenerator();
  GenerateCode();
  const std::vector<std::string> lines = CodeLines(g.Code);
  ASSERT_EQ(lines[0], "<svg width=\"451\" height=\"300\" viewBox=\"0 0 451 300\" xmlns=\"http://www.w3.org/2000/svg\" >");
  std::uint32_t withHoles = 0;
  for (std::uint32_t seg = 0; seg < Doc.Seg.SegmentCount; ++seg) {
    if (!Doc.Seg.Selected[seg]) continue;
    const std::size_t at = std::size_t(g.CodeLine[seg]) + 2;
    ASSERT_EQ(lines[at].rfind("<path d=\"M", 0), 0u) << "segment " << seg;
    const std::vector<std::vector<WebPoint>> subpaths = ReadPolygons(lines, at, " style=");
    withHoles += subpaths.size() > 1 ? 1 : 0;
    ExpectCoversExactly(seg, subpaths);
  }
  EXPECT_GT(withHoles, 5u) << "segments with holes";
}

// Thinning only ever drops vertices, so a reduced outline is made of original corners.
TEST_F(PhotoCode, ReducedOutlinesUseOnlyContourCorners) {
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = 0;
  GenerateCode();
  const std::vector<std::string> full = CodeLines(g.Code);
  const std::vector<std::int32_t> fullLines = g.CodeLine;
  g.PolyReduction.assign(g.PolyReduction.size(), 3);
  GenerateCode();
  const std::vector<std::string> reduced = CodeLines(g.Code);
  std::size_t dropped = 0;
  for (std::uint32_t seg = 0; seg < Doc.Seg.SegmentCount; ++seg) {
    if (!Doc.Seg.Selected[seg]) continue;
    const std::vector<WebPoint> all = ReadPairs(full, std::size_t(fullLines[seg]) + 3, "HREF=");
    const std::vector<WebPoint> few = ReadPairs(reduced, std::size_t(g.CodeLine[seg]) + 3, "HREF=");
    EXPECT_LE(few.size(), all.size());
    dropped += all.size() - few.size();
    std::set<std::pair<long, long>> corners;
    for (const WebPoint& p : all) corners.insert({p.X, p.Y});
    for (const WebPoint& p : few) EXPECT_TRUE(corners.count({p.X, p.Y})) << "segment " << seg << " (" << p.X << ", " << p.Y << ")";
  }
  EXPECT_GT(dropped, 0u) << "three passes thinned nothing";
}

}  // namespace
