// The SVG drawing of the selected segments: one filled path per selected segment, in segment
// order from 0 up, each outlining the segment's reduced outer contour and filled with the
// segment's mean colour.
#pragma once

#include <string>

#include "codegen/code_text.h"

struct CodeGenerator;
struct Segmenter;

class SvgWriter {
 public:
  // The whole drawing; fills g.CodeLine[0 .. SegmentCount-1] on the way.
  std::string Write(CodeGenerator& g, const Segmenter& s);
  // Write sends its text to `out` and returns an empty string.
  void StreamTo(std::FILE* out) { Out_.StreamTo(out); }

 private:
  void WriteHeader(const Segmenter& s);
  void WritePath(const CodeGenerator& g, const Segmenter& s, std::uint32_t seg);
  void WriteFill(const Segmenter& s, std::uint32_t seg);

  CodeText Out_;
};
