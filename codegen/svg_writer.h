// The SVG drawing of the selected segments: one filled path per selected segment, in segment
// order from 0 up, each outlining the segment's reduced outer contour and its reduced hole
// contours (subpaths filled by the even-odd rule, so a hole shows what lies under the
// drawing), filled with the segment's mean colour. The root's viewBox lets the drawing scale
// with its page. With SvgLinks each path is wrapped in a link carrying the texts the HTML
// areas use (link, target, alt text as the title): an image map that scales.
#pragma once

#include <string>

#include "codegen/code_text.h"
#include "codegen/segment_rings.h"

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
  void WriteSubpath(const Segmenter& s, const ContourSpan& contour, const std::vector<std::uint32_t>& V);
  void OpenLink(const CodeGenerator& g, std::uint32_t seg);
  void WriteFill(const Segmenter& s, std::uint32_t seg);

  CodeText Out_;
  HoleContours Holes_;
};
