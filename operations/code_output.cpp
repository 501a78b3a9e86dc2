#include "operations/code_output.h"

#include <cstdio>
#include <memory>

#include "codegen/code_generator.h"
#include "codegen/code_marks.h"
#include "document/tilvax_doc.h"
#include "model/shell.h"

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

void GenerateCode() {
  CodeGenerator& g = TheCodeGenerator();
  const Segmenter* s = CurrentSegmenter();
  if (s == nullptr || !HasCompleteAnalysis(*s)) return;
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

void RegenerateCode() {
  if (CodeOutputActive()) GenerateCode();
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The code goes out byte for byte (binary mode: its CR LF breaks stay as they are), followed
// by one tab. A write counts as done only once the file is closed without error: a full disk
// often shows only when the last buffer is flushed.
bool SaveCode(const std::string& f, const std::string& code) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(f.c_str(), "wb"));
  if (!file) {
    ShowMessage("\nThe file : \n\n" + f + "\n\ncould not be opened for saving of code " + "  \n\n", "File Open error !");
    return false;
  }
  std::size_t written = std::fwrite(code.data(), 1, code.size(), file.get());
  if (std::fputc('\t', file.get()) != EOF) ++written;
  const bool flushed = std::fclose(file.release()) == 0;
  if (written < code.size() + 1 || !flushed) {
    ShowMessage("\nNot all Code was written to the file : \n\n" + f + "\n\n", "File write error !");
    return false;
  }
  return true;
}
