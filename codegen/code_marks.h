// Marks the HTML writer draws into the display buffer, so the user sees what each area of the
// image map will cover. Positions are image columns and pixel rows as the Segmenter counts
// them (not turned over). Every mark is clipped to the picture and written through
// DisplayOffset; with no display buffer nothing is drawn. The marks stay until the next
// rendering of the display repaints the buffer.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "codegen/area_geometry.h"

struct Segmenter;

// One mark the HTML writer asks for: the fitted circle or rectangle of an area, or the
// reduced outline V of segment Segment.
struct PolygonMark {
  std::uint32_t Segment = 0;
  std::vector<std::uint32_t> V;
};
using CodeMark = std::variant<CircleArea, RectangleArea, PolygonMark>;

// Draws the marks in the order they were asked for (later ones over earlier ones).
void DrawCodeMarks(Segmenter& s, const std::vector<CodeMark>& marks);

// A white disc at the centre and eight yellow discs on the circle.
void DrawCircleMarks(Segmenter& s, const CircleArea& circle);
// A red disc at each of the four corners.
void DrawRectangleMarks(Segmenter& s, const RectangleArea& rect);
// The curve overlay of the reduced outline V (see ReducePolygon), then a magenta disc at
// every vertex of V.
void DrawPolygonMarks(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V);
// A smoothed outline of the reduced polygon V of segment seg: between each pair of
// consecutive vertices a quadratic curve, bent towards the contour points it replaces.
void DrawCurveOverlay(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V);
