#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/features.h"
#include "analysis/pixel_runs.h"
#include "analysis/segment_bands.h"
#include "analysis/segment_shape.h"
#include "analysis/shape_counts.h"
#include "model/settings.h"

namespace {

// Segments this small get fixed shape values: a handful of pixels has no meaningful
// ellipse, and their covariance is too coarse to divide by.
void SetFixedShape(float* f) {
  f[FeatureRadius] = static_cast<float>(double(f[FeatureArea]) / double(Pi));
  f[FeatureWidth] = 0.0f;
  f[FeatureLength] = 0.0f;
  f[FeatureAspect] = 1.0f;
  f[FeatureAngle] = 0.0f;
  f[FeatureKCirc] = 1.0f;
  f[FeatureKRect] = 1.0f;
}

float Determinant(const float* f) {
  return static_cast<float>(double(f[FeatureColumnVariance]) * double(f[FeatureRowVariance]) -
                            double(f[FeatureCovariance]) * double(f[FeatureCovariance]));
}

// The principal axes of the position covariance: eigenvalues in Length (larger) and Vidth
// (smaller) for now, the direction cosine in Angle, and the scale factors that make an
// ellipse (K circ) or a rectangle (K rect) of the same covariance have the segment's area.
void FitMoments(float* f) {
  const double n = f[FeatureArea];
  const float columnVar = f[FeatureColumnVariance], rowVar = f[FeatureRowVariance];
  const float covar = f[FeatureCovariance];
  const float det = Determinant(f);
  const auto mean = static_cast<float>((double(columnVar) + double(rowVar)) / 2);
  const auto half = static_cast<float>((double(columnVar) - double(rowVar)) / 2);
  const auto root = static_cast<float>(std::sqrt(double(half) * half + double(covar) * covar));
  f[FeatureLength] = static_cast<float>(double(mean) + double(root));
  f[FeatureWidth] = static_cast<float>(double(mean) - double(root));
  f[FeatureRadius] = static_cast<float>(n / double(Pi));
  if (covar == 0.0f) {
    // Axis-aligned: the long axis runs along the columns when they vary more. Cosine 1 is
    // the limit of the formulas below as the covariance goes to 0; always answering 0 would
    // turn a wide rectangle's fitted rectangle upright and halve its Rectangularity.
    f[FeatureAngle] = columnVar > rowVar ? 1.0f : 0.0f;
  } else if (covar > 0.0f) {
    const auto v = static_cast<float>((double(f[FeatureWidth]) - double(columnVar)) / double(covar));
    f[FeatureAngle] = static_cast<float>(std::sqrt(1.0 - 1.0 / (double(v) * v + 1.0)));
  } else {
    const auto w = static_cast<float>((double(f[FeatureWidth]) - double(rowVar)) / double(covar));
    f[FeatureAngle] = static_cast<float>(-std::sqrt(1.0 / (double(w) * w + 1.0)));
  }
  // pi*pi is rounded to float before it divides, as every stored constant is a float.
  const float piSquared = Pi * Pi;
  f[FeatureKCirc] = static_cast<float>(std::sqrt(n * n / double(piSquared) / double(det)));
  f[FeatureKRect] = static_cast<float>(std::sqrt(n * n / 16.0 / double(det)));
}

// Counts the segment's pixels inside the circle, ellipse, square and rectangle of equal
// area centred on its centroid, then picks the better of ellipse and rectangle for the
// final Length and Vidth. With a zero determinant the limits are inf or NaN, every test
// against them fails and the fractions stay 0: that is the intended outcome.
void FitShapes(const Segmenter& s, std::uint32_t seg, float* f, PixelPasses passes,
               const std::vector<PixelRun>* runs) {
  const double n = f[FeatureArea];
  const float det = Determinant(f);
  const float cosine = f[FeatureAngle];
  const auto sine = static_cast<float>(std::sqrt(1.0 - double(cosine) * cosine));
  const auto halfLength2 = static_cast<float>(double(f[FeatureLength]) * double(f[FeatureKRect]));
  const auto halfWidth2 = static_cast<float>(double(f[FeatureWidth]) * double(f[FeatureKRect]));
  const auto halfSide2 = static_cast<float>(std::sqrt(double(halfLength2) * double(halfWidth2)));
  ShapeLimits limits;
  limits.Radius2 = f[FeatureRadius];
  limits.EllipseLimit = double(det) * double(f[FeatureKCirc]);
  limits.RowVariance = f[FeatureRowVariance];
  limits.ColumnVariance = f[FeatureColumnVariance];
  limits.Covariance = f[FeatureCovariance];
  limits.Cosine = cosine, limits.Sine = sine;
  limits.HalfSide2 = halfSide2, limits.HalfLength2 = halfLength2, limits.HalfWidth2 = halfWidth2;
  limits.ColumnMean = f[FeatureColumnMean], limits.RowMean = f[FeatureRowMean];
  const bool byRuns = passes == PixelPasses::Fastest && HasLongRuns(s, seg);
  const ShapeCounts counts = !byRuns ? CountShapesByPixel(s, seg, limits)
                             : runs  ? CountShapesByRuns(*runs, limits)
                                     : CountShapesByRuns(s, seg, limits);
  const std::uint32_t inCircle = counts.Circle, inEllipse = counts.Ellipse;
  const std::uint32_t inSquare = counts.Square, inRectangle = counts.Rectangle;
  f[FeatureCircularity] = static_cast<float>(inCircle / n);
  f[FeatureEllipticity] = static_cast<float>(inEllipse / n);
  f[FeatureSquareness] = static_cast<float>(inSquare / n);
  f[FeatureRectangularity] = static_cast<float>(inRectangle / n);

  // The rectangle must fit strictly better to win; ties go to the ellipse.
  if (f[FeatureEllipticity] < f[FeatureRectangularity]) {
    f[FeatureLength] = static_cast<float>(2 * std::sqrt(double(halfLength2)));
    f[FeatureWidth] = static_cast<float>(2 * std::sqrt(double(halfWidth2)));
  } else {
    f[FeatureLength] = static_cast<float>(2 * std::sqrt(double(f[FeatureLength]) * double(f[FeatureKCirc])));
    f[FeatureWidth] = static_cast<float>(2 * std::sqrt(double(f[FeatureWidth]) * double(f[FeatureKCirc])));
  }
  f[FeatureAspect] = static_cast<float>(double(f[FeatureLength]) / double(f[FeatureWidth]));
}

}  // namespace

void ComputeSegmentShape(const Segmenter& s, std::uint32_t seg, float* f, PixelPasses passes,
                         const std::vector<PixelRun>* runs) {
  for (int k = FeatureCircularity; k <= FeatureRectangularity; ++k) f[k] = 0.0f;
  if (f[FeatureArea] <= float(MinShapeArea)) {
    SetFixedShape(f);
    return;
  }
  FitMoments(f);
  FitShapes(s, seg, f, passes, runs);
}

void ComputeShapeFactors(Segmenter& s, PixelPasses passes, int threads) {
  ExpectLabels(s);
  const auto count = std::uint32_t(std::min(s.Features.size(), s.SegmentPixelStart.size() - 1));
  ForEachSegmentBand(s, count, threads, [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t seg = first; seg < end; ++seg)
      ComputeSegmentShape(s, seg, s.Features[seg].data(), passes, nullptr);
  });
}
