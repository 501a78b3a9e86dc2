// A segment's outline as the rings of a polygon, for the formats that carry areas (GeoJSON).
//
// Data model:
// - Hole contours by segment, compressed rows: segment s's hole contours are inner contour
//   numbers List[Start[s] .. Start[s+1]), increasing (InnerContourSegment tells whose each is).
// - A ring is a list of pixel corners (x, y) with y counted down from the top of the picture
//   (y = Height - r for vertex row r), corners only: every point turns. It is closed, the
//   last point leading back to the first (writers repeat the first point), and simple: no
//   pixel corner occurs twice.
// - The segment's rings are its exterior first, then its holes. With the signed area
//   A = 1/2 sum(x[i] y[i+1] - x[i+1] y[i]) in these coordinates the exterior has A > 0
//   (counter-clockwise with the y axis drawn upwards, as map tools draw it; clockwise on the
//   picture), every hole A < 0, and the sum of the A's is the segment's pixel count.
//
// Why rings are split: a contour passes a pixel corner twice where two pixels of the segment
// (or of a hole) meet only diagonally. Such a ring is not simple, which the simple-features
// rules that GeoJSON readers apply refuse; cut at every repeated corner it falls into simple
// loops: one around the segment, and loops around the parts of the outside or of a hole that
// reach the corner (holes touching the exterior or each other in one point, as those rules
// allow). A crack with the segment on both sides (Edge Dif's chains between two loops) is
// walked there and back; its loops enclose nothing and are dropped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codegen/polygon_reduction.h"
#include "model/segmenter.h"

struct HoleContours {
  std::vector<std::uint32_t> Start;  // [SegmentCount+1]; empty when the tracing left no owners
  std::vector<std::uint32_t> List;   // [InnerContourCount-1]
};

// The hole contours of every segment, from InnerContourSegment.
HoleContours IndexHoleContours(const Segmenter& s);

struct RingPoint {
  std::int64_t X = 0, Y = 0;
  bool operator==(const RingPoint&) const = default;
};

// The rings of one segment at a time; the storage is kept from one segment to the next.
class SegmentRings {
 public:
  // Segment seg's rings, from its outer contour and the hole contours `holes` lists for it.
  void Build(const Segmenter& s, const HoleContours& holes, std::uint32_t seg);
  // How many rings with a positive area Build found: 1 for every 4-connected segment.
  std::uint32_t ExteriorCount() const { return Exteriors_; }
  std::size_t RingCount() const { return Order_.size(); }
  // Ring k: the exteriors first, then the holes, each in the order its contour gave it.
  std::span<const RingPoint> Ring(std::size_t k) const;

 private:
  struct Loop {
    std::uint32_t Begin, End;  // Points_[Begin .. End)
    bool Exterior;
  };
  bool HasRepeatedVertex(const ContourSpan& contour);
  void AddContour(const ContourSpan& contour, std::int64_t height);
  void AddLoop(const std::uint32_t* vertices, std::size_t count, std::uint32_t width, std::int64_t height);

  std::vector<RingPoint> Points_;
  std::vector<Loop> Loops_;
  std::vector<std::uint32_t> Order_;  // indices into Loops_, exteriors first
  std::uint32_t Exteriors_ = 0;
  // Scratch of the split: the sorted vertices, the repeated ones, the walk's stack.
  std::vector<std::uint32_t> Sorted_, Repeated_, Stack_;
  std::vector<std::int64_t> StackPosition_;
  std::vector<ContourPoint> Walk_;  // the loop's vertices as points
};
