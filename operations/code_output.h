// Producing the HTML/SVG code of the current document: syncing the generator's per-segment
// settings, writing, drawing the HTML marks, saving and repainting.
#pragma once

#include <cstdint>
#include <string>

struct CodeGenerator;

// The one entry that produces code: sync, write SVG or HTML (and draw the HTML marks), save
// if asked, repaint. Does nothing without a current document or before its first complete
// analysis.
void GenerateCode();
// GenerateCode while the code panel is open: the call every change of segments or
// selection ends with. Under a CodeHold it only notes that the code is stale.
void RegenerateCode();
// How many times GenerateCode has produced code in this run: one change, one generation.
std::uint64_t CodeGenerationCount();

// One change made of several steps (a merge re-analyses, then selects the merged segment):
// while a hold lasts RegenerateCode only notes that the code is stale, and the end of the
// outermost hold generates it once and refreshes the code panel. User-interface thread only.
class CodeHold {
 public:
  CodeHold();
  ~CodeHold();
  CodeHold(const CodeHold&) = delete;
  CodeHold& operator=(const CodeHold&) = delete;
};
// A drag step that changed what the code shows (a stroke in Select mode, the trackbar moving
// a selection threshold): the code waits for the end of the drag.
void MarkCodeStale();
// The end of a drag: the code generated once if a step left it stale (and the panel is
// open); true when it was.
bool GenerateStaleCode();
// The generator's per-segment settings sized for the current document's segments.
void SyncCodeSegments(CodeGenerator& g);
// g.Code = the current document's SVG drawing / HTML image map (with its marks drawn);
// expects SyncCodeSegments to have run.
void WriteCurrentSvg(CodeGenerator& g);
void WriteCurrentHtml(CodeGenerator& g);
// The current document's code of g's type written straight to file f (no tab after it), as
// GenerateCode would make it but without keeping it in g.Code or drawing the HTML marks: for
// files whose display buffer has been written already. Syncs the per-segment settings first
// unless they match. An analysis without code gives an empty file. False when not written.
bool StreamCodeFile(CodeGenerator& g, const std::string& f);
// Writes code followed by one tab to file f; on failure shows the message box and returns
// false. The generator is never touched.
bool SaveCode(const std::string& f, const std::string& code);
