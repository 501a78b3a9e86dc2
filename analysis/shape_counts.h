// How many pixels of a segment lie inside the circle, ellipse, square and rectangle fitted to
// it, two ways: the plain test of every pixel, and a row run at a time. Along one row each
// test passes on one stretch of columns (see shape_counts.cpp), so a run needs only the ends
// of four stretches, found with the very same per-pixel tests; both ways give equal counts.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/pixel_runs.h"
#include "model/segmenter.h"

// The fitted shapes, as FitShapes derives them from a segment's features.
struct ShapeLimits {
  double Radius2 = 0, EllipseLimit = 0, RowVariance = 0, ColumnVariance = 0, Covariance = 0;
  float Cosine = 0, Sine = 0, HalfSide2 = 0, HalfLength2 = 0, HalfWidth2 = 0;
  float ColumnMean = 0, RowMean = 0;
};

struct ShapeCounts {
  std::uint32_t Circle = 0, Ellipse = 0, Square = 0, Rectangle = 0;
  bool operator==(const ShapeCounts&) const = default;
};

// A segment's rows with fewer pixels than this are tested pixel by pixel: finding the ends
// of the four stretches costs a few dozen tests.
inline constexpr std::uint32_t ShapeRowMinimumPixels = 24;

// Every pixel of segment seg tested on its own.
ShapeCounts CountShapesByPixel(const Segmenter& s, std::uint32_t seg, const ShapeLimits& limits);
// The same counts, a row's runs at a time: where a row holds enough pixels its stretches
// are found once over the columns its runs span, and each run counts what it shares of them.
ShapeCounts CountShapesByRuns(const Segmenter& s, std::uint32_t seg, const ShapeLimits& limits);
// The same from the segment's runs (CollectPixelRuns).
ShapeCounts CountShapesByRuns(std::span<const PixelRun> runs, const ShapeLimits& limits);
// Adds the counts of the run of `length` columns from x0 in row y, testing every pixel.
void CountShapesOnRow(const ShapeLimits& limits, std::uint32_t y, std::uint32_t x0, std::uint32_t length,
                      ShapeCounts& counts);
// Adds the counts of the run of `length` columns from x0 in row y, a stretch at a time.
void CountShapesInRun(const ShapeLimits& limits, std::uint32_t y, std::uint32_t x0, std::uint32_t length,
                      ShapeCounts& counts);
