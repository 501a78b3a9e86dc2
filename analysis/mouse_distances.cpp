#include "analysis/mouse_distances.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsSegment(const Segmenter& s, std::uint32_t seg) {
  return seg < s.SegmentCount && seg < s.Features.size() && std::size_t(seg) + 1 < s.OuterContourStart.size();
}

}  // namespace

double PixelDistance(const Segmenter& s, std::uint32_t from, std::uint32_t to) {
  if (s.Width == 0 || from >= s.PixelCount || to >= s.PixelCount) return 0;
  const double dy = double(to / s.Width) - double(from / s.Width);
  const double dx = double(to % s.Width) - double(from % s.Width);
  return std::sqrt(dx * dx + dy * dy);
}

SegmentPairDistance SegmentDistance(const Segmenter& s, std::uint32_t from, std::uint32_t to) {
  SegmentPairDistance d;
  if (from == to || !IsSegment(s, from) || !IsSegment(s, to)) return d;
  // Columns along x, rows along y, as the crack vertices are numbered.
  double dx = double(s.Features[to][FeatureColumnMean]) - double(s.Features[from][FeatureColumnMean]);
  double dy = double(s.Features[to][FeatureRowMean]) - double(s.Features[from][FeatureRowMean]);
  d.Centres = std::sqrt(dx * dx + dy * dy);
  if (d.Centres != 0) {
    dx /= d.Centres;
    dy /= d.Centres;
  }
  const std::uint64_t rowLength = std::uint64_t{s.Width} + 1;
  // From the first vertex rather than from fixed bounds: a projection may exceed any bound
  // taken from the pixel count (a 1 x 1 image's diagonal is longer than one pixel).
  bool any = false;
  double lowest = 0, highest = 0;
  for (const std::uint32_t seg : {from, to}) {
    const std::size_t end = std::min<std::size_t>(s.OuterContourStart[seg + 1], s.OuterContourVertices.size());
    for (std::size_t i = s.OuterContourStart[seg]; i < end; ++i) {
      const std::uint64_t v = s.OuterContourVertices[i];
      const double t = dx * double(v % rowLength) + dy * double(v / rowLength);
      lowest = any ? std::min(lowest, t) : t;
      highest = any ? std::max(highest, t) : t;
      any = true;
    }
  }
  d.Extent = highest - lowest;
  return d;
}
