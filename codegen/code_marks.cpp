#include "codegen/code_marks.h"

#include <algorithm>
#include <cmath>

#include "codegen/polygon_reduction.h"
#include "display/render.h"
#include "model/segmenter.h"

namespace {

struct MarkColour {
  std::uint8_t Blue, Green, Red;
};

constexpr MarkColour White{255, 255, 255};
constexpr MarkColour Yellow{0, 255, 255};
constexpr MarkColour Red{0, 0, 255};
constexpr MarkColour Magenta{255, 0, 255};
constexpr MarkColour Cyan{255, 255, 0};

// The single-precision pi the circle marks are placed with.
constexpr float MarkPi = 3.1415925f;
// How far the curve's control point is pushed past the mean of the replaced contour points:
// enough for the curve itself to pass near them.
constexpr double CurveBend = 3.14;

void PaintMarkDisc(Segmenter& s, std::int64_t cx, std::int64_t cy, std::int64_t radius, MarkColour colour) {
  PaintDisc(s, cx, cy, radius, colour.Blue, colour.Green, colour.Red);
}

struct ControlPoint {
  double X = 0, R = 0;
};

// The control point of the curve from contour position a to b: the midpoint of a and b,
// pushed away from them past the mean of the contour points strictly between (cyclically).
ControlPoint CurveControlPoint(const Segmenter& s, std::uint32_t seg, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t n = OuterContourLength(s, seg);
  const ContourPoint pa = OuterContourPoint(s, seg, a), pb = OuterContourPoint(s, seg, b);
  const std::int64_t mx = (pa.X + pb.X) / 2, my = (pa.R + pb.R) / 2;
  std::int64_t sumX = 0, sumR = 0, count = 0;
  for (std::uint32_t j = (a + 1) % n; j != b; j = (j + 1) % n) {
    const ContourPoint p = OuterContourPoint(s, seg, j);
    sumX += p.X, sumR += p.R, ++count;
  }
  if (count == 0) return {double(mx), double(my)};
  const double meanX = double(sumX) / double(count), meanR = double(sumR) / double(count);
  return {double(TruncateCoordinate(double(mx) + (meanX - double(mx)) * CurveBend)),
          double(TruncateCoordinate(double(my) + (meanR - double(my)) * CurveBend))};
}

}  // namespace

void DrawCircleMarks(Segmenter& s, const CircleArea& circle) {
  PaintMarkDisc(s, circle.Centre.X, circle.Centre.R, 2, White);
  const float radius = float(circle.Radius);
  for (int i = 0; i < 8; ++i) {
    const float angle = float(i) * MarkPi / 4.0f;
    PaintMarkDisc(s, TruncateCoordinate(std::cos(angle) * radius + float(circle.Centre.X) + 1.0f),
                  TruncateCoordinate(std::sin(angle) * radius + float(circle.Centre.R) + 1.0f), 2, Yellow);
  }
}

void DrawRectangleMarks(Segmenter& s, const RectangleArea& rect) {
  for (const AreaPoint& p : rect.Corners) PaintMarkDisc(s, p.X, p.R, 3, Red);
}

void DrawCurveOverlay(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V) {
  if (V.size() < 2) return;
  const std::size_t count = V.size() - 1;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::uint32_t a = V[k], b = V[k == count ? 1 : k + 1];
    const ContourPoint pa = OuterContourPoint(s, seg, a), pb = OuterContourPoint(s, seg, b);
    const ControlPoint c = CurveControlPoint(s, seg, a, b);
    // t accumulates in single precision, as the curve was always drawn: 101 steps.
    for (float t = 0.0f; t < 1.0f; t += 0.01f) {
      const double u = t, w = 1.0 - u;
      PaintMarkDisc(s, TruncateCoordinate(u * u * double(pa.X) + 2 * u * w * c.X + w * w * double(pb.X)),
                    TruncateCoordinate(u * u * double(pa.R) + 2 * u * w * c.R + w * w * double(pb.R)), 0, Cyan);
    }
  }
}

void DrawPolygonMarks(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V) {
  DrawCurveOverlay(s, seg, V);
  for (std::size_t k = 1; k < V.size(); ++k) {
    const ContourPoint p = OuterContourPoint(s, seg, V[k]);
    PaintMarkDisc(s, p.X, p.R, 3, Magenta);
  }
}

void DrawCodeMarks(Segmenter& s, const std::vector<CodeMark>& marks) {
  for (const CodeMark& mark : marks) {
    if (const auto* circle = std::get_if<CircleArea>(&mark)) {
      DrawCircleMarks(s, *circle);
    } else if (const auto* rect = std::get_if<RectangleArea>(&mark)) {
      DrawRectangleMarks(s, *rect);
    } else {
      const auto& polygon = std::get<PolygonMark>(mark);
      DrawPolygonMarks(s, polygon.Segment, polygon.V);
    }
  }
}
