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
  const auto value = unsigned(std::clamp<std::int64_t>(TruncateCoordinate(mean), 0, 255));
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", value);
  return digits;
}

}  // namespace

std::string SvgWriter::Write(CodeGenerator& g, const Segmenter& s) {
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
  Out_.Put("\" xmlns=\"http://www.w3.org/2000/svg\" >");
  Out_.NewLine();
}

// Three vertices on the path's first line, four on every later one.
void SvgWriter::WritePath(const CodeGenerator& g, const Segmenter& s, std::uint32_t seg) {
  const std::vector<std::uint32_t> V = ReducePolygon(s, seg, g.PolyReduction[seg]);
  const std::size_t count = V.size() - 1;
  if (count == 0) return;
  Out_.Put("<path d=\"M");
  for (std::size_t k = 1; k <= count; ++k) {
    const ContourPoint p = OuterContourPoint(s, seg, V[k]);
    Out_.Number(p.X);
    Out_.Put(" ");
    Out_.Number(std::int64_t{s.Height} - p.R);
    if (k == count) break;
    Out_.Put(" ");
    if ((k + 1) % 4 == 0) Out_.NewLine();
  }
  Out_.Put(" z\"");
  Out_.NewLine();
  Out_.Put(" style=\"fill:#");
  WriteFill(s, seg);
  Out_.Put("\"/>");
}

void SvgWriter::WriteFill(const Segmenter& s, std::uint32_t seg) {
  const SegmentFeatures& f = s.Features[seg];
  Out_.Put(HexByte(f[FeatureRedMean]));
  Out_.Put(HexByte(f[FeatureGreenMean]));
  Out_.Put(HexByte(f[FeatureBlueMean]));
}
