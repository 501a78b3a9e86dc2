// The distances measured with the mouse, in pixels: between two picked pixels, and between
// two segments (their centroids, and the extent of both outlines along the line through the
// centroids).
#pragma once

#include <cstdint>

#include "model/segmenter.h"

// The straight distance between pixel numbers `from` and `to` of s's image; 0 when either is
// not a pixel of it.
double PixelDistance(const Segmenter& s, std::uint32_t from, std::uint32_t to);

struct SegmentPairDistance {
  double Centres = 0;  // between the centroids
  double Extent = 0;   // from the far side of one outer contour to the far side of the other
};
// Of segments `from` and `to`; both 0 for the same segment or a number that is no segment.
// The direction is the one from `from`'s centroid to `to`'s; with coinciding centroids every
// vertex projects to 0 and the extent is 0 too.
SegmentPairDistance SegmentDistance(const Segmenter& s, std::uint32_t from, std::uint32_t to);
