#include "operations/code_output.h"

#include "base/safe_write.h"
#include "codegen/code_generator.h"
#include "codegen/code_marks.h"
#include "document/tilvax_doc.h"
#include "model/shell.h"
#include "operations/code_panel_state.h"

void SyncCodeSegments(CodeGenerator& g) {
  if (const Segmenter* s = CurrentSegmenter()) g.SyncSegments(s->SegmentCount);
}

void WriteCurrentSvg(CodeGenerator& g) {
  if (const Segmenter* s = CurrentSegmenter()) g.WriteSvg(*s);
}

void WriteCurrentHtml(CodeGenerator& g) {
  Segmenter* s = CurrentSegmenter();
  if (s == nullptr) return;
  DrawCodeMarks(*s, g.WriteHtml(*s, DocumentFilePath(CurrentDocument)));
}

namespace {

// Only the window's entry points hold or mark the code, all on the user-interface thread; an
// analysis on a worker thread (the command line's batch) never gets past CodeOutputActive().
struct CodeDeferral {
  int Holds = 0;
  bool Stale = false;
  std::uint64_t Generations = 0;
};

CodeDeferral& Deferral() {
  static CodeDeferral deferral;
  return deferral;
}

}  // namespace

void GenerateCode() {
  CodeGenerator& g = TheCodeGenerator();
  const Segmenter* s = CurrentSegmenter();
  if (s == nullptr || !HasCompleteAnalysis(*s)) return;
  Deferral().Stale = false;
  ++Deferral().Generations;
  g.SyncSegments(s->SegmentCount);
  if (g.SvgMode) {
    WriteCurrentSvg(g);
  } else {
    WriteCurrentHtml(g);
  }
  if (g.SaveToFile) SaveCode(g.OutputFileName, g.Code);
  // The HTML marks are in the display buffer now.
  RepaintViews(CurrentDocument);
}

bool StreamCodeFile(CodeGenerator& g, const std::string& f) {
  const Segmenter* s = CurrentSegmenter();
  if (s != nullptr && HasCompleteAnalysis(*s)) g.SyncSegments(s->SegmentCount);
  return WriteFileSafely(f, [&g, s](std::FILE* out) {
           if (s != nullptr) g.StreamCode(*s, DocumentFilePath(CurrentDocument), out);
           // True even without a document: nothing is written then, and the result depends on the
           // file alone.
           return true;
         }) == WriteOutcome::Written;
}

void RegenerateCode() {
  if (!CodeOutputActive()) return;
  if (Deferral().Holds > 0) {
    Deferral().Stale = true;
    return;
  }
  GenerateCode();
}

std::uint64_t CodeGenerationCount() { return Deferral().Generations; }

CodeHold::CodeHold() { ++Deferral().Holds; }

CodeHold::~CodeHold() {
  if (--Deferral().Holds > 0) return;
  if (GenerateStaleCode()) RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

void MarkCodeStale() {
  if (CodeOutputActive()) Deferral().Stale = true;
}

bool GenerateStaleCode() {
  if (!Deferral().Stale || Deferral().Holds > 0) return false;
  Deferral().Stale = false;
  if (!CodeOutputActive()) return false;
  const std::uint64_t before = Deferral().Generations;
  GenerateCode();
  return Deferral().Generations != before;
}

// The code goes out byte for byte (binary mode: its CR LF breaks stay as they are), followed
// by one tab.
bool SaveCode(const std::string& f, const std::string& code) {
  // The tab goes onto a temporary copy, so the caller's text keeps its length.
  const WriteOutcome outcome = WriteFileSafely(f, code + '\t');
  if (outcome == WriteOutcome::NotOpened) {
    ShowMessage("\nThe file : \n\n" + f + "\n\ncould not be opened for saving of code " + "  \n\n", "File Open error !");
    return false;
  }
  if (outcome == WriteOutcome::NotWritten) {
    ShowMessage("\nNot all Code was written to the file : \n\n" + f + "\n\n", "File write error !");
    return false;
  }
  return true;
}
