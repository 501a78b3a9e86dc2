#include "codegen/html_writer.h"

#include <algorithm>

#include "codegen/area_geometry.h"
#include "codegen/code_generator.h"
#include "codegen/code_marks.h"
#include "codegen/polygon_reduction.h"
#include "model/segmenter.h"

namespace {

std::int32_t ResolvedAreaType(const CodeGenerator& g, const Segmenter& s, std::uint32_t seg) {
  const std::int32_t type = g.AreaType[seg];
  return type == AreaAutoChoice ? ResolveAutoChoice(s.Features[seg]) : type;
}

// Corner coordinates are compared as unsigned 32-bit numbers, so a corner off the left or
// bottom edge counts as the largest. An axis-aligned rectangle has only two distinct values
// per axis, so this only decides which of the two is written first; browsers order a RECT's
// corners themselves.
std::uint32_t AsUnsigned(std::int64_t v) { return std::uint32_t(v); }

}  // namespace

std::string HtmlWriter::Write(CodeGenerator& g, const Segmenter& s, const std::string& src, const std::string& name) {
  Out_.Put("<IMG SRC=\"");
  Out_.PutEscaped(src);
  Out_.Put("\" USEMAP=\"#");
  Out_.PutEscaped(name);
  Out_.Put("\">");
  Out_.NewLine();
  Out_.Put("<MAP NAME=\"");
  Out_.PutEscaped(name);
  Out_.Put("\">");
  // One mark per area: room for exactly that many, since growing by doubling would hold up
  // to three times as much on a noise image's quarter of a million areas.
  if (KeepMarks_) {
    std::size_t areas = 0;
    for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) areas += IsSelected(s, seg) ? 1 : 0;
    Marks_.reserve(areas);
  }
  for (std::uint32_t seg = s.SegmentCount; seg-- > 0;) {
    g.CodeLine[seg] = Out_.Line();
    if (!IsSelected(s, seg)) continue;
    Out_.NewLine();
    Out_.NewLine();
    switch (ResolvedAreaType(g, s, seg)) {
      case AreaCircle: WriteCircle(s, seg); break;
      case AreaRectangle: WriteRectangle(s, seg); break;
      default: WritePolygon(g, s, seg); break;
    }
    Out_.NewLine();
    WriteAttributes(g, seg);
  }
  WriteClosing(g);
  return Out_.Take();
}

void HtmlWriter::PixelPosition(const Segmenter& s, std::int64_t x, std::int64_t r) {
  Out_.Number(x);
  Out_.Put(",");
  Out_.Number(std::int64_t{s.Height} - 1 - r);
}

void HtmlWriter::CornerPosition(const Segmenter& s, std::int64_t x, std::int64_t r) {
  Out_.Number(x);
  Out_.Put(",");
  Out_.Number(std::int64_t{s.Height} - r);
}

void HtmlWriter::WriteCircle(const Segmenter& s, std::uint32_t seg) {
  const CircleArea circle = FitCircle(s.Features[seg]);
  if (KeepMarks_) Marks_.emplace_back(circle);
  Out_.Put("<AREA SHAPE=\"CIRCLE\" COORDS=\"");
  PixelPosition(s, circle.Centre.X, circle.Centre.R);
  Out_.Put(",");
  Out_.Number(circle.Radius);
  Out_.Put("\"");
}

void HtmlWriter::WriteRectangle(const Segmenter& s, std::uint32_t seg) {
  const RectangleArea rect = FitRectangle(s.Features[seg]);
  if (KeepMarks_) Marks_.emplace_back(rect);
  if (IsAxisAligned(rect)) {
    std::uint32_t xmin = AsUnsigned(rect.Corners[0].X), xmax = xmin;
    std::uint32_t rmin = AsUnsigned(rect.Corners[0].R), rmax = rmin;
    for (const AreaPoint& p : rect.Corners) {
      xmin = std::min(xmin, AsUnsigned(p.X)), xmax = std::max(xmax, AsUnsigned(p.X));
      rmin = std::min(rmin, AsUnsigned(p.R)), rmax = std::max(rmax, AsUnsigned(p.R));
    }
    Out_.Put("<AREA SHAPE=\"RECT\" COORDS=\"");
    PixelPosition(s, std::int32_t(xmin), std::int32_t(rmin));
    Out_.Put(", ");
    PixelPosition(s, std::int32_t(xmax), std::int32_t(rmax));
    Out_.Put("\"");
    return;
  }
  Out_.Put("<AREA SHAPE=\"POLY\" COORDS=\"");
  for (std::size_t k = 0; k < rect.Corners.size(); ++k) {
    if (k > 0) Out_.Put(", ");
    PixelPosition(s, rect.Corners[k].X, rect.Corners[k].R);
  }
  Out_.Put("\"");
}

// Seven vertices on the first coordinate line, eight on every later one.
void HtmlWriter::WritePolygon(const CodeGenerator& g, const Segmenter& s, std::uint32_t seg) {
  Out_.Put("<AREA SHAPE=\"POLY\" COORDS=");
  Out_.NewLine();
  Out_.Put("\"");
  std::vector<std::uint32_t> V = ReducePolygon(s, seg, g.PolyReduction[seg]);
  const std::size_t count = V.size() - 1;
  for (std::size_t k = 1; k <= count; ++k) {
    const ContourPoint p = OuterContourPoint(s, seg, V[k]);
    CornerPosition(s, p.X, p.R);
    if (k == count) break;
    Out_.Put(", ");
    if ((k + 1) % 8 == 0) Out_.NewLine();
  }
  Out_.Put("\"");
  if (KeepMarks_) Marks_.emplace_back(PolygonMark{seg, std::move(V)});
}

// An empty link makes the area inactive (NOREF) and a target then means nothing, so none is
// written; an empty alternative text is left out.
void HtmlWriter::WriteAttributes(const CodeGenerator& g, std::uint32_t seg) {
  const std::string& link = g.Links[seg];
  const std::string& target = g.Targets[seg];
  const std::string& alt = g.AltTexts[seg];
  if (link.empty()) {
    Out_.Put("NOREF=\"");
  } else {
    Out_.Put("HREF=\"");
    Out_.Put(link);
  }
  if (!link.empty() && !target.empty()) {
    Out_.Put("\"");
    Out_.NewLine();
    Out_.Put("Target=\"");
    Out_.Put(target);
  }
  if (!alt.empty()) {
    Out_.Put("\"");
    Out_.NewLine();
    Out_.Put("ALT=\"");
    Out_.Put(alt);
  }
  Out_.Put("\">");
}

void HtmlWriter::WriteClosing(const CodeGenerator& g) {
  Out_.NewLine();
  Out_.NewLine();
  Out_.Put("</MAP>");
  Out_.NewLine();
  if (g.CreditLink.empty()) return;
  Out_.Put("<A HREF=\"");
  Out_.Put(g.CreditLink);
  Out_.Put("\">");
  Out_.Put(g.CreditLink);
  Out_.Put("</A>");
  Out_.NewLine();
}
