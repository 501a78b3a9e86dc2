/*
 * Builds a histogram in two passes, the first finding the range and whether all values are whole,
 * the second counting. BinOf does the counting and also serves BinAtFraction, so a point on the
 * axis and a value fall into bins by the same rule.
 */
#include "analysis/histogram.h"

#include <algorithm>
#include <cmath>

namespace {

// Evenly spaced edges from lo to hi; the last is hi itself, so the largest value is inside.
std::vector<double> EvenEdges(double lo, double hi, std::size_t bins) {
  std::vector<double> edges(bins + 1);
  for (std::size_t k = 0; k < bins; ++k) edges[k] = lo + (hi - lo) * double(k) / double(bins);
  edges[bins] = hi;
  return edges;
}

}  // namespace

Histogram CountIntoBins(std::span<const float> values, std::size_t binCount) {
  Histogram h;
  double lo = INFINITY, hi = -INFINITY;
  bool whole = true;
  for (const float v : values) {
    if (!std::isfinite(v)) {
      ++h.NotCounted;
      continue;
    }
    lo = std::min(lo, double(v));
    hi = std::max(hi, double(v));
    whole = whole && std::floor(v) == v;
  }
  // The limits are still crossed when no finite value was seen; NotCounted is kept.
  if (lo > hi || binCount == 0) return h;
  // Values 2, 3 and 5 with 10 bins allowed give edges 2, 3, 4, 5, 6 and counts 1, 1, 0, 1.
  if (whole && hi - lo + 1 <= double(binCount)) {
    h.WholeNumbers = true;
    h.Edges = EvenEdges(lo, hi + 1, std::size_t(hi - lo + 1));
  } else if (lo == hi) {
    // Reached only by a single fractional value; the width of 1 keeps AxisFraction from dividing
    // by zero.
    h.Edges = {lo - 0.5, lo + 0.5};
  } else {
    h.Edges = EvenEdges(lo, hi, binCount);
  }
  h.Counts.assign(h.Edges.size() - 1, 0);
  for (const float v : values)
    if (std::isfinite(v)) ++h.Counts[BinOf(h, v)];
  return h;
}

// The inner edges decide: the bin is the number of them at or below v.
std::size_t BinOf(const Histogram& h, double v) {
  if (h.Counts.empty()) return 0;
  // Leaving out the outer edges puts the largest value in the last bin instead of past it.
  const auto first = h.Edges.begin() + 1, last = h.Edges.end() - 1;
  return std::size_t(std::upper_bound(first, last, v) - first);
}

double AxisFraction(const Histogram& h, double v) {
  if (h.Edges.size() < 2) return 0;
  const double lo = h.Edges.front(), hi = h.Edges.back();
  return std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
}

std::size_t BinAtFraction(const Histogram& h, double f) {
  if (h.Edges.size() < 2) return 0;
  const double lo = h.Edges.front(), hi = h.Edges.back();
  return BinOf(h, lo + std::clamp(f, 0.0, 1.0) * (hi - lo));
}

double LogBarHeight(const Histogram& h, std::size_t k) {
  if (k >= h.Counts.size() || h.Counts[k] == 0) return 0;
  const std::uint32_t tallest = *std::max_element(h.Counts.begin(), h.Counts.end());
  // The tallest count is at least 1 here, so the divisor is not zero. Beside a bin of 999, a bin
  // of 1 gets about 0.1.
  return std::log1p(double(h.Counts[k])) / std::log1p(double(tallest));
}
