#include "codegen/polygon_reduction.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "model/segmenter.h"

namespace {

// Entries [start[k], start[k+1]) of a contour list, or nothing when the start table does not
// describe a readable span.
ContourSpan ListSpan(const Segmenter& s, const ContourList& vertices, const std::vector<std::uint32_t>& start,
                     std::uint32_t k) {
  if (std::size_t{k} + 1 >= start.size()) return {nullptr, 0, s.Width};
  const std::uint32_t begin = start[k], end = start[k + 1];
  // A start table that runs backwards or past the vertex list is no contour we can read.
  if (end < begin || end > vertices.size()) return {nullptr, 0, s.Width};
  return {vertices.data() + begin, end - begin, s.Width};
}

}  // namespace

ContourPoint ContourSpan::At(std::uint32_t position) const {
  assert(position < Count);
  const std::uint32_t v = Vertices[position];
  // Vertex numbers are 32-bit, so a 32-bit division (much cheaper than a 64-bit one, and
  // run for every contour point the code writers and marks read) gives the same answer.
  if (Width < UINT32_MAX) {
    const std::uint32_t rowLength = Width + 1, row = v / rowLength;
    return {std::int64_t(v - row * rowLength), std::int64_t(row)};
  }
  return {std::int64_t(v), 0};
}

ContourSpan OuterContour(const Segmenter& s, std::uint32_t seg) {
  return ListSpan(s, s.OuterContourVertices, s.OuterContourStart, seg);
}

ContourSpan InnerContour(const Segmenter& s, std::uint32_t c) {
  return ListSpan(s, s.InnerContourVertices, s.InnerContourStart, c);
}

std::uint32_t OuterContourLength(const Segmenter& s, std::uint32_t seg) { return OuterContour(s, seg).Count; }

ContourPoint OuterContourPoint(const Segmenter& s, std::uint32_t seg, std::uint32_t position) {
  return OuterContour(s, seg).At(position);
}

namespace {

// |cross product| of the edges from b back to a and from b on to c: 0 exactly when the
// three points lie on one line. 64-bit, so any image size fits.
std::uint64_t TurnWeight(ContourPoint a, ContourPoint b, ContourPoint c) {
  const std::int64_t cross = (a.X - b.X) * (c.R - b.R) - (a.R - b.R) * (c.X - b.X);
  return std::uint64_t(std::llabs(cross));
}

// Positions of the contour vertices where the outline changes direction.
std::vector<std::uint32_t> FindCorners(const ContourSpan& contour) {
  const std::uint32_t n = contour.Count;
  std::vector<std::uint32_t> corners;
  for (std::uint32_t j = 0; j < n; ++j) {
    const ContourPoint before = contour.At(j == 0 ? n - 1 : j - 1);
    const ContourPoint after = contour.At(j + 1 == n ? 0 : j + 1);
    if (TurnWeight(before, contour.At(j), after) != 0) corners.push_back(j);
  }
  return corners;
}

// One thinning pass: a vertex survives only if it turns more sharply than at least one of
// its neighbours. All weights are taken before any vertex goes, so the result does not
// depend on where the walk starts; equal weights (a rectangle's corners) all go together.
std::vector<std::uint32_t> ThinOnce(const ContourSpan& contour, const std::vector<std::uint32_t>& kept) {
  const std::size_t n = kept.size();
  std::vector<std::uint64_t> weight(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t before = kept[k == 0 ? n - 1 : k - 1], after = kept[k + 1 == n ? 0 : k + 1];
    weight[k] = TurnWeight(contour.At(before), contour.At(kept[k]), contour.At(after));
  }
  std::vector<std::uint32_t> thinned;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint64_t before = weight[k == 0 ? n - 1 : k - 1], after = weight[k + 1 == n ? 0 : k + 1];
    if (weight[k] > before || weight[k] > after) thinned.push_back(kept[k]);
  }
  return thinned;
}

}  // namespace

std::vector<std::uint32_t> ReduceContour(const ContourSpan& contour, std::uint32_t passes) {
  std::vector<std::uint32_t> kept = FindCorners(contour);
  // Three vertices are the least a polygon needs, so an outline that small is left alone.
  for (std::uint32_t pass = 0; pass < passes && kept.size() > 3; ++pass) kept = ThinOnce(contour, kept);
  std::vector<std::uint32_t> result;
  result.reserve(kept.size() + 1);
  result.push_back(std::uint32_t(kept.size() + 1));
  result.insert(result.end(), kept.begin(), kept.end());
  return result;
}

std::vector<std::uint32_t> ReducePolygon(const Segmenter& s, std::uint32_t seg, std::uint32_t passes) {
  return ReduceContour(OuterContour(s, seg), passes);
}
