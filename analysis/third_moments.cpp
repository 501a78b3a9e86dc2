#include "analysis/third_moments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/features.h"
#include "analysis/pixel_runs.h"
#include "analysis/rounded_sum.h"

namespace {

// std::trunc for an offset between two pixel coordinates (far inside the 64-bit range),
// through the integer conversion, which needs no library call. It gives +0 where trunc
// gives -0, and a zero term leaves a sum that starts at +0 unchanged either way.
inline double TruncateOffset(double v) { return double(std::int64_t(v)); }

// The cubes are exact integers held in doubles (a 1300-pixel offset already overflows 32
// bits); their sums are exact up to 2^53 and depend on the order beyond.
struct PixelAdder {
  ThirdMomentSums& M;
  void operator()(double dx, double dy) const {
    M.Yyy += dx * dx * dx;
    M.Xyy += dx * dx * dy;
    M.Xxy += dx * dy * dy;
    M.Xxx += dy * dy * dy;
  }
};

// Sums of k, k^2 and k^3 for k = 0 .. n (n >= 0, small enough for 64 bits).
struct PowerSums {
  std::int64_t S1, S2, S3;
};
PowerSums PowerSumsTo(std::int64_t n) {
  const std::int64_t s1 = n * (n + 1) / 2;
  return {s1, n * (n + 1) * (2 * n + 1) / 6, s1 * s1};
}

// Sums of dx, dx^2, dx^3 and |dx|, |dx|^3 over the consecutive integers dx = a .. b.
struct OffsetSums {
  std::int64_t S1 = 0, S2 = 0, S3 = 0, A1 = 0, A3 = 0;
};
void AddOffsets(std::int64_t a, std::int64_t b, OffsetSums& t) {
  if (a > b) return;
  if (a >= 0) {
    const PowerSums hi = PowerSumsTo(b), lo = PowerSumsTo(a - 1 < 0 ? 0 : a - 1);
    const std::int64_t s1 = hi.S1 - (a > 0 ? lo.S1 : 0), s2 = hi.S2 - (a > 0 ? lo.S2 : 0);
    const std::int64_t s3 = hi.S3 - (a > 0 ? lo.S3 : 0);
    t.S1 += s1, t.S2 += s2, t.S3 += s3, t.A1 += s1, t.A3 += s3;
    return;
  }
  // a < 0: the part below 0 mirrored onto -b' .. -a, then the rest.
  const std::int64_t top = b < 0 ? b : -1;
  OffsetSums m;
  AddOffsets(-top, -a, m);
  t.S1 -= m.S1, t.S2 += m.S2, t.S3 -= m.S3, t.A1 += m.A1, t.A3 += m.A3;
  if (b >= 0) AddOffsets(0, b, t);
}

// Beyond this no double sum of integers is sure to be exact.
constexpr std::int64_t ExactLimit = std::int64_t{1} << 53;
// Offsets and powers in 64 bits: every run's terms stay below 2^61 in these bounds.
constexpr std::uint32_t ClosedFormMaximumSide = 1u << 15;

}  // namespace

ThirdMomentSums SumThirdMomentsByPixel(const Segmenter& s, std::uint32_t seg, float columnMean, float rowMean) {
  ThirdMomentSums m;
  const PixelAdder add{m};
  const std::uint32_t begin = s.SegmentPixelStart[seg], end = s.SegmentPixelStart[seg + 1];
  if (begin == end) return m;
  PixelRowTracker rows(s.Width, s.SegmentPixels[begin]);
  for (std::uint32_t i = begin; i < end; ++i) {
    const double dx = TruncateOffset(double(rows.Column(s.SegmentPixels[i])) - double(columnMean));
    add(dx, TruncateOffset(double(rows.Row) - double(rowMean)));
  }
  return m;
}

ThirdMomentSums SumThirdMomentsByRuns(const Segmenter& s, std::uint32_t seg, float columnMean, float rowMean) {
  std::vector<PixelRun> runs;
  CollectPixelRuns(s, seg, runs);
  return SumThirdMomentsByRuns(s, runs, columnMean, rowMean);
}

ThirdMomentSums SumThirdMomentsByRuns(const Segmenter& s, std::span<const PixelRun> runs, float columnMean,
                                      float rowMean) {
  ThirdMomentSums m;
  const PixelAdder add{m};
  // x - mean is exact in double when the mean is 0 or at least 1 (its last bit is then at
  // least 2^-23 and the offset below 2^30), so the truncated offsets of a run are the
  // consecutive integers x - floor(mean) left of the mean and x - ceil(mean) from it on.
  const double mean = columnMean;
  const bool closedForm = (mean == 0 || mean >= 1) && s.Width <= ClosedFormMaximumSide &&
                          s.Height <= ClosedFormMaximumSide;
  const auto floorMean = std::int64_t(mean);  // mean >= 0 here
  const std::int64_t ceilMean = double(floorMean) == mean ? floorMean : floorMean + 1;
  // A row's runs (consecutive in the list) are taken together: their offsets' sums add up,
  // and a photograph's segment has about four runs a row.
  for (std::size_t i = 0, j; i < runs.size(); i = j) {
    const std::uint32_t y = runs[i].Y;
    for (j = i + 1; j < runs.size() && runs[j].Y == y;) ++j;
    const double dyDouble = TruncateOffset(double(y) - double(rowMean));
    if (!closedForm) {
      for (std::size_t k = i; k < j; ++k)
        for (std::uint32_t x = runs[k].X0; x < runs[k].X0 + runs[k].Length; ++x)
          add(TruncateOffset(double(x) - mean), dyDouble);
      continue;
    }
    OffsetSums t;
    std::int64_t pixels = 0;
    for (std::size_t k = i; k < j; ++k) {
      const std::int64_t x0 = runs[k].X0, x1 = x0 + runs[k].Length - 1;
      AddOffsets(x0 - floorMean, std::min(x1, ceilMean - 1) - floorMean, t);
      AddOffsets(std::max(x0, ceilMean) - ceilMean, x1 - ceilMean, t);
      pixels += runs[k].Length;
    }
    const auto dy = std::int64_t(dyDouble), ady = dy < 0 ? -dy : dy;
    // A row holds at most Width pixels, so its terms keep the bounds of one run's.
    const std::int64_t cube = ady * ady * ady * pixels;
    // Each sum on its own: while it and the sizes of the row's terms stay within 2^53 in all,
    // every partial sum of the row is an integer within 2^53, so adding the terms one by one
    // in double would be exact, and the row's exact sum added at once gives the very same
    // double. Otherwise that sum takes the row's terms in turn, rounding as the plain way does
    // (a segment too wide for it can come back within the limit later).
    const auto addExactly = [](double& sum, std::int64_t rowSum, std::int64_t rowBound) {
      if (!(std::fabs(sum) <= double(ExactLimit - rowBound))) return false;
      sum = double(std::int64_t(sum) + rowSum);
      return true;
    };
    const bool yyy = addExactly(m.Yyy, t.S3, t.A3), xyy = addExactly(m.Xyy, t.S2 * dy, t.S2 * ady);
    const bool xxy = addExactly(m.Xxy, t.S1 * dy * dy, t.A1 * ady * ady);
    const bool xxx = addExactly(m.Xxx, dy < 0 ? -cube : cube, cube);
    if (yyy && xyy && xxy && xxx) continue;
    // factor * dx^power over the row's pixels in pixel order, each run's offsets left of the
    // mean and from it on apart, so that the terms of each stretch have one sign.
    const auto addInTurn = [&](double& sum, std::int64_t factor, int power) {
      for (std::size_t k = i; k < j; ++k) {
        const std::int64_t x0 = runs[k].X0, x1 = x0 + runs[k].Length - 1;
        sum = AddTermsInTurn(sum, factor, power, x0 - floorMean, std::min(x1, ceilMean - 1) - floorMean);
        sum = AddTermsInTurn(sum, factor, power, std::max(x0, ceilMean) - ceilMean, x1 - ceilMean);
      }
    };
    if (!yyy) addInTurn(m.Yyy, 1, 3);
    if (!xyy) addInTurn(m.Xyy, dy, 2);
    if (!xxy) addInTurn(m.Xxy, dy * dy, 1);
    if (!xxx) addInTurn(m.Xxx, dy * dy * dy, 0);
  }
  return m;
}
