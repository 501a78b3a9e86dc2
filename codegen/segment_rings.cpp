#include "codegen/segment_rings.h"

#include <algorithm>

// Strategy: count the hole contours of each segment, turn the counts into starts, then fill
// each segment's row in increasing contour number.
HoleContours IndexHoleContours(const Segmenter& s) {
  HoleContours holes;
  if (s.InnerContourSegment.size() != s.InnerContourCount || s.InnerContourStart.size() != std::size_t{s.InnerContourCount} + 1)
    return holes;
  holes.Start.assign(std::size_t{s.SegmentCount} + 1, 0);
  for (std::uint32_t c = 1; c < s.InnerContourCount; ++c)
    if (s.InnerContourSegment[c] < s.SegmentCount) ++holes.Start[s.InnerContourSegment[c] + 1];
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) holes.Start[seg + 1] += holes.Start[seg];
  holes.List.resize(holes.Start.back());
  std::vector<std::uint32_t> fill(holes.Start.begin(), holes.Start.end() - 1);
  for (std::uint32_t c = 1; c < s.InnerContourCount; ++c)
    if (s.InnerContourSegment[c] < s.SegmentCount) holes.List[fill[s.InnerContourSegment[c]]++] = c;
  return holes;
}

void SegmentRings::Build(const Segmenter& s, const HoleContours& holes, std::uint32_t seg) {
  Points_.clear();
  Loops_.clear();
  Order_.clear();
  Exteriors_ = 0;
  const std::int64_t height = s.Height;
  AddContour(OuterContour(s, seg), height);
  if (std::size_t{seg} + 1 < holes.Start.size())
    for (std::uint32_t k = holes.Start[seg]; k < holes.Start[seg + 1]; ++k) AddContour(InnerContour(s, holes.List[k]), height);
  for (std::uint32_t k = 0; k < Loops_.size(); ++k)
    if (Loops_[k].Exterior) Order_.push_back(k);
  Exteriors_ = std::uint32_t(Order_.size());
  for (std::uint32_t k = 0; k < Loops_.size(); ++k)
    if (!Loops_[k].Exterior) Order_.push_back(k);
}

std::span<const RingPoint> SegmentRings::Ring(std::size_t k) const {
  const Loop& loop = Loops_[Order_[k]];
  return {Points_.data() + loop.Begin, std::size_t{loop.End} - loop.Begin};
}

// Whether some vertex occurs twice: pairwise for the short contours that are most of a noise
// image's (faster there than a sort), by sorting a copy for the others, which leaves the
// sorted copy in Sorted_.
bool SegmentRings::HasRepeatedVertex(const ContourSpan& contour) {
  const std::uint32_t* v = contour.Vertices;
  if (contour.Count <= 16) {
    for (std::uint32_t i = 1; i < contour.Count; ++i)
      for (std::uint32_t j = 0; j < i; ++j)
        if (v[i] == v[j]) return true;
    return false;
  }
  Sorted_.assign(v, v + contour.Count);
  std::sort(Sorted_.begin(), Sorted_.end());
  return std::adjacent_find(Sorted_.begin(), Sorted_.end()) != Sorted_.end();
}

// Most contours visit no corner twice and are one loop; only the others are walked with a
// stack. On the walk a vertex seen before closes the loop that left it: the vertices pushed
// since are that loop, simple because each repeat is cut off as it comes.
void SegmentRings::AddContour(const ContourSpan& contour, std::int64_t height) {
  if (contour.Count == 0) return;
  if (!HasRepeatedVertex(contour)) {
    AddLoop(contour.Vertices, contour.Count, contour.Width, height);
    return;
  }
  if (contour.Count <= 16) {  // the pairwise test sorted nothing
    Sorted_.assign(contour.Vertices, contour.Vertices + contour.Count);
    std::sort(Sorted_.begin(), Sorted_.end());
  }
  Repeated_.clear();
  for (std::size_t k = 1; k < Sorted_.size(); ++k)
    if (Sorted_[k] == Sorted_[k - 1] && (Repeated_.empty() || Repeated_.back() != Sorted_[k])) Repeated_.push_back(Sorted_[k]);
  StackPosition_.assign(Repeated_.size(), -1);
  Stack_.clear();
  for (std::uint32_t j = 0; j < contour.Count; ++j) {
    const std::uint32_t v = contour.Vertices[j];
    const auto found = std::lower_bound(Repeated_.begin(), Repeated_.end(), v);
    if (found == Repeated_.end() || *found != v) {
      Stack_.push_back(v);
      continue;
    }
    std::int64_t& position = StackPosition_[std::size_t(found - Repeated_.begin())];
    if (position < 0) {
      position = std::int64_t(Stack_.size());
      Stack_.push_back(v);
      continue;
    }
    const std::size_t begin = std::size_t(position);
    AddLoop(Stack_.data() + begin, Stack_.size() - begin, contour.Width, height);
    // The loop's vertices leave the stack, v itself stays as the start of what follows.
    for (std::size_t i = begin + 1; i < Stack_.size(); ++i) {
      const auto r = std::lower_bound(Repeated_.begin(), Repeated_.end(), Stack_[i]);
      if (r != Repeated_.end() && *r == Stack_[i]) StackPosition_[std::size_t(r - Repeated_.begin())] = -1;
    }
    Stack_.resize(begin + 1);
  }
  AddLoop(Stack_.data(), Stack_.size(), contour.Width, height);
}

// The loop's corners, turned over to count rows from the top and walked backwards: turning
// the rows over alone would reverse every orientation, so the walk is reversed as well and an
// outline that runs with the segment on its left keeps its sign.
void SegmentRings::AddLoop(const std::uint32_t* vertices, std::size_t count, std::uint32_t width, std::int64_t height) {
  // Two vertices there and back: a crack with the segment on both sides, no area.
  if (count < 3) return;
  // Each vertex is one crack from the one before (a loop cut from a walk keeps its steps), so
  // only the first needs a division.
  Walk_.resize(count);
  Walk_[0] = ContourSpan{vertices, std::uint32_t(count), width}.At(0);
  const std::int64_t rowLength = std::int64_t{width} + 1;
  for (std::size_t j = 1; j < count; ++j) {
    const std::int64_t step = std::int64_t{vertices[j]} - std::int64_t{vertices[j - 1]};
    Walk_[j] = Walk_[j - 1];
    if (step == 1 || step == -1)
      Walk_[j].X += step;
    else
      Walk_[j].R += step == rowLength ? 1 : -1;
  }
  const auto begin = std::uint32_t(Points_.size());
  std::int64_t twiceArea = 0;
  for (std::size_t i = count; i-- > 0;) {
    const ContourPoint before = Walk_[i + 1 == count ? 0 : i + 1];
    const ContourPoint here = Walk_[i];
    const ContourPoint after = Walk_[i == 0 ? count - 1 : i - 1];
    const bool straight = (here.X - before.X) * (after.R - here.R) == (here.R - before.R) * (after.X - here.X);
    if (straight) continue;
    const RingPoint p{here.X, height - here.R};
    if (Points_.size() > begin) twiceArea += Points_.back().X * p.Y - p.X * Points_.back().Y;
    Points_.push_back(p);
  }
  twiceArea += Points_.back().X * Points_[begin].Y - Points_[begin].X * Points_.back().Y;
  Loops_.push_back({begin, std::uint32_t(Points_.size()), twiceArea > 0});
}
