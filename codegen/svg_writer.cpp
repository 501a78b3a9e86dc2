#include "codegen/svg_writer.h"

#include <algorithm>
#include <cstdio>

#include "codegen/area_geometry.h"
#include "codegen/code_generator.h"
#include "codegen/polygon_reduction.h"
#include "model/segmenter.h"

namespace {

// A colour mean as two lowercase hex digits.
std::string HexByte(float mean) {
  // Clamping keeps the number to two digits, all the buffer holds besides its terminator: 300
  // gives "ff".
  const auto value = unsigned(std::clamp<std::int64_t>(TruncateCoordinate(mean), 0, 255));
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", value);
  return digits;
}

}  // namespace

std::string SvgWriter::Write(CodeGenerator& g, const Segmenter& s) {
  Holes_ = IndexHoleContours(s);
  WriteHeader(s);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    g.CodeLine[seg] = Out_.Line();
    if (!IsSelected(s, seg)) continue;
    Out_.NewLine();
    Out_.NewLine();
    WritePath(g, s, seg);
  }
  Out_.Put("\r\n\r\n</svg>\r\n");
  return Out_.Take();
}

void SvgWriter::WriteHeader(const Segmenter& s) {
  Out_.Put("<svg width=\"");
  Out_.Number(s.Width);
  Out_.Put("\" height=\"");
  Out_.Number(s.Height);
  Out_.Put("\" viewBox=\"0 0 ");
  Out_.Number(s.Width);
  Out_.Put(" ");
  Out_.Number(s.Height);
  Out_.Put("\" xmlns=\"http://www.w3.org/2000/svg\" >");
  Out_.NewLine();
}

// The outer contour's subpath, then one for each hole contour that keeps a vertex; with
// holes the even-odd rule leaves their insides open. A segment whose outer contour keeps no
// vertex is left out altogether.
void SvgWriter::WritePath(const CodeGenerator& g, const Segmenter& s, std::uint32_t seg) {
  const std::uint32_t passes = g.PolyReduction[seg];
  const std::vector<std::uint32_t> V = ReducePolygon(s, seg, passes);
  if (V.size() == 1) return;
  const bool linked = g.SvgLinks != 0;
  if (linked) OpenLink(g, seg);
  Out_.Put("<path d=\"");
  WriteSubpath(s, OuterContour(s, seg), V);
  bool holes = false;
  if (std::size_t{seg} + 1 < Holes_.Start.size())
    for (std::uint32_t k = Holes_.Start[seg]; k < Holes_.Start[seg + 1]; ++k) {
      const ContourSpan hole = InnerContour(s, Holes_.List[k]);
      const std::vector<std::uint32_t> W = ReduceContour(hole, passes);
      if (W.size() == 1) continue;
      Out_.Put(" z");
      Out_.NewLine();
      WriteSubpath(s, hole, W);
      holes = true;
    }
  Out_.Put(" z\"");
  if (holes) Out_.Put(" fill-rule=\"evenodd\"");
  Out_.NewLine();
  Out_.Put(" style=\"fill:#");
  WriteFill(s, seg);
  Out_.Put("\"/>");
  if (linked) Out_.Put("</a>");
}

// "M" and the reduced vertices: three on the subpath's first line, four on every later one.
void SvgWriter::WriteSubpath(const Segmenter& s, const ContourSpan& contour, const std::vector<std::uint32_t>& V) {
  const std::size_t count = V.size() - 1;
  Out_.Put("M");
  for (std::size_t k = 1; k <= count; ++k) {
    const ContourPoint p = contour.At(V[k]);
    Out_.Number(p.X);
    Out_.Put(" ");
    Out_.Number(std::int64_t{s.Height} - p.R);
    if (k == count) break;
    Out_.Put(" ");
    if ((k + 1) % 4 == 0) Out_.NewLine();
  }
}

// As the HTML area: no link without a link text (the anchor then only carries the title), a
// target only beside a link, the alternative text as the title a viewer shows on hovering.
// The texts are the user's, so they are escaped: the drawing must stay well-formed XML.
void SvgWriter::OpenLink(const CodeGenerator& g, std::uint32_t seg) {
  const std::string& link = g.Links[seg];
  const std::string& target = g.Targets[seg];
  const std::string& alt = g.AltTexts[seg];
  Out_.Put("<a");
  if (!link.empty()) {
    Out_.Put(" href=\"");
    Out_.PutEscaped(link);
    Out_.Put("\"");
    if (!target.empty()) {
      Out_.Put(" target=\"");
      Out_.PutEscaped(target);
      Out_.Put("\"");
    }
  }
  Out_.Put(">");
  if (!alt.empty()) {
    Out_.Put("<title>");
    Out_.PutEscaped(alt);
    Out_.Put("</title>");
  }
  Out_.NewLine();
}

void SvgWriter::WriteFill(const Segmenter& s, std::uint32_t seg) {
  const SegmentFeatures& f = s.Features[seg];
  Out_.Put(HexByte(f[FeatureRedMean]));
  Out_.Put(HexByte(f[FeatureGreenMean]));
  Out_.Put(HexByte(f[FeatureBlueMean]));
}
