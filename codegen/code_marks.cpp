#include "codegen/code_marks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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

// PaintMarkDisc with radius 0.
inline void PaintMarkPixel(Segmenter& s, std::int32_t x, std::int32_t y, MarkColour colour) {
  if (s.DisplayBuffer == nullptr || std::uint32_t(x) >= s.Width || std::uint32_t(y) >= s.Height) return;
  const std::size_t at = (3 * std::size_t{s.Width} + std::size_t(s.RowPadding)) * std::size_t(y) + 3 * std::size_t(x);
  s.DisplayBuffer[at] = colour.Blue;
  s.DisplayBuffer[at + 1] = colour.Green;
  s.DisplayBuffer[at + 2] = colour.Red;
}

// The weights of the curve's three points at each of its 101 steps, t accumulated in single
// precision as the curve was always drawn. Each product is the same one the per-step
// expression u*u*a + 2*u*w*c + w*w*b forms first, so the points come out the same. The
// table is padded with zero weights to a multiple of four steps, so loops over it need no
// remainder and vectorise.
constexpr int CurveSteps = 101, PaddedCurveSteps = 104;

struct CurveWeights {
  double Start[PaddedCurveSteps] = {}, Control[PaddedCurveSteps] = {}, End[PaddedCurveSteps] = {};
  int Steps = 0;
};

constexpr CurveWeights MakeCurveWeights() {
  CurveWeights weights;
  for (float t = 0.0f; t < 1.0f && weights.Steps < PaddedCurveSteps; t += 0.01f) {
    const double u = t, w = 1.0 - u;
    weights.Start[weights.Steps] = u * u;
    weights.Control[weights.Steps] = 2 * u * w;
    weights.End[weights.Steps] = w * w;
    ++weights.Steps;
  }
  return weights;
}

constexpr CurveWeights Curve = MakeCurveWeights();
static_assert(Curve.Steps == CurveSteps);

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
  ForgetDrawnPreview(s);
  PaintMarkDisc(s, circle.Centre.X, circle.Centre.R, 2, White);
  const float radius = float(circle.Radius);
  for (int i = 0; i < 8; ++i) {
    const float angle = float(i) * MarkPi / 4.0f;
    PaintMarkDisc(s, TruncateCoordinate(std::cos(angle) * radius + float(circle.Centre.X) + 1.0f),
                  TruncateCoordinate(std::sin(angle) * radius + float(circle.Centre.R) + 1.0f), 2, Yellow);
  }
}

void DrawRectangleMarks(Segmenter& s, const RectangleArea& rect) {
  ForgetDrawnPreview(s);
  for (const AreaPoint& p : rect.Corners) PaintMarkDisc(s, p.X, p.R, 3, Red);
}

void DrawCurveOverlay(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V) {
  ForgetDrawnPreview(s);
  if (V.size() < 2) return;
  const std::size_t count = V.size() - 1;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::uint32_t a = V[k], b = V[k == count ? 1 : k + 1];
    const ContourPoint pa = OuterContourPoint(s, seg, a), pb = OuterContourPoint(s, seg, b);
    const ControlPoint c = CurveControlPoint(s, seg, a, b);
    // Every point of the curve is a weighted mean of the three; while they are all well
    // inside the 32-bit range, no point can reach TruncateCoordinate's limits, and its
    // truncation is the plain conversion, which the compiler vectorises.
    constexpr double Safe = double(1 << 30);
    const auto safe = [&](double v) { return v > -Safe && v < Safe; };
    if (!(safe(double(pa.X)) && safe(double(pb.X)) && safe(c.X) && safe(double(pa.R)) && safe(double(pb.R)) && safe(c.R))) {
      for (int i = 0; i < CurveSteps; ++i)
        PaintMarkDisc(s, TruncateCoordinate(Curve.Start[i] * double(pa.X) + Curve.Control[i] * c.X + Curve.End[i] * double(pb.X)),
                      TruncateCoordinate(Curve.Start[i] * double(pa.R) + Curve.Control[i] * c.R + Curve.End[i] * double(pb.R)), 0,
                      Cyan);
      continue;
    }
    std::int32_t xs[PaddedCurveSteps], rs[PaddedCurveSteps];
    for (int i = 0; i < PaddedCurveSteps; ++i) {
      xs[i] = std::int32_t(Curve.Start[i] * double(pa.X) + Curve.Control[i] * c.X + Curve.End[i] * double(pb.X));
      rs[i] = std::int32_t(Curve.Start[i] * double(pa.R) + Curve.Control[i] * c.R + Curve.End[i] * double(pb.R));
    }
    // Neighbouring steps mostly land on the pixel just painted; painting it again would
    // change nothing. The steps that move on are found as bits of a mask, 8 at a time and
    // without a branch per step (which mispredicts at every move), then painted in order.
    std::uint8_t moved[PaddedCurveSteps] = {};
    moved[0] = 1;
    for (int i = 1; i < CurveSteps; ++i) moved[i] = std::uint8_t((xs[i] != xs[i - 1]) | (rs[i] != rs[i - 1]));
    std::uint64_t steps[2] = {0, 0};
    for (int chunk = 0; chunk < PaddedCurveSteps / 8; ++chunk) {
      std::uint64_t eight;
      std::memcpy(&eight, moved + 8 * chunk, 8);
      // Byte k of `eight` (0 or 1) becomes bit k of the top byte.
      steps[chunk / 8] |= ((eight * 0x0102040810204080ull) >> 56) << (8 * (chunk % 8));
    }
    for (int half = 0; half < 2; ++half)
      for (std::uint64_t bits = steps[half]; bits != 0; bits &= bits - 1) {
        const int i = 64 * half + std::countr_zero(bits);
        PaintMarkPixel(s, xs[i], rs[i], Cyan);
      }
  }
}

void DrawPolygonMarks(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V) {
  ForgetDrawnPreview(s);
  DrawCurveOverlay(s, seg, V);
  for (std::size_t k = 1; k < V.size(); ++k) {
    const ContourPoint p = OuterContourPoint(s, seg, V[k]);
    PaintMarkDisc(s, p.X, p.R, 3, Magenta);
  }
}

void DrawCodeMarks(Segmenter& s, const std::vector<CodeMark>& marks) {
  ForgetDrawnPreview(s);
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
