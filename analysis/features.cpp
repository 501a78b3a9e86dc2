#include "analysis/features.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/piece_runs.h"
#include "analysis/pixel_runs.h"
#include "analysis/pixel_sums.h"
#include "analysis/segment_shape.h"
#include "analysis/segment_work.h"
#include "analysis/third_moments.h"
#include "model/settings.h"

namespace {

// The sample (co)variance (n * sum(u*v) - sum(u) * sum(v)) / (n (n - 1)), centred on the
// exact mean. Centring on the float mean stored in the record is not good enough: its
// rounding error, multiplied by the n * 2 * mean of the short formula, grows with the
// distance from the origin (an L of three pixels in the far corner of a 1920 x 1080 image
// came out 70 % off). The numerator is formed in exact 128-bit integers, since n * sum(v^2)
// passes 2^63 for large segments of large images (a 6000 x 4000 background: 2.4e7 pixels
// times a sum of squares of 2.9e14); with fewer than 2^32 pixels and sums of coordinates
// below 2^48 every term stays below 2^96. Being exact, the numerator is never negative for a
// variance and 0 for a constant value.
__extension__ typedef __int128 ExactInteger;

// The nearest double. Nearly every numerator fits 64 bits, whose conversion is one
// instruction; the 128-bit one is a library call, which on the 274,000 segments of a noise
// image cost 3 % of the features.
double NearestDouble(ExactInteger v) {
  const auto low = static_cast<std::int64_t>(v);
  return low == v ? static_cast<double>(low) : static_cast<double>(v);
}

float SampleCovariance(std::uint32_t n, std::uint64_t sumU, std::uint64_t sumV, std::uint64_t sumUV) {
  const ExactInteger numerator = ExactInteger(n) * ExactInteger(sumUV) - ExactInteger(sumU) * ExactInteger(sumV);
  return static_cast<float>(NearestDouble(numerator) / (double(n) * double(n - 1)));
}

// Means, variances, square sums, perimeter and hole count of one segment.
void FinishMoments(Segmenter& s, std::uint32_t seg, const PixelSums& t) {
  float* f = s.Features[seg].data();
  const std::uint32_t area = s.SegmentArea[seg];
  const double n = area;
  f[FeatureArea] = static_cast<float>(area);
  f[FeatureBlueSquares] = static_cast<float>(t.BB);
  f[FeatureGreenSquares] = static_cast<float>(t.GG);
  f[FeatureRedSquares] = static_cast<float>(t.RR);
  if (area > 0) {
    f[FeatureRowMean] = static_cast<float>(double(t.Y) / n);
    f[FeatureColumnMean] = static_cast<float>(double(t.X) / n);
    f[FeatureBlueMean] = static_cast<float>(double(t.B) / n);
    f[FeatureGreenMean] = static_cast<float>(double(t.G) / n);
    f[FeatureRedMean] = static_cast<float>(double(t.R) / n);
  }
  if (area > 1) {
    f[FeatureBlueVariance] = SampleCovariance(area, t.B, t.B, t.BB);
    f[FeatureGreenVariance] = SampleCovariance(area, t.G, t.G, t.GG);
    f[FeatureRedVariance] = SampleCovariance(area, t.R, t.R, t.RR);
    f[FeatureTotalVariance] = static_cast<float>(double(f[FeatureBlueVariance]) +
                                                 double(f[FeatureGreenVariance]) +
                                                 double(f[FeatureRedVariance]));
    f[FeatureRowVariance] = SampleCovariance(area, t.Y, t.Y, t.YY);
    f[FeatureColumnVariance] = SampleCovariance(area, t.X, t.X, t.XX);
    f[FeatureCovariance] = SampleCovariance(area, t.Y, t.X, t.XY);
  }
  if (seg + 1 < s.OuterContourStart.size())
    f[FeaturePerimeter] = static_cast<float>(s.OuterContourStart[seg + 1] - s.OuterContourStart[seg]);
  if (seg < s.ChildCount.size()) f[FeatureHoles] = static_cast<float>(s.ChildCount[seg]);
}

// Third moments about the stored centroid, on integer offsets truncated toward zero.
void FinishThirdMoments(Segmenter& s, std::uint32_t seg, const ThirdMomentSums& m) {
  float* f = s.Features[seg].data();
  const std::uint32_t area = s.SegmentArea[seg];
  const double divisor = double(area) - 1;
  f[FeatureMomentXXX] = area > 1 ? static_cast<float>(m.Xxx / divisor) : 0.0f;
  f[FeatureMomentXXY] = area > 1 ? static_cast<float>(m.Xxy / divisor) : 0.0f;
  f[FeatureMomentXYY] = area > 1 ? static_cast<float>(m.Xyy / divisor) : 0.0f;
  f[FeatureMomentYYY] = area > 1 ? static_cast<float>(m.Yyy / divisor) : 0.0f;
}

// The rest of the record of a segment measured by its runs, whose pixel sums are `t`.
void FinishByRuns(Segmenter& s, std::uint32_t seg, const std::vector<PixelRun>& runs, const PixelSums& t,
                  PixelPasses passes, bool shapes) {
  float* f = s.Features[seg].data();
  FinishMoments(s, seg, t);
  FinishThirdMoments(s, seg, SumThirdMomentsByRuns(s, runs, f[FeatureColumnMean], f[FeatureRowMean]));
  if (shapes) ComputeSegmentShape(s, seg, f, passes, &runs);
}

// Segments [first, end) one by one, each over its own pixel list (increasing pixel order):
// every pass touches one record and one segment's runs while they are in cache. The shape
// factors read only the segment's own features 0-5, so they follow at once.
void MeasureSegmentBand(Segmenter& s, std::uint32_t first, std::uint32_t end, PixelPasses passes, bool shapes) {
  std::vector<PixelRun> runs;
  for (std::uint32_t seg = first; seg < end; ++seg) {
    if (passes == PixelPasses::Fastest && HasLongRuns(s, seg)) {
      CollectPixelRuns(s, seg, runs);
      FinishByRuns(s, seg, runs, SumPixelRuns(s, runs), passes, shapes);
      continue;
    }
    float* f = s.Features[seg].data();
    FinishMoments(s, seg, SumPixelByPixel(s, seg));
    FinishThirdMoments(s, seg, SumThirdMomentsByPixel(s, seg, f[FeatureColumnMean], f[FeatureRowMean]));
    if (shapes) ComputeSegmentShape(s, seg, f, passes, nullptr);
  }
}

// The features of every segment, and with `shapes` its shape factors from the same runs.
void MeasureEverySegment(Segmenter& s, const AnalysisOptions& options, PixelPasses passes, bool shapes) {
  ExpectLabels(s);
  assert(s.SegmentArea.size() == s.SegmentCount && s.SegmentPixelStart.size() == s.SegmentCount + 1);
  s.Features.assign(s.SegmentCount, SegmentFeatures{});
  // Each record is written by one band, or by the finish of a split segment's pieces, so the
  // work items may run side by side. A split segment's third moments and shape are found on
  // its whole run list, as on one thread.
  const SegmentWork work = PlanSegmentWork(s, s.SegmentCount, options.Threads, [&](std::uint32_t seg) {
    return passes == PixelPasses::Fastest && HasLongRuns(s, seg);
  });
  std::vector<PieceRuns> parts;
  parts.reserve(work.Splits.size());
  for (const SegmentWork::Split& split : work.Splits) parts.emplace_back(split.Pieces());
  RunSegmentWork(
      work, [&](std::uint32_t first, std::uint32_t end) { MeasureSegmentBand(s, first, end, passes, shapes); },
      [&](std::uint32_t j, std::uint32_t k, std::uint32_t first, std::uint32_t end) {
        parts[j].Measure(s, k, first, end);
      },
      [&](std::uint32_t j) {
        FinishByRuns(s, work.Splits[j].Segment, parts[j].TakeRuns(), parts[j].Total(), passes, shapes);
      });
  // Binarize segments sit side by side without a meaningful enclosure, so their depth stays 0;
  // segments grown or joined from them are no longer the method's own.
  if (options.SegmentMethod != MethodBinarize || options.TraceLabels) ComputeDepth(s);
}

}  // namespace

void ComputeFeatures(Segmenter& s, const AnalysisOptions& options, PixelPasses passes) {
  MeasureEverySegment(s, options, passes, false);
}

void ComputeFeaturesAndShapes(Segmenter& s, const AnalysisOptions& options, PixelPasses passes) {
  MeasureEverySegment(s, options, passes, true);
}

void ComputeDepth(Segmenter& s) {
  ExpectLabels(s);
  const std::uint32_t count = s.SegmentCount;
  if (s.ParentSegment.size() < count) return;
  for (std::uint32_t seg = 0; seg < count; ++seg) {
    const std::uint32_t parent = s.ParentSegment[seg];
    float& depth = s.Features[seg][FeatureDepth];
    if (parent >= count) {
      depth = 0.0f;
    } else if (parent < seg) {
      // An enclosing segment starts at an earlier pixel in raster order, so its depth is
      // known already: one pass instead of a walk up every chain.
      depth = s.Features[parent][FeatureDepth] + 1.0f;
    } else {
      // Not produced by the tracing; walk the chain, bounded so that a cycle cannot hang.
      std::uint32_t steps = 0;
      for (std::uint32_t t = parent; t < count && steps < count; t = s.ParentSegment[t]) ++steps;
      depth = static_cast<float>(steps);
    }
  }
}

float FeatureMaximum(const Segmenter& s, int k) {
  float best = 1e-36f;
  const std::size_t count = std::min<std::size_t>(s.SegmentCount, s.Features.size());
  for (std::size_t seg = 0; seg < count; ++seg)
    if (s.Features[seg][k] > best) best = s.Features[seg][k];
  return best;
}

float FeatureMinimum(const Segmenter& s, int k) {
  float best = 1e36f;
  const std::size_t count = std::min<std::size_t>(s.SegmentCount, s.Features.size());
  for (std::size_t seg = 0; seg < count; ++seg)
    if (s.Features[seg][k] < best) best = s.Features[seg][k];
  return best;
}
