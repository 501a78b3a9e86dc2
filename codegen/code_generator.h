// The code generator: turns the selected segments of a Segmenter into an HTML image map or an
// SVG drawing. It writes text only; saving, the marks on the image and the repaint belong to
// the code operations.
//
// The code panel keeps one CodeGenerator for the whole run. Its per-segment settings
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
#include <cstdio>
#include <string>
#include <vector>

#include "codegen/code_marks.h"

struct Segmenter;

enum AreaTypeKind : std::int32_t { AreaCircle = 0, AreaRectangle = 1, AreaPolygon = 2, AreaAutoChoice = 3 };

// PolyReduction runs from 0 to this many thinning passes.
inline constexpr std::uint32_t MaxPolyReduction = 15;

struct CodeGenerator {
  std::uint8_t CodeOutputActive = 0;  // 1 while the code panel is open
  std::uint8_t SaveToFile = 0;        // write Code to OutputFileName after every generation
  std::uint8_t SvgMode = 1;           // 1 SVG, 0 HTML
  std::uint8_t SvgLinks = 0;          // 1: each SVG path inside a link with its segment's texts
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

  // Makes the per-segment settings match a segmentation of segmentCount segments.
  void SyncSegments(std::uint32_t segmentCount);
  // Replace Code with s's SVG drawing / HTML image map; nothing before s's first complete
  // analysis or while the settings are not synced to it. WriteHtml returns the marks of the
  // fitted shapes for the caller to draw. imagePath is the image file the map refers to.
  void WriteSvg(const Segmenter& s);
  std::vector<CodeMark> WriteHtml(const Segmenter& s, const std::string& imagePath);
  // The same code (SVG or HTML as SvgMode says) written straight to `out`, without keeping it
  // in Code and without marks; false, writing nothing, where WriteSvg/WriteHtml write nothing.
  bool StreamCode(const Segmenter& s, const std::string& imagePath, std::FILE* out);
  // The image path written after SRC; may lower PathStrip to the number of directories the
  // path really has.
  std::string ImageSourceText(const std::string& imagePath);
  // OutputFileName = the image's path with the extension of the current code type.
  void ResetFileName(const std::string& imagePath);
  // Replaces the extension of OutputFileName's file name with "svg" or "htm".
  void SetExtension();
};

// The arrays the writers read, all present for every segment: what a complete analysis
// leaves. A tracing without features (a drag preview) does not count.
bool HasCompleteAnalysis(const Segmenter& s);

// True when segment seg of the current document has per-segment settings (a panel control
// acting on CurrentSegment must check this first).
bool HasSegmentSettings(const CodeGenerator& g, std::uint32_t seg);

// The file name without directory and without the part from its last "." on.
std::string MapName(const std::string& path);
// The SRC text of path for a given strip count; strip is lowered when the path has fewer
// directories than asked for.
std::string StripImagePath(const std::string& path, std::int32_t& strip);
// name with its extension replaced by ext (a name without one gets "." ext; empty stays empty).
std::string WithExtension(const std::string& name, const std::string& ext);
