/*
 * One loop per stepping axis derives the other coordinate from the slope, and a shared helper
 * clips each sample and drops repeats.
 */
#include "analysis/segments_along_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Skipped samples leave the list untouched, so leaving the image and re-entering the same segment
// adds no second entry.
void AppendSample(const Segmenter& s, int x, int y, std::vector<std::uint32_t>& out) {
  if (x < 0 || y < 0 || x >= int(s.Width) || y >= int(s.Height)) return;
  const std::uint32_t label = s.LabelMap[std::size_t(x) + std::size_t(s.Width) * std::size_t(y)];
  if (out.empty() || out.back() != label) out.push_back(label);
}

}  // namespace

std::vector<std::uint32_t> SegmentsAlongLine(const Segmenter& s, int x0, int y0, int x1, int y1) {
  std::vector<std::uint32_t> out;
  if ((x0 == x1 && y0 == y1) || s.LabelMap.size() < std::size_t(s.Width) * s.Height) return out;
  const double dx = double(x0) - double(x1), dy = double(y0) - double(y1);
  if (std::fabs(dy) < std::fabs(dx)) {
    const int lo = std::min(x0, x1), hi = std::max(x0, x1);
    // From (4,0) to (0,2), ya is 2 and the slope -0.5, so x = 1 gives 1.5, row 1.
    const double ya = x0 < x1 ? y0 : y1;
    for (int x = lo; x <= hi; ++x) AppendSample(s, x, int(std::trunc(ya + dy / dx * (x - lo))), out);
  } else {
    const int lo = std::min(y0, y1), hi = std::max(y0, y1);
    const double xa = y0 < y1 ? x0 : x1;
    // dy is nonzero here because equal points returned early.
    for (int y = lo; y <= hi; ++y) AppendSample(s, int(std::trunc(xa + dx / dy * (y - lo))), y, out);
  }
  return out;
}
