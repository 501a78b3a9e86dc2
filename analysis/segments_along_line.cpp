#include "analysis/segments_along_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void AppendSample(const Segmenter& s, std::int64_t x, std::int64_t y, std::vector<std::uint32_t>& out) {
  if (x < 0 || y < 0 || x >= std::int64_t(s.Width) || y >= std::int64_t(s.Height)) return;
  const std::uint32_t label = s.LabelMap[std::size_t(x) + std::size_t(s.Width) * std::size_t(y)];
  if (out.empty() || out.back() != label) out.push_back(label);
}

// The smallest t in [first, last] where `reached` holds, last + 1 where it never does; it must
// be false up to some t and true from there on.
template <class Reached>
std::int64_t FirstReached(std::int64_t first, std::int64_t last, Reached reached) {
  std::int64_t lo = first, hi = last + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (reached(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Samples the line at steps t = lo ... hi with the other coordinate across(t), visiting only
// the steps whose sample lies on the image: t in [0, along) and across(t) in [0, acrossSize).
// A stroke may start and end far off the image (a drag out of the view, a command-line
// stroke), and walking every position there costs seconds for nothing. across(t) is
// monotone, so the samples on the image are one run of steps, found by halving.
template <class Across, class Visit>
void WalkOverImage(std::int64_t lo, std::int64_t hi, std::int64_t along, std::int64_t acrossSize, Across across,
                   Visit visit) {
  const std::int64_t first = std::max<std::int64_t>(lo, 0), last = std::min<std::int64_t>(hi, along - 1);
  if (first > last) return;
  const bool rising = across(last) >= across(first);
  const auto pastStart = [&](std::int64_t t) { return rising ? across(t) >= 0 : across(t) < acrossSize; };
  const auto pastEnd = [&](std::int64_t t) { return rising ? across(t) >= acrossSize : across(t) < 0; };
  const std::int64_t begin = FirstReached(first, last, pastStart);
  const std::int64_t end = FirstReached(begin, last, pastEnd);
  for (std::int64_t t = begin; t < end; ++t) visit(t, across(t));
}

}  // namespace

std::vector<std::uint32_t> SegmentsAlongLine(const Segmenter& s, int x0, int y0, int x1, int y1) {
  std::vector<std::uint32_t> out;
  if ((x0 == x1 && y0 == y1) || s.LabelMap.size() < std::size_t(s.Width) * s.Height) return out;
  const double dx = double(x0) - double(x1), dy = double(y0) - double(y1);
  const std::int64_t width = s.Width, height = s.Height;
  if (std::fabs(dy) < std::fabs(dx)) {
    const int lo = std::min(x0, x1), hi = std::max(x0, x1);
    const double ya = x0 < x1 ? y0 : y1;
    const auto y = [&](std::int64_t x) { return std::int64_t(std::trunc(ya + dy / dx * double(x - lo))); };
    WalkOverImage(lo, hi, width, height, y, [&](std::int64_t x, std::int64_t yx) { AppendSample(s, x, yx, out); });
  } else {
    const int lo = std::min(y0, y1), hi = std::max(y0, y1);
    const double xa = y0 < y1 ? x0 : x1;
    const auto x = [&](std::int64_t y) { return std::int64_t(std::trunc(xa + dx / dy * double(y - lo))); };
    WalkOverImage(lo, hi, height, width, x, [&](std::int64_t y, std::int64_t xy) { AppendSample(s, xy, y, out); });
  }
  return out;
}
