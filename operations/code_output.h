// Producing the HTML/SVG code of the current document: syncing the generator's per-segment
// settings, writing, drawing the HTML marks, saving and repainting.
#pragma once

#include <string>

struct CodeGenerator;

// The one entry that produces code: sync, write SVG or HTML (and draw the HTML marks), save
// if asked, repaint. Does nothing without a current document or before its first complete
// analysis.
void GenerateCode();
// GenerateCode while the code panel is open: the call every change of segments or
// selection ends with.
void RegenerateCode();
// The generator's per-segment settings sized for the current document's segments.
void SyncCodeSegments(CodeGenerator& g);
// g.Code = the current document's SVG drawing / HTML image map (with its marks drawn);
// expects SyncCodeSegments to have run.
void WriteCurrentSvg(CodeGenerator& g);
void WriteCurrentHtml(CodeGenerator& g);
// Writes code followed by one tab to file f; on failure shows the message box and returns
// false. The generator is never touched.
bool SaveCode(const std::string& f, const std::string& code);
