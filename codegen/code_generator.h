// The code generator: turns the selected segments of the current document into an HTML
// image map or an SVG drawing.
//
// One CodeGenerator lives for the whole run (TheCodeGenerator()). Its per-segment settings
// (PolyReduction, AreaType, CodeLine, Links, Targets, AltTexts) belong to the segment numbers
// of the current document: they hold KnownSegmentCount entries each (CodeLine one more) and
// are rebuilt with defaults whenever the document's SegmentCount differs (SyncSegments).
//
// Coordinates written into the code count downwards from the top of the picture: a pixel row
// y (circle centres, rectangle corners) is written as Height-1-y, a contour vertex row r (a
// pixel corner, used by polygons and SVG paths) as Height-r, so an outline written from the
// contour lies exactly on its segment when the code is laid over the image.
// Every line of Code ends with CR LF; numbers are plain decimal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Segmenter;
class CTilvaxDoc;

enum AreaTypeKind : std::int32_t { AreaCircle = 0, AreaRectangle = 1, AreaPolygon = 2, AreaAutoChoice = 3 };

// PolyReduction runs from 0 to this many thinning passes.
inline constexpr std::uint32_t MaxPolyReduction = 15;

struct CodeGenerator {
  std::uint8_t CodeOutputActive = 0;  // 1 while the code panel is open
  std::uint8_t SaveToFile = 0;        // write Code to OutputFileName after every generation
  std::uint8_t SvgMode = 1;           // 1 SVG, 0 HTML
  std::string Code;                   // the last generated code
  std::string OutputFileName;
  std::int32_t PathStrip = 0;         // leading directories dropped from the SRC path
  std::uint32_t KnownSegmentCount = 0;
  std::vector<std::uint32_t> PolyReduction;  // [KnownSegmentCount], 0 .. MaxPolyReduction
  std::vector<std::int32_t> AreaType;        // [KnownSegmentCount], AreaTypeKind
  std::vector<std::int32_t> CodeLine;        // [KnownSegmentCount+1]: line (from 0) just before segment s's block
  std::vector<std::string> Links;            // [KnownSegmentCount]
  std::vector<std::string> Targets;          // [KnownSegmentCount]
  std::vector<std::string> AltTexts;         // [KnownSegmentCount]
  // Credit link written after the closed map; nothing is written while it is empty.
  std::string CreditLink;

  // Makes the per-segment settings match the current document's segment count.
  void SyncSegments();
  // The one entry that produces code: sync, write SVG or HTML, save if asked, repaint.
  // Does nothing without a current document or before its first complete analysis.
  void Generate();
  // Replace Code with the current document's SVG drawing / HTML image map. WriteHtml also
  // marks the fitted shapes in the display buffer. Both expect SyncSegments to have run.
  void WriteSvg();
  void WriteHtml();
  // The image path written after SRC; may lower PathStrip to the number of directories the
  // path really has.
  std::string ImageSourceText();
  // OutputFileName = the document's path with the extension of the current code type.
  void ResetFileName();
  // Replaces the extension of OutputFileName's file name with "svg" or "htm".
  void SetExtension();
  // Writes code followed by one tab to file f; on failure shows the message box and returns
  // false. Code and the settings are never touched.
  bool SaveCode(const std::string& f, const std::string& code);
};

// The generator of the running program.
CodeGenerator& TheCodeGenerator();
// Back to the start values (tests, and a fresh start).
void ResetCodeGenerator();

// True while the code panel is open; other parts regenerate only then.
bool CodeOutputActive();
// "If code output is active, regenerate the code": the call every analysis run and every
// selection change ends with.
void RegenerateCode();

// True when segment seg of the current document has per-segment settings (a panel control
// acting on CurrentSegment must check this first).
bool HasSegmentSettings(const CodeGenerator& g, std::uint32_t seg);

// The path of the document's image file (empty when it has none).
std::string DocumentFilePath(const CTilvaxDoc* doc);
// The file name without directory and without the part from its last "." on.
std::string MapName(const std::string& path);
// The SRC text of path for a given strip count; strip is lowered when the path has fewer
// directories than asked for.
std::string StripImagePath(const std::string& path, std::int32_t& strip);
// name with its extension replaced by ext (a name without one gets "." ext; empty stays empty).
std::string WithExtension(const std::string& name, const std::string& ext);
