// Re-walking a stored contour: for each of its vertices, the direction of the step that
// arrived there and the pixel on the inner side of that step.
//
// A contour is a closed vertex list (see trace.h); the step into vertex i comes from vertex
// i-1, the step into vertex 0 from the last vertex. Walked in reverse, the step into vertex i
// comes from vertex i+1 (into the last vertex from vertex 0), and its inner side is the
// forward walk's outer side.
#pragma once

#include <cstdint>
#include <vector>

#include "model/segmenter.h"
#include "segment/trace_tables.h"

struct Arrival {
  unsigned Direction;  // direction bit of the step that arrived
  std::int64_t Y;      // row of the vertex arrived at
  std::int64_t Inside; // pixel index; outside the image for the frame
};

namespace contour_walk {

// Direction bit of a step of vertex-index difference `diff` on a grid of row length a.
inline unsigned StepDirection(std::int64_t diff, std::int64_t a) {
  if (diff == 1) return 1;
  if (diff == -1) return 4;
  return diff == a ? 2u : 8u;
}

}  // namespace contour_walk

// Calls fn(Arrival) for every vertex of the contour vertices[0 .. count), in order, or from
// the last vertex back to the first when `reverse` is set.
template <class Fn>
void ForEachArrival(std::uint32_t width, const std::uint32_t* vertices, std::uint32_t count, bool reverse, Fn&& fn) {
  if (count == 0) return;
  const std::int64_t a = std::int64_t{width} + 1;
  const auto at = [&](std::uint32_t j) { return std::int64_t{vertices[reverse ? count - 1 - j : j]}; };
  std::int64_t previous = at(count - 1);
  // Only the first vertex needs a division; the others follow from the steps.
  std::int64_t y = at(0) / a;
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::int64_t v = at(j);
    const unsigned d = contour_walk::StepDirection(v - previous, a);
    if (j > 0) y += (d == 2) - (d == 8);
    fn(Arrival{d, y, InsidePixelIndex(v - a * y, y, d, width)});
    previous = v;
  }
}

// Calls fn(pixel) for the boundary pixels of an outer contour vertices[0 .. count), in the
// order and with the repeats the tracing's BoundaryPixels list has them (trace.h): the inside
// pixel of every step, the closing step's first, one repeated by the step after it kept once.
// A segment's boundary pixels are its own, so no segment's first entry repeats the last of the
// segment before, and the list of each segment follows from its contour alone.
template <class Fn>
void ForEachBoundaryPixel(std::uint32_t width, const std::uint32_t* vertices, std::uint32_t count, Fn&& fn) {
  std::int64_t last = -1;
  ForEachArrival(width, vertices, count, false, [&](const Arrival& arrival) {
    if (arrival.Inside != last) fn(std::uint32_t(arrival.Inside));
    last = arrival.Inside;
  });
}

// ForEachBoundaryPixel for segment i's outer contour; nothing when the outer contours do not
// cover the segment.
template <class Fn>
void ForEachSegmentBoundaryPixel(const Segmenter& s, std::uint32_t i, Fn&& fn) {
  const std::vector<std::uint32_t>& start = s.OuterContourStart;
  if (std::size_t(i) + 1 >= start.size() || start[i] > start[i + 1] || start[i + 1] > s.OuterContourVertices.size())
    return;
  ForEachBoundaryPixel(s.Width, s.OuterContourVertices.data() + start[i], start[i + 1] - start[i], fn);
}
