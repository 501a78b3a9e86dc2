#include "codegen/code_generator.h"

#include "model/shell.h"
#include "codegen/html_writer.h"
#include "codegen/svg_writer.h"
#include "model/segmenter.h"
#include "document/tilvax_doc.h"

CodeGenerator& TheCodeGenerator() {
  static CodeGenerator generator;
  return generator;
}

void ResetCodeGenerator() { TheCodeGenerator() = CodeGenerator{}; }

bool CodeOutputActive() { return TheCodeGenerator().CodeOutputActive != 0; }

void RegenerateCode() {
  if (CodeOutputActive()) TheCodeGenerator().Generate();
}

bool HasSegmentSettings(const CodeGenerator& g, std::uint32_t seg) {
  return seg < g.KnownSegmentCount && seg < g.AreaType.size();
}

namespace {

// The arrays the writers read, all present for every segment: what a complete analysis
// leaves. A tracing without features (a drag preview) does not count.
bool HasCompleteAnalysis(const Segmenter& s) {
  return s.SegmentCount > 0 && s.Features.size() >= s.SegmentCount &&
         s.OuterContourStart.size() > s.SegmentCount;
}

}  // namespace

void CodeGenerator::SyncSegments() {
  const Segmenter* s = CurrentSegmenter();
  if (s == nullptr) return;
  if (!CodeLine.empty() && KnownSegmentCount == s->SegmentCount) return;
  KnownSegmentCount = s->SegmentCount;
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

void CodeGenerator::Generate() {
  const Segmenter* s = CurrentSegmenter();
  if (s == nullptr || !HasCompleteAnalysis(*s)) return;
  SyncSegments();
  if (SvgMode) {
    WriteSvg();
  } else {
    WriteHtml();
  }
  if (SaveToFile) SaveCode(OutputFileName, Code);
  // The HTML writer has drawn its marks into the display buffer.
  RepaintViews(CurrentDocument);
}

void CodeGenerator::WriteSvg() {
  const Segmenter* s = CurrentSegmenter();
  if (s == nullptr || !HasCompleteAnalysis(*s) || KnownSegmentCount != s->SegmentCount) return;
  Code = SvgWriter().Write(*this, *s);
}

void CodeGenerator::WriteHtml() {
  Segmenter* s = CurrentSegmenter();
  if (s == nullptr || !HasCompleteAnalysis(*s) || KnownSegmentCount != s->SegmentCount) return;
  const std::string src = ImageSourceText();
  Code = HtmlWriter().Write(*this, *s, src, MapName(DocumentFilePath(CurrentDocument)));
}
