// The HTML image map of the selected segments: the image tag, then one AREA per selected
// segment from the highest segment number down, then the closing of the map.
// Each area is a circle, a rectangle or a polygon (AreaType, Auto Choice resolved from the
// features) with its link, target frame and alternative text. The writer only produces text;
// the marks that show each fitted shape on the image are returned for the caller to draw.
#pragma once

#include <string>
#include <vector>

#include "codegen/code_marks.h"
#include "codegen/code_text.h"

struct CodeGenerator;
struct Segmenter;

class HtmlWriter {
 public:
  // src: the path written after SRC; name: the map's name. Fills
  // g.CodeLine[0 .. SegmentCount-1] on the way.
  std::string Write(CodeGenerator& g, const Segmenter& s, const std::string& src, const std::string& name);
  // The marks of the last Write, in the order the areas were written.
  std::vector<CodeMark> TakeMarks() { return std::move(Marks_); }
  // Write sends its text to `out` and returns an empty string; no marks are kept (a written
  // file has no use for them, and a noise image's polygons would double the memory).
  void StreamTo(std::FILE* out) {
    Out_.StreamTo(out);
    KeepMarks_ = false;
  }

 private:
  void WriteCircle(const Segmenter& s, std::uint32_t seg);
  void WriteRectangle(const Segmenter& s, std::uint32_t seg);
  void WritePolygon(const CodeGenerator& g, const Segmenter& s, std::uint32_t seg);
  void WriteAttributes(const CodeGenerator& g, std::uint32_t seg);
  void WriteClosing(const CodeGenerator& g);
  // x "," H-1-r: a position computed from pixel centres.
  void PixelPosition(const Segmenter& s, std::int64_t x, std::int64_t r);
  // x "," H-r: a contour vertex, a pixel corner.
  void CornerPosition(const Segmenter& s, std::int64_t x, std::int64_t r);

  CodeText Out_;
  std::vector<CodeMark> Marks_;
  bool KeepMarks_ = true;
};
