// From contours to the per-pixel segment map, the segment areas, pixel groups and parents.
#include <cstdint>
#include <vector>

#include "core/contour_walk.h"
#include "core/trace.h"

void LabelBoundaryPixels(Segmenter& s) {
  const std::uint32_t none = s.PixelCount;
  s.LabelMap.assign(s.PixelCount, none);
  std::uint32_t* label = s.LabelMap.data();
  const std::uint32_t* pixels = s.BoundaryPixels.data();
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    for (std::uint32_t i = s.BoundaryPixelStart[seg]; i < s.BoundaryPixelStart[seg + 1]; ++i) label[pixels[i]] = seg;
}

namespace {

// The segment a hole lies in: the first labelled pixel left of the hole's first corner.
// The leftmost pixel of every run of that segment is already labelled (it is inside the
// segment's outer contour or an earlier hole contour), so the scan stays in the row.
std::uint32_t EnclosingSegment(const Segmenter& s, std::uint32_t firstVertex) {
  const std::uint32_t a = s.Width + 1;
  const std::uint32_t y = firstVertex / a, x = firstVertex - a * y;
  const std::size_t rowStart = std::size_t{s.Width} * y;
  std::size_t p = rowStart + x - 1;
  while (s.LabelMap[p] == s.PixelCount && p > rowStart) --p;
  return s.LabelMap[p];
}

}  // namespace

void ResolveHoles(Segmenter& s) {
  const std::uint32_t none = s.PixelCount;
  s.ParentSegment.assign(s.SegmentCount, none);
  std::uint32_t* label = s.LabelMap.data();
  for (std::uint32_t c = 1; c < s.InnerContourCount; ++c) {
    const std::uint32_t* vertices = s.InnerContourVertices.data() + s.InnerContourStart[c];
    const std::uint32_t count = s.InnerContourStart[c + 1] - s.InnerContourStart[c];
    const std::uint32_t enclosing = EnclosingSegment(s, vertices[0]);
    ForEachArrival(s.Width, vertices, count, false, [&](unsigned, std::int64_t p) { label[p] = enclosing; });
    // The reversed walk's inner side is inside the hole: the segments touching the hole
    // boundary from inside. A crack with the enclosing segment on both sides (possible only
    // with Edge Dif, where a crack chain may join two loops) must not make it its own parent.
    ForEachArrival(s.Width, vertices, count, true, [&](unsigned, std::int64_t p) {
      if (label[p] != enclosing) s.ParentSegment[label[p]] = enclosing;
    });
  }
  s.ChildCount.assign(s.SegmentCount, 0);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    if (s.ParentSegment[seg] < none) ++s.ChildCount[s.ParentSegment[seg]];
}

void FillLabels(Segmenter& s) {
  const std::uint32_t none = s.PixelCount;
  s.SegmentArea.assign(s.SegmentCount, 0);
  std::uint32_t* label = s.LabelMap.data();
  std::uint32_t* area = s.SegmentArea.data();
  // The first pixel of every run of a segment has a crack on its left, so it was labelled
  // as an inside pixel of an outer or hole contour; pixel 0 always is.
  std::uint32_t current = label[0];
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) {
    if (label[p] < none)
      current = label[p];
    else
      label[p] = current;
    ++area[current];
  }
}

void GroupPixelsBySegment(Segmenter& s) {
  // Count (SegmentArea), prefix-sum into the start table, then place every pixel at the
  // next free slot of its segment; the increasing scan keeps each group sorted.
  s.SegmentPixelStart.assign(std::size_t{s.SegmentCount} + 1, 0);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    s.SegmentPixelStart[seg + 1] = s.SegmentPixelStart[seg] + s.SegmentArea[seg];
  s.SegmentPixels.resize(s.PixelCount);
  std::vector<std::uint32_t> next(s.SegmentPixelStart.begin(), s.SegmentPixelStart.end() - 1);
  const std::uint32_t* label = s.LabelMap.data();
  std::uint32_t* pixels = s.SegmentPixels.data();
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) pixels[next[label[p]]++] = p;
}

void MarkBorderSegments(Segmenter& s) {
  s.TouchesBorder.assign(s.SegmentCount, 0);
  if (s.PixelCount == 0 || s.LabelMap.size() != s.PixelCount) return;
  const std::size_t w = s.Width, h = s.Height;
  const std::uint32_t* label = s.LabelMap.data();
  // Labels are segment indices only after tracing; anything else is not marked.
  const auto mark = [&](std::size_t p) {
    if (label[p] < s.SegmentCount) s.TouchesBorder[label[p]] = 1;
  };
  for (std::size_t x = 0; x < w; ++x) mark(x), mark(x + w * (h - 1));
  for (std::size_t y = 0; y < h; ++y) mark(w * y), mark(w * y + w - 1);
}
