// The outline of a segment reduced to a few corners, for image-map polygons and SVG paths.
//
// A reduced outline is a list V: V[0] = m, the list length (vertices + 1); V[1 .. m-1] are
// positions within the contour reduced (0 = its first vertex), in contour order. For a
// segment's outer contour the vertex at position j is
// OuterContourVertices[OuterContourStart[seg] + j]; a vertex number v is the pixel corner at
// column v mod (Width+1), row v div (Width+1).
#pragma once

#include <cstdint>
#include <vector>

struct Segmenter;

// A contour vertex as column and row (rows from the bottom of the picture).
struct ContourPoint {
  std::int64_t X = 0, R = 0;
};

// One closed contour of a tracing: Count vertex numbers from Vertices (held by the Segmenter),
// on a grid of Width+1 vertices a row.
struct ContourSpan {
  const std::uint32_t* Vertices = nullptr;
  std::uint32_t Count = 0;
  std::uint32_t Width = 0;

  // The vertex at `position` (below Count) as column and row.
  ContourPoint At(std::uint32_t position) const;
};

// Segment seg's outer contour; empty for a segment without one.
ContourSpan OuterContour(const Segmenter& s, std::uint32_t seg);
// Inner contour c (0 the image frame, from 1 the hole contours); empty beyond InnerContourCount.
ContourSpan InnerContour(const Segmenter& s, std::uint32_t c);

// Vertex `position` of segment seg's outer contour.
ContourPoint OuterContourPoint(const Segmenter& s, std::uint32_t seg, std::uint32_t position);
// Number of vertices of segment seg's outer contour (0 for a segment without one).
std::uint32_t OuterContourLength(const Segmenter& s, std::uint32_t seg);

// A contour reduced to its corners, then thinned `passes` times (thinning stops once at most
// three vertices are left).
std::vector<std::uint32_t> ReduceContour(const ContourSpan& contour, std::uint32_t passes);
// The same for segment seg's outer contour.
std::vector<std::uint32_t> ReducePolygon(const Segmenter& s, std::uint32_t seg, std::uint32_t passes);
