// The outline of a segment reduced to a few corners, for image-map polygons and SVG paths.
//
// A reduced outline is a list V: V[0] = m, the list length (vertices + 1); V[1 .. m-1] are
// positions within the segment's outer contour (0 = its first vertex), in contour order.
// The vertex at position j is OuterContourVertices[OuterContourStart[seg] + j]; a vertex
// number v is the pixel corner at column v mod (Width+1), row v div (Width+1).
#pragma once

#include <cstdint>
#include <vector>

struct Segmenter;

// A contour vertex as column and row (rows from the bottom of the picture).
struct ContourPoint {
  std::int64_t X = 0, R = 0;
};

// Vertex `position` of segment seg's outer contour.
ContourPoint OuterContourPoint(const Segmenter& s, std::uint32_t seg, std::uint32_t position);
// Number of vertices of segment seg's outer contour (0 for a segment without one).
std::uint32_t OuterContourLength(const Segmenter& s, std::uint32_t seg);

// Segment seg's outer contour reduced to its corners, then thinned `passes` times (thinning
// stops once at most three vertices are left).
std::vector<std::uint32_t> ReducePolygon(const Segmenter& s, std::uint32_t seg, std::uint32_t passes);
