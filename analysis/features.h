// The per-segment feature records (see segment_features.h for the record itself).
//
// Inputs, as the tracing leaves them: SegmentArea[s], SegmentPixels grouped by
// SegmentPixelStart[s .. s+1) in increasing pixel order, OuterContourStart[s+1] -
// OuterContourStart[s] = outer contour length of s, ChildCount[s], ParentSegment[s]
// (PixelCount = none), PackedImage BGR bytes at 3p. Output: Features[s], one record per
// segment, in pixel units; SegmentArea and ChildCount are consumed.
//
// Numerics:
// - coordinate, colour and product sums are exact 64-bit integer sums (third moments: sums
//   of exact 64-bit cubes in double), so large segments keep exact means; where every
//   partial sum stays below 2^24 this equals accumulating in float pixel by pixel;
// - the position and colour variances and the covariance are centred on the exact means:
//   (n * sum(u*v) - sum(u) * sum(v)) / (n (n - 1)) with the numerator in exact 128-bit
//   integers, so they do not depend on where a segment lies and are never negative (the
//   third moments, by contrast, use integer offsets from the stored float centroid);
// - every other expression is evaluated in double and stored as a float; named
//   intermediates (determinant, eigenvalues, fit limits) are floats; pi is the float Pi;
// - a segment of more than MinShapeArea pixels with a zero determinant (a one-pixel-thick
//   straight bar) is not special-cased: its K circ, K rect and Length come out +inf, Vidth
//   and Aspect NaN and its Elilpsity, Squarrity and Rectangularity 0.
#pragma once

#include <cstdint>

#include "model/segment_features.h"
#include "model/segmenter.h"
#include "model/settings.h"

// How the per-segment sums and shape counts are made: the fastest way for each segment
// (row runs where they are long), or every pixel on its own. Both give the same features.
enum class PixelPasses { Fastest, PixelByPixel };

// Features 0-15, 20, 28-33 and (unless the segments are Binarize's own) 29 of every segment.
// Bands of segments on up to options.Threads threads give the same features as one thread.
void ComputeFeatures(Segmenter& s, const AnalysisOptions& options, PixelPasses passes = PixelPasses::Fastest);
// Features 16-19 and 21-27 from features 0-5 and the pixel lists, on up to `threads` threads.
void ComputeShapeFactors(Segmenter& s, PixelPasses passes = PixelPasses::Fastest, int threads = 1);
// ComputeFeatures and ComputeShapeFactors in one pass over the segments: each segment's runs
// are found once for both and its record is finished while it is in cache. The same features.
void ComputeFeaturesAndShapes(Segmenter& s, const AnalysisOptions& options, PixelPasses passes = PixelPasses::Fastest);
// Feature 29: the length of each segment's parent chain.
void ComputeDepth(Segmenter& s);

// Column and row of the pixels of one segment visited in increasing order, without a
// division per pixel: consecutive pixels of a 4-connected segment are at most one row apart,
// so the row only ever steps forward a little.
struct PixelRowTracker {
  std::uint32_t Width, Row, RowStart;
  PixelRowTracker(std::uint32_t width, std::uint32_t first)
      : Width(width), Row(first / width), RowStart(first / width * width) {}
  // Moves to pixel p (p never below the previous one) and returns its column.
  std::uint32_t Column(std::uint32_t p) {
    while (p - RowStart >= Width) RowStart += Width, ++Row;
    return p - RowStart;
  }
};

// Largest feature k over the segments; 1e-36 when there is none or all are smaller.
float FeatureMaximum(const Segmenter& s, int k);
// Smallest feature k over the segments; 1e36 when there is none or all are larger.
float FeatureMinimum(const Segmenter& s, int k);
