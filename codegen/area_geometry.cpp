#include "codegen/area_geometry.h"

#include <cmath>
#include <limits>

#include "codegen/code_generator.h"

namespace {

// Half length and half width of the rectangle with the segment's second moments and area:
// sqrt(eigenvalue * K rect). The features keep only the final Length and Vidth, which are
// twice that when the rectangle fitted better, and twice sqrt(eigenvalue * K circ) when the
// ellipse did; the factor sqrt(K rect / K circ) turns the latter back into the former.
struct HalfExtents {
  float A = 0, B = 0;
};

HalfExtents RectangleHalfExtents(const SegmentFeatures& f) {
  float scale = 0.5f;
  if (!(f[FeatureEllipticity] < f[FeatureRectangularity])) scale *= std::sqrt(f[FeatureKRect] / f[FeatureKCirc]);
  return {f[FeatureLength] * scale, f[FeatureWidth] * scale};
}

}  // namespace

std::int64_t TruncateCoordinate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double limit = double(std::numeric_limits<std::int32_t>::max());
  if (value > limit) return std::int64_t(limit);
  if (value < -limit) return -std::int64_t(limit);
  return std::int64_t(value);
}

std::int32_t ResolveAutoChoice(const SegmentFeatures& f) {
  const float c = f[FeatureCircularity], q = f[FeatureRectangularity];
  if (c > 0.9f || q > 0.9f) return c > q ? AreaCircle : AreaRectangle;
  return AreaPolygon;
}

CircleArea FitCircle(const SegmentFeatures& f) {
  CircleArea circle;
  circle.Centre = {TruncateCoordinate(f[FeatureColumnMean]), TruncateCoordinate(f[FeatureRowMean])};
  // The Radius feature holds the square of the radius (Area / pi).
  circle.Radius = TruncateCoordinate(std::sqrt(f[FeatureRadius]));
  return circle;
}

RectangleArea FitRectangle(const SegmentFeatures& f) {
  RectangleArea rect;
  rect.Centre = {TruncateCoordinate(f[FeatureColumnMean]), TruncateCoordinate(f[FeatureRowMean])};
  const HalfExtents half = RectangleHalfExtents(f);
  const float c = f[FeatureAngle];
  // A cosine a rounding step beyond 1 would make the sine NaN.
  const float s = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
  const std::int64_t d1 = TruncateCoordinate(c * half.A - s * half.B);
  const std::int64_t d2 = TruncateCoordinate(c * half.A + s * half.B);
  const std::int64_t e1 = TruncateCoordinate(s * half.A - c * half.B);
  const std::int64_t e2 = TruncateCoordinate(s * half.A + c * half.B);
  // The long axis runs along (c, s) in (column, row), the short one along (-s, c), so the
  // corner at +a, +b is (c*a - s*b, s*a + c*b) = (d1, e2). Subtracting the row offsets instead
  // would mirror a turned rectangle across its centre row, across the segment it should cover.
  const AreaPoint m = rect.Centre;
  rect.Corners = {AreaPoint{m.X + d1, m.R + e2}, AreaPoint{m.X + d2, m.R + e1},
                  AreaPoint{m.X - d1, m.R - e2}, AreaPoint{m.X - d2, m.R - e1}};
  return rect;
}

bool IsAxisAligned(const RectangleArea& rect) {
  const auto& p = rect.Corners;
  return (p[0].X == p[1].X && p[2].X == p[3].X && p[1].R == p[2].R && p[3].R == p[0].R) ||
         (p[0].R == p[1].R && p[2].R == p[3].R && p[1].X == p[2].X && p[3].X == p[0].X);
}
