// The shapes an image-map area can take, fitted from a segment's features.
//
// Positions are image columns x and pixel rows r (rows from the bottom of the picture, as in
// the Segmenter); the writers turn rows over when they write them. Every real value is cut
// toward zero to an integer; a value that is not a number (the shape features of a segment
// lying in one row or column) counts as 0, so such a segment gets a degenerate shape at its
// centre rather than an arbitrary one.
#pragma once

#include <array>
#include <cstdint>

#include "model/segment_features.h"

struct AreaPoint {
  std::int64_t X = 0, R = 0;
  bool operator==(const AreaPoint&) const = default;
};

struct CircleArea {
  AreaPoint Centre;    // (trunc(mean column), trunc(mean row))
  std::int64_t Radius = 0;  // trunc(sqrt(Radius feature)), the circle of equal area
};

struct RectangleArea {
  AreaPoint Centre;
  std::array<AreaPoint, 4> Corners;  // P1 .. P4 in this order, around the rectangle
};

// Truncation toward zero that stays defined: NaN gives 0, huge values saturate.
std::int64_t TruncateCoordinate(double value);

// Circle (AreaCircle), rectangle or polygon for a segment whose AreaType is Auto Choice: a
// circle or rectangle only when Circularity or Rectangularity is above 0.9, the better one
// winning (a tie goes to the rectangle).
std::int32_t ResolveAutoChoice(const SegmentFeatures& f);

CircleArea FitCircle(const SegmentFeatures& f);
RectangleArea FitRectangle(const SegmentFeatures& f);
// True when the corners form an axis-aligned rectangle (written as RECT rather than POLY).
bool IsAxisAligned(const RectangleArea& rect);
