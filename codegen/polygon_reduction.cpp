#include "codegen/polygon_reduction.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "model/segmenter.h"

std::uint32_t OuterContourLength(const Segmenter& s, std::uint32_t seg) {
  if (std::size_t{seg} + 1 >= s.OuterContourStart.size()) return 0;
  const std::uint32_t begin = s.OuterContourStart[seg], end = s.OuterContourStart[seg + 1];
  // A start table that runs backwards or past the vertex list is no contour we can read.
  if (end < begin || end > s.OuterContourVertices.size()) return 0;
  return end - begin;
}

ContourPoint OuterContourPoint(const Segmenter& s, std::uint32_t seg, std::uint32_t position) {
  assert(position < OuterContourLength(s, seg));
  const std::uint32_t v = s.OuterContourVertices[std::size_t{s.OuterContourStart[seg]} + position];
  // Vertex numbers are 32-bit, so a 32-bit division (much cheaper than a 64-bit one, and
  // run for every contour point the code writers and marks read) gives the same answer.
  if (s.Width < UINT32_MAX) {
    const std::uint32_t rowLength = s.Width + 1, row = v / rowLength;
    return {std::int64_t(v - row * rowLength), std::int64_t(row)};
  }
  return {std::int64_t(v), 0};
}

namespace {

// |cross product| of the edges from b back to a and from b on to c: 0 exactly when the
// three points lie on one line. 64-bit, so any image size fits.
std::uint64_t TurnWeight(ContourPoint a, ContourPoint b, ContourPoint c) {
  const std::int64_t cross = (a.X - b.X) * (c.R - b.R) - (a.R - b.R) * (c.X - b.X);
  return std::uint64_t(std::llabs(cross));
}

// Positions of the contour vertices where the outline changes direction.
std::vector<std::uint32_t> FindCorners(const Segmenter& s, std::uint32_t seg) {
  const std::uint32_t n = OuterContourLength(s, seg);
  std::vector<std::uint32_t> corners;
  for (std::uint32_t j = 0; j < n; ++j) {
    const ContourPoint before = OuterContourPoint(s, seg, j == 0 ? n - 1 : j - 1);
    const ContourPoint after = OuterContourPoint(s, seg, j + 1 == n ? 0 : j + 1);
    if (TurnWeight(before, OuterContourPoint(s, seg, j), after) != 0) corners.push_back(j);
  }
  return corners;
}

// One thinning pass: a vertex survives only if it turns more sharply than at least one of
// its neighbours. All weights are taken before any vertex goes, so the result does not
// depend on where the walk starts; equal weights (a rectangle's corners) all go together.
std::vector<std::uint32_t> ThinOnce(const Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& kept) {
  const std::size_t n = kept.size();
  std::vector<std::uint64_t> weight(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t before = kept[k == 0 ? n - 1 : k - 1], after = kept[k + 1 == n ? 0 : k + 1];
    weight[k] = TurnWeight(OuterContourPoint(s, seg, before), OuterContourPoint(s, seg, kept[k]),
                           OuterContourPoint(s, seg, after));
  }
  std::vector<std::uint32_t> thinned;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint64_t before = weight[k == 0 ? n - 1 : k - 1], after = weight[k + 1 == n ? 0 : k + 1];
    if (weight[k] > before || weight[k] > after) thinned.push_back(kept[k]);
  }
  return thinned;
}

}  // namespace

std::vector<std::uint32_t> ReducePolygon(const Segmenter& s, std::uint32_t seg, std::uint32_t passes) {
  std::vector<std::uint32_t> kept = FindCorners(s, seg);
  // Three vertices are the least a polygon needs, so an outline that small is left alone.
  for (std::uint32_t pass = 0; pass < passes && kept.size() > 3; ++pass) kept = ThinOnce(s, seg, kept);
  std::vector<std::uint32_t> result;
  result.reserve(kept.size() + 1);
  result.push_back(std::uint32_t(kept.size() + 1));
  result.insert(result.end(), kept.begin(), kept.end());
  return result;
}
