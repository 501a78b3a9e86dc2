/*
 * Hands the per-segment settings and a finished segmentation to a short-lived SVG or HTML writer.
 * SyncSegments has to run first, because the writing methods do nothing unless KnownSegmentCount
 * equals the segmentation's SegmentCount. WriteSvg and WriteHtml replace Code, while StreamCode
 * sends the text to an open file.
 */
#include "codegen/code_generator.h"

#include "base/release_storage.h"
#include "codegen/html_writer.h"
#include "codegen/svg_writer.h"
#include "model/segmenter.h"

bool HasSegmentSettings(const CodeGenerator& g, std::uint32_t seg) {
  return seg < g.KnownSegmentCount && seg < g.AreaType.size();
}

bool HasCompleteAnalysis(const Segmenter& s) {
  // The strict > asks for one start more than there are segments: 3 segments need 3 features but 4
  // starts.
  return s.SegmentCount > 0 && s.Features.size() >= s.SegmentCount &&
         s.OuterContourStart.size() > s.SegmentCount;
}

void CodeGenerator::SyncSegments(std::uint32_t segmentCount) {
  // CodeLine is empty only before the first sync, so even a count of 0 then gets its single entry.
  // Later, an equal count keeps all settings, even for a different segmentation.
  if (!CodeLine.empty() && KnownSegmentCount == segmentCount) return;
  KnownSegmentCount = segmentCount;
  const std::size_t n = KnownSegmentCount;
  PolyReduction.assign(n, 0);
  AreaType.assign(n, AreaPolygon);
  CodeLine.assign(n + 1, 0);
  Links.assign(n, std::string());
  Targets.assign(n, " ");
  AltTexts.assign(n, std::string());
  for (std::size_t seg = 0; seg < n; ++seg) {
    Links[seg] = "Ref#" + std::to_string(seg);
    AltTexts[seg] = "Text" + std::to_string(seg);
  }
}

void CodeGenerator::WriteSvg(const Segmenter& s) {
  if (!HasCompleteAnalysis(s) || KnownSegmentCount != s.SegmentCount) return;
  // The old code goes first: a noise image's code is tens of megabytes.
  ReleaseStorage(Code);
  Code = SvgWriter().Write(*this, s);
}

std::vector<CodeMark> CodeGenerator::WriteHtml(const Segmenter& s, const std::string& imagePath) {
  if (!HasCompleteAnalysis(s) || KnownSegmentCount != s.SegmentCount) return {};
  const std::string src = ImageSourceText(imagePath);
  HtmlWriter writer;
  ReleaseStorage(Code);
  Code = writer.Write(*this, s, src, MapName(imagePath));
  return writer.TakeMarks();
}

bool CodeGenerator::StreamCode(const Segmenter& s, const std::string& imagePath, std::FILE* out) {
  if (!HasCompleteAnalysis(s) || KnownSegmentCount != s.SegmentCount) return false;
  if (SvgMode) {
    SvgWriter writer;
    // Set before Write, so that full blocks can leave during writing instead of piling up in
    // memory.
    writer.StreamTo(out);
    writer.Write(*this, s);
  } else {
    const std::string src = ImageSourceText(imagePath);
    HtmlWriter writer;
    writer.StreamTo(out);
    writer.Write(*this, s, src, MapName(imagePath));
  }
  return true;
}
