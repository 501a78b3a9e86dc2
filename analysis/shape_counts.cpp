// Why a row's passing columns form one stretch, test by test (x = float(column) - column
// mean, a non-decreasing function of the column; every rounding below is monotone):
// - circle: x*x + y*y is a non-decreasing function of |x|, so it passes where |x| is small;
// - square and rectangle: u = cos*x + sin*y rounded is monotone in x (its direction the sign
//   of cos), v = cos*y - sin*x non-increasing (sin >= 0); each bound on u*u or v*v passes
//   where |u| or |v| is small, and the square and the rectangle are two such stretches met;
// - ellipse: x*x*rowVar - 2*x*y*covar is a convex quadratic evaluated with rounding errors.
//   Once those errors stay below a quarter of rowVar, two columns on one side of the vertex
//   (at least about 1 apart) differ by more than both errors, so the evaluated value falls
//   strictly to the vertex and rises after it. Where that bound cannot be shown the run's
//   ellipse test is made pixel by pixel.
// On each side of the split column (where |x|, |u| or |v| is least, or the vertex) a test is
// monotone, so the ends of its stretch are found by galloping from the analytic end, with the
// test itself deciding every probe.
#include "analysis/shape_counts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/features.h"
#include "analysis/pixel_runs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The per-pixel tests, exactly as every pixel is tested.
struct PixelTests {
  const ShapeLimits& L;
  double Y = 0;

  double X(std::int64_t column) const { return float(column) - L.ColumnMean; }
  float U(double x) const { return static_cast<float>(double(L.Cosine) * x + double(L.Sine) * Y); }
  float V(double x) const { return static_cast<float>(double(L.Cosine) * Y - double(L.Sine) * x); }
  bool InCircle(double x) const { return x * x + Y * Y < L.Radius2; }
  bool InEllipse(double x) const {
    // Right-hand side: det times the squared Mahalanobis distance of the pixel.
    return L.EllipseLimit > x * x * L.RowVariance - 2 * x * Y * L.Covariance + Y * Y * L.ColumnVariance;
  }
  static bool Below(float u, float limit) { return double(u) * u < limit; }

  // Without branches: near a shape's edge whether a pixel passes is a coin toss for the
  // predictor (the plain && cost a misprediction on every other pixel of a ragged segment).
  void Count(double x, ShapeCounts& c) const {
    c.Circle += unsigned(InCircle(x));
    c.Ellipse += unsigned(InEllipse(x));
    const float u = U(x), v = V(x);
    const double u2 = double(u) * u, v2 = double(v) * v;
    c.Square += unsigned(u2 < L.HalfSide2) & unsigned(v2 < L.HalfSide2);
    c.Rectangle += unsigned(u2 < L.HalfLength2) & unsigned(v2 < L.HalfWidth2);
  }
};

// The first column of [lo, hi] where `test` holds, hi + 1 if none, for a test that fails up to
// some column and holds from there on; galloping from `guess` in steps that double.
template <class Test>
std::int64_t FirstPassing(std::int64_t lo, std::int64_t hi, std::int64_t guess, const Test& test) {
  if (lo > hi) return lo;
  guess = std::clamp(guess, lo, hi);
  std::int64_t fail, pass;  // fail < answer <= pass
  if (test(guess)) {
    pass = guess, fail = lo - 1;
    for (std::int64_t step = 1; pass - step >= lo; step *= 2) {
      if (!test(pass - step)) {
        fail = pass - step;
        break;
      }
      pass -= step;
    }
  } else {
    fail = guess, pass = hi + 1;
    for (std::int64_t step = 1; fail + step <= hi; step *= 2) {
      if (test(fail + step)) {
        pass = fail + step;
        break;
      }
      fail += step;
    }
  }
  while (pass - fail > 1) {
    const std::int64_t mid = fail + (pass - fail) / 2;
    (test(mid) ? pass : fail) = mid;
  }
  return pass;
}

// The column nearest column mean + offset within [lo, hi]; the middle when it is not a number.
std::int64_t GuessColumn(const ShapeLimits& L, double offset, std::int64_t lo, std::int64_t hi) {
  const double c = double(L.ColumnMean) + offset;
  if (!(c == c)) return lo + (hi - lo) / 2;
  if (c <= double(lo)) return lo;
  if (c >= double(hi)) return hi;
  return std::int64_t(c + 0.5);
}

struct Stretch {
  std::int64_t First, Last;  // empty when First > Last
};

std::uint32_t Overlap(Stretch a, Stretch b) {
  const std::int64_t first = std::max(a.First, b.First), last = std::min(a.Last, b.Last);
  return last >= first ? std::uint32_t(last - first + 1) : 0;
}

// The stretch of [lo, hi] where `test` holds, for a test that never fails after passing on
// [lo, split) and never passes after failing on [split, hi].
template <class Test>
Stretch PassingStretch(std::int64_t lo, std::int64_t hi, std::int64_t split, std::int64_t firstGuess,
                       std::int64_t endGuess, const Test& test) {
  const std::int64_t first = FirstPassing(lo, split - 1, firstGuess, test);
  const std::int64_t end = FirstPassing(split, hi, endGuess, [&](std::int64_t c) { return !test(c); });
  return {first, end - 1};
}

}  // namespace

void CountShapesOnRow(const ShapeLimits& L, std::uint32_t row, std::uint32_t x0, std::uint32_t length,
                      ShapeCounts& counts) {
  PixelTests t{L};
  t.Y = float(row) - L.RowMean;
  std::uint32_t x = x0;
#if defined(__SSE2__)
  // Four columns at a time, two per double vector: the operations of PixelTests::Count in
  // the same order, each rounded as the scalar one is (no fused multiply-adds in SSE2).
  const __m128 mean = _mm_set1_ps(L.ColumnMean);
  const __m128d yy = _mm_set1_pd(t.Y * t.Y), y = _mm_set1_pd(t.Y);
  const __m128d radius2 = _mm_set1_pd(L.Radius2), ellipseLimit = _mm_set1_pd(L.EllipseLimit);
  const __m128d rowVar = _mm_set1_pd(L.RowVariance), covar = _mm_set1_pd(L.Covariance);
  const __m128d yyColumnVar = _mm_set1_pd(t.Y * t.Y * L.ColumnVariance);
  const __m128d cosine = _mm_set1_pd(double(L.Cosine)), sine = _mm_set1_pd(double(L.Sine));
  const __m128d sy = _mm_set1_pd(double(L.Sine) * t.Y), cy = _mm_set1_pd(double(L.Cosine) * t.Y);
  const __m128d side = _mm_set1_pd(double(L.HalfSide2)), halfLength = _mm_set1_pd(double(L.HalfLength2));
  const __m128d halfWidth = _mm_set1_pd(double(L.HalfWidth2));
  const auto roundToFloat = [](__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); };
  const auto count = [](__m128d mask) {
    const auto bits = unsigned(_mm_movemask_pd(mask));
    return (bits & 1) + (bits >> 1);
  };
  __m128i columns = _mm_add_epi32(_mm_set1_epi32(int(x0)), _mm_setr_epi32(0, 1, 2, 3));
  for (const std::uint32_t end = x0 + length; end - x >= 4; x += 4) {
    const __m128 offsets = _mm_sub_ps(_mm_cvtepi32_ps(columns), mean);
    columns = _mm_add_epi32(columns, _mm_set1_epi32(4));
    for (const __m128 half : {offsets, _mm_movehl_ps(offsets, offsets)}) {
      const __m128d dx = _mm_cvtps_pd(half), xx = _mm_mul_pd(dx, dx);
      counts.Circle += count(_mm_cmplt_pd(_mm_add_pd(xx, yy), radius2));
      const __m128d cross = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(dx, dx), y), covar);
      const __m128d distance = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(xx, rowVar), cross), yyColumnVar);
      counts.Ellipse += count(_mm_cmplt_pd(distance, ellipseLimit));
      const __m128d u = roundToFloat(_mm_add_pd(_mm_mul_pd(cosine, dx), sy));
      const __m128d v = roundToFloat(_mm_sub_pd(cy, _mm_mul_pd(sine, dx)));
      const __m128d u2 = _mm_mul_pd(u, u), v2 = _mm_mul_pd(v, v);
      counts.Square += count(_mm_and_pd(_mm_cmplt_pd(u2, side), _mm_cmplt_pd(v2, side)));
      counts.Rectangle += count(_mm_and_pd(_mm_cmplt_pd(u2, halfLength), _mm_cmplt_pd(v2, halfWidth)));
    }
  }
#endif
  for (; x < x0 + length; ++x) t.Count(t.X(x), counts);
}

namespace {

// Where on one row, within columns [lo, hi], each test passes: one stretch per shape, the
// square's and the rectangle's being their two stretches met. Where the ellipse's rounding
// errors cannot be shown small, EllipseByPixel says its test is to be made pixel by pixel.
struct RowStretches {
  Stretch Circle, Ellipse, Square, Rectangle;
  bool EllipseByPixel = false;
};

Stretch Meet(Stretch a, Stretch b) { return {std::max(a.First, b.First), std::min(a.Last, b.Last)}; }

RowStretches StretchesOnRow(const ShapeLimits& L, std::uint32_t row, std::int64_t lo, std::int64_t hi) {
  PixelTests t{L};
  t.Y = float(row) - L.RowMean;
  const auto guess = [&](double offset) { return GuessColumn(L, offset, lo, hi); };
  RowStretches in;

  // Circle: split where x turns non-negative. A row as far from the centre as the radius has
  // none of it: x*x + y*y, rounded, is never below y*y.
  if (!(t.Y * t.Y < L.Radius2)) {
    in.Circle = {lo, lo - 1};
  } else {
    const std::int64_t split = FirstPassing(lo, hi, guess(0), [&](std::int64_t c) { return t.X(c) >= 0; });
    const double h = std::sqrt(L.Radius2 - t.Y * t.Y);
    in.Circle = PassingStretch(lo, hi, split, guess(-h), guess(h), [&](std::int64_t c) { return t.InCircle(t.X(c)); });
  }

  // Ellipse, where its rounding errors are provably small; NaN limits pass nowhere.
  in.Ellipse = {lo, lo - 1};
  if (L.EllipseLimit == L.EllipseLimit) {
    const double a = L.RowVariance, b = 2 * t.Y * L.Covariance;
    const double reach = std::max(std::fabs(t.X(lo)), std::fabs(t.X(hi)));
    const double error = 4 * std::numeric_limits<double>::epsilon() * (reach * reach * a + reach * std::fabs(b));
    if (a > 0 && reach < 65536 && error <= 0.25 * a) {
      const double vertex = t.Y * L.Covariance / a;
      const std::int64_t split = FirstPassing(lo, hi, guess(vertex), [&](std::int64_t c) { return t.X(c) > vertex; });
      const double root = std::sqrt(b * b - 4 * a * (t.Y * t.Y * L.ColumnVariance - L.EllipseLimit));
      in.Ellipse = PassingStretch(lo, hi, split, guess((b - root) / (2 * a)), guess((b + root) / (2 * a)),
                                  [&](std::int64_t c) { return t.InEllipse(t.X(c)); });
    } else {
      in.EllipseByPixel = true;
    }
  }

  // Square and rectangle: the stretches of |u| and |v| below each bound, met.
  const double sy = double(L.Sine) * t.Y, cy = double(L.Cosine) * t.Y;
  const bool uRises = !(L.Cosine < 0);
  const std::int64_t uSplit = FirstPassing(lo, hi, guess(-sy / double(L.Cosine)), [&](std::int64_t c) {
    const float u = t.U(t.X(c));
    return uRises ? u >= 0 : u <= 0;
  });
  const std::int64_t vSplit =
      FirstPassing(lo, hi, guess(cy / double(L.Sine)), [&](std::int64_t c) { return t.V(t.X(c)) <= 0; });
  const auto uStretch = [&](float limit) {
    const double r = std::sqrt(double(limit)), dir = uRises ? 1.0 : -1.0;
    const double cosine = L.Cosine;
    return PassingStretch(lo, hi, uSplit, guess((-dir * r - sy) / cosine), guess((dir * r - sy) / cosine),
                          [&](std::int64_t c) { return PixelTests::Below(t.U(t.X(c)), limit); });
  };
  const auto vStretch = [&](float limit) {
    const double r = std::sqrt(double(limit)), sine = L.Sine;
    return PassingStretch(lo, hi, vSplit, guess((cy - r) / sine), guess((cy + r) / sine),
                          [&](std::int64_t c) { return PixelTests::Below(t.V(t.X(c)), limit); });
  };
  in.Square = Meet(uStretch(L.HalfSide2), vStretch(L.HalfSide2));
  in.Rectangle = Meet(uStretch(L.HalfLength2), vStretch(L.HalfWidth2));
  return in;
}

// Adds the counts of the run of columns [first, last] of a row whose stretches are `in`.
void CountRunInStretches(const ShapeLimits& L, std::uint32_t row, const RowStretches& in, std::int64_t first,
                         std::int64_t last, ShapeCounts& counts) {
  const Stretch run{first, last};
  counts.Circle += Overlap(in.Circle, run);
  counts.Square += Overlap(in.Square, run);
  counts.Rectangle += Overlap(in.Rectangle, run);
  if (!in.EllipseByPixel) {
    counts.Ellipse += Overlap(in.Ellipse, run);
    return;
  }
  PixelTests t{L};
  t.Y = float(row) - L.RowMean;
  for (std::int64_t c = first; c <= last; ++c) counts.Ellipse += t.InEllipse(t.X(c)) ? 1u : 0u;
}

}  // namespace

void CountShapesInRun(const ShapeLimits& L, std::uint32_t row, std::uint32_t x0, std::uint32_t length,
                      ShapeCounts& counts) {
  const std::int64_t lo = x0, hi = std::int64_t{x0} + length - 1;
  CountRunInStretches(L, row, StretchesOnRow(L, row, lo, hi), lo, hi, counts);
}

ShapeCounts CountShapesByPixel(const Segmenter& s, std::uint32_t seg, const ShapeLimits& L) {
  ShapeCounts counts;
  const std::uint32_t begin = s.SegmentPixelStart[seg], end = s.SegmentPixelStart[seg + 1];
  if (begin == end) return counts;
  PixelTests t{L};
  PixelRowTracker rows(s.Width, s.SegmentPixels[begin]);
  for (std::uint32_t i = begin; i < end; ++i) {
    const std::uint32_t column = rows.Column(s.SegmentPixels[i]);
    // Float subtraction rounds the exact difference once, as the double one would.
    t.Y = float(rows.Row) - L.RowMean;
    t.Count(t.X(column), counts);
  }
  return counts;
}

ShapeCounts CountShapesByRuns(const Segmenter& s, std::uint32_t seg, const ShapeLimits& L) {
  std::vector<PixelRun> runs;
  CollectPixelRuns(s, seg, runs);
  return CountShapesByRuns(runs, L);
}

ShapeCounts CountShapesByRuns(std::span<const PixelRun> runs, const ShapeLimits& L) {
  // A photograph's segment has several runs on most of its rows (four on average at 1920 x
  // 1080): the stretches of a row are found once, over the columns from its first run to its
  // last, and every run of the row takes its share of them. Rows with few pixels are tested
  // pixel by pixel, four at a time.
  ShapeCounts counts;
  for (std::size_t i = 0, j; i < runs.size(); i = j) {
    std::uint32_t pixels = 0;
    for (j = i; j < runs.size() && runs[j].Y == runs[i].Y; ++j) pixels += runs[j].Length;
    const std::uint32_t y = runs[i].Y;
    if (pixels < ShapeRowMinimumPixels) {
      for (std::size_t k = i; k < j; ++k) CountShapesOnRow(L, y, runs[k].X0, runs[k].Length, counts);
      continue;
    }
    const RowStretches in = StretchesOnRow(L, y, runs[i].X0, std::int64_t{runs[j - 1].X0} + runs[j - 1].Length - 1);
    for (std::size_t k = i; k < j; ++k)
      CountRunInStretches(L, y, in, runs[k].X0, std::int64_t{runs[k].X0} + runs[k].Length - 1, counts);
  }
  return counts;
}
