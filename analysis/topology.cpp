#include "analysis/topology.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <numeric>
#include <vector>

#include "analysis/features.h"
#include "base/row_bands.h"
#include "model/settings.h"
#include "segment/trace.h"

namespace {

// Calls visit(k) for the segment k on the far side of every crack of segment j's outer
// contour that BuildNeighbourTable examines. The contour is walked backwards, each step
// reversed, so the pixel "inside" the reversed step is the one beyond the crack. A border
// segment skips cracks on the image frame and stops before the reversed first step.
template <typename Visit>
void VisitContourNeighbours(const Segmenter& s, std::uint32_t j, Visit&& visit) {
  const std::uint32_t begin = s.OuterContourStart[j], end = s.OuterContourStart[j + 1];
  if (end <= begin) return;
  const std::int64_t width = s.Width, height = s.Height, rowStep = width + 1;
  const bool border = j < s.TouchesBorder.size() && s.TouchesBorder[j] != 0;
  const std::uint32_t* vertices = s.OuterContourVertices.data() + begin;
  const std::int64_t length = end - begin;
  std::int64_t previous = vertices[0];
  // Vertex numbers are 32-bit: so is the division, which costs far less than a 64-bit one
  // for segments of a few pixels each.
  const std::uint32_t first = vertices[0], columns = s.Width + 1;
  std::int64_t x = first % columns, y = first / columns;
  // The pixels beyond a ragged contour lie on many rows, and nearly every label read missed
  // the cache: the labels around the vertex a few dozen steps on are asked for ahead. Its row
  // comes from a multiplication, at most one off, which only moves the lines asked for by one
  // pixel.
  constexpr std::int64_t Ahead = 32;
  const double perRow = 1.0 / double(columns);
  const std::uint32_t* label = s.LabelMap.data();
  const std::size_t lastPixel = std::size_t{s.Width} * s.Height - 1;
  const auto ask = [&](std::size_t p) { __builtin_prefetch(label + std::min(p, lastPixel)); };
  for (std::int64_t i = length - 1; i >= (border ? 1 : 0); --i) {
    if (i >= Ahead) {
      const std::uint32_t ahead = vertices[i - Ahead];
      const std::size_t p = ahead - std::uint32_t(double(ahead) * perRow);  // near (x, y)
      ask(p > 0 ? p - 1 : 0);
      ask(p > s.Width ? p - s.Width - 1 : 0);
    }
    const std::int64_t vertex = vertices[i];
    const std::int64_t step = vertex - previous;
    previous = vertex;
    // Branch-free, since on noise the step directions are unpredictable:
    // arriving by x+1 the far pixel is (x-1, y), by y+1 (x-1, y-1), by x-1 (x, y-1), by
    // y-1 (x, y).
    const std::int64_t dx = (step == 1) - (step == -1), dy = (step == rowStep) - (step == -rowStep);
    assert(dx + dy == 1 || dx + dy == -1);
    x += dx, y += dy;
    const std::int64_t px = x - (dx + dy == 1), py = y - (dy - dx == 1);
    if (px < 0 || py < 0 || px >= width || py >= height) continue;  // a crack on the frame
    visit(s.LabelMap[std::size_t(px + width * py)]);
  }
}

// Segment j's distinct contour neighbours (not j itself, below SegmentCount), in no
// particular order. A short list is searched before each entry; a longer one takes repeats in
// and folds them away as it grows, so it stays near the number of j's neighbours.
void DistinctContourNeighbours(const Segmenter& s, std::uint32_t j, std::vector<std::uint32_t>& ks) {
  constexpr std::size_t Searched = 32;
  const auto fold = [&ks] {
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  };
  ks.clear();
  std::size_t foldAt = 256;
  VisitContourNeighbours(s, j, [&](std::uint32_t k) {
    if (k == j || k >= s.SegmentCount) return;
    if (ks.size() < Searched) {
      if (std::find(ks.begin(), ks.end(), k) == ks.end()) ks.push_back(k);
      return;
    }
    ks.push_back(k);
    if (ks.size() < foldAt) return;
    fold();
    foldAt = std::max(foldAt, 2 * ks.size());
  });
  if (ks.size() > Searched) fold();
}

// Breadth of the walk does not change the result: every segment reached from a child of P
// gets parent P, and the set reached is the group of parentless segments joined to it.
void GiveParentToGroup(Segmenter& s, std::uint32_t start, std::vector<std::uint32_t>& stack) {
  const std::uint32_t none = s.PixelCount, parent = s.ParentSegment[start];
  stack.assign(1, start);
  while (!stack.empty()) {
    const std::uint32_t k = stack.back();
    stack.pop_back();
    for (std::uint32_t e = s.NeighbourStart[k]; e < s.NeighbourStart[k + 1]; ++e) {
      const std::uint32_t a = s.NeighbourList[e];
      if (a == parent || s.ParentSegment[a] != none) continue;
      s.ParentSegment[a] = parent;
      stack.push_back(a);
    }
  }
}

// The distance of two mean colours (blue, green, red) under a measure.
float MeanColourDistance(const Segmenter& s, int measure, const float* a, const float* b) {
  const double db = double(a[0]) - double(b[0]);
  const double dg = double(a[1]) - double(b[1]);
  const double dr = double(a[2]) - double(b[2]);
  switch (measure) {
    case DistanceGray: {
      const double mean = (db + dg + dr) / 3;
      return static_cast<float>(mean * mean);
    }
    case DistanceHueSat: {
      const double u = (db - dg) * double(s.InvSqrt2);
      const double v = (db + dg) * double(s.InvSqrt6) - dr * double(s.SqrtTwoThirds);
      return static_cast<float>(u * u + v * v);
    }
    default:
      return static_cast<float>(db * db + dg * dg + dr * dr);
  }
}

float ColourDistance(const Segmenter& s, int measure, std::uint32_t a, std::uint32_t b) {
  static_assert(FeatureGreenMean == FeatureBlueMean + 1 && FeatureRedMean == FeatureBlueMean + 2);
  return MeanColourDistance(s, measure, &s.Features[a][FeatureBlueMean], &s.Features[b][FeatureBlueMean]);
}

std::uint32_t FindRoot(std::vector<std::uint32_t>& root, std::uint32_t i) {
  while (root[i] != i) {
    root[i] = root[root[i]];  // path halving keeps later finds short
    i = root[i];
  }
  return i;
}

}  // namespace

void UpdateTopology(Segmenter& s, int distanceMeasure) {
  ExpectLabels(s);
  MarkBorderSegments(s);
  BuildNeighbourTable(s);
  PropagateParents(s);
  FindNearestNeighbours(s, distanceMeasure);
}

// Strategy: one walk over every outer contour records, for each segment j in increasing
// order, the distinct segments k its contour borders (a marker per k remembers the last j that
// recorded it, so no duplicate search is needed) and counts them per k; a prefix sum gives the
// row starts; a fill pass puts each parent first in its row and then the recorded j's, which
// arrive in increasing order because the walk went through j in increasing order. Only the k's
// are kept, with one end per j, and the fill cursors are the start table itself, shifted by one
// row: on noise the table is built beside 37 MB of feature records.
void BuildNeighbourTable(Segmenter& s) {
  ExpectLabels(s);
  const std::uint32_t count = s.SegmentCount, none = s.PixelCount;
  const bool haveParents = s.ParentSegment.size() >= count;
  // Row k's entries are counted in start[k + 2], so that after the prefix sum start[k + 1] is
  // where row k begins, and after the fill, where it ends.
  std::vector<std::uint32_t> start(std::size_t{count} + 2, 0);
  std::vector<std::uint32_t> bordered;          // the k's of every j, j by j
  std::vector<std::uint32_t> borderedEnd(count);  // where j's k's end in `bordered`
  bordered.reserve(std::size_t{count} * 4);     // noise averages under four neighbours
  {
    std::vector<std::uint32_t> lastOwner(count, none);
    for (std::uint32_t j = 0; j < count; ++j) {
      VisitContourNeighbours(s, j, [&](std::uint32_t k) {
        // A segment is never its own neighbour; a crack with the same segment on both sides
        // can only come from a crack graph not built from the labels (Edge Dif bridges).
        if (k == j || k >= count || lastOwner[k] == j) return;
        lastOwner[k] = j;
        ++start[std::size_t{k} + 2];
        bordered.push_back(k);
      });
      borderedEnd[j] = std::uint32_t(bordered.size());
    }
  }
  if (haveParents)
    for (std::uint32_t j = 0; j < count; ++j)
      if (s.ParentSegment[j] != none) ++start[std::size_t{j} + 2];
  std::partial_sum(start.begin(), start.end(), start.begin());

  std::vector<std::uint32_t> list(start[std::size_t{count} + 1]);
  std::uint32_t* fill = start.data() + 1;
  if (haveParents)
    for (std::uint32_t j = 0; j < count; ++j)
      if (s.ParentSegment[j] != none) list[fill[j]++] = s.ParentSegment[j];
  // Entry by entry rather than segment by segment: a loop per segment, three entries long on
  // noise, mispredicts its end every time. Stepping j on by one needs no branch; only a
  // segment without entries needs more.
  for (std::uint32_t e = 0, j = 0, total = count == 0 ? 0 : borderedEnd[count - 1]; e < total; ++e) {
    j += e >= borderedEnd[j];
    while (e >= borderedEnd[j]) ++j;
    list[fill[bordered[e]]++] = j;
  }
  start.pop_back();
  s.NeighbourStart = std::move(start);
  s.NeighbourList = std::move(list);
}

namespace {

// Calls body(j, ks) with segment j's distinct contour neighbours for every j, in increasing
// order within each band of segments; bands of segments on the worker threads.
template <class Body>
void ForEachSegmentsNeighbours(const Segmenter& s, int threads, Body&& body) {
  ForEachRowBand(s.SegmentCount, threads, MinSegmentsPerBand, [&](std::uint32_t first, std::uint32_t end) {
    std::vector<std::uint32_t> ks;
    for (std::uint32_t j = first; j < end; ++j) {
      DistinctContourNeighbours(s, j, ks);
      body(j, ks);
    }
  });
}

// The next value of a counter the bands share (plainly when one band runs).
std::uint32_t TakeNext(std::uint32_t& counter, bool shared) {
  if (!shared) return counter++;
  return std::atomic_ref<std::uint32_t>(counter).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// The rows as BuildNeighbourTable fills them: each parent first, then the j's in increasing
// order. One band fills them in that order; several fill a row in any order, and its j's
// are sorted after.
void BuildNeighbourTableInTwoWalks(Segmenter& s, int threads) {
  ExpectLabels(s);
  const std::uint32_t count = s.SegmentCount, none = s.PixelCount;
  const bool haveParents = s.ParentSegment.size() >= count;
  const bool shared = RowBandCount(count, threads, MinSegmentsPerBand) > 1;
  // Counted in start[k + 2] and filled through start[k + 1], as BuildNeighbourTable does.
  std::vector<std::uint32_t> start(std::size_t{count} + 2, 0);
  ForEachSegmentsNeighbours(s, threads, [&](std::uint32_t, const std::vector<std::uint32_t>& ks) {
    for (const std::uint32_t k : ks) TakeNext(start[std::size_t{k} + 2], shared);
  });
  const auto hasParent = [&](std::uint32_t j) { return haveParents && s.ParentSegment[j] != none; };
  for (std::uint32_t j = 0; j < count; ++j)
    if (hasParent(j)) ++start[std::size_t{j} + 2];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> list(start[std::size_t{count} + 1]);
  std::uint32_t* fill = start.data() + 1;
  for (std::uint32_t j = 0; j < count; ++j)
    if (hasParent(j)) list[fill[j]++] = s.ParentSegment[j];
  ForEachSegmentsNeighbours(s, threads, [&](std::uint32_t j, const std::vector<std::uint32_t>& ks) {
    for (const std::uint32_t k : ks) list[TakeNext(fill[k], shared)] = j;
  });
  start.pop_back();
  if (shared)
    ForEachRowBand(count, threads, MinSegmentsPerBand, [&](std::uint32_t first, std::uint32_t end) {
      for (std::uint32_t k = first; k < end; ++k)
        std::sort(list.begin() + start[k] + (hasParent(k) ? 1 : 0), list.begin() + start[k + 1]);
    });
  s.NeighbourStart = std::move(start);
  s.NeighbourList = std::move(list);
}

void PropagateParents(Segmenter& s) {
  ExpectLabels(s);
  if (s.ParentSegment.size() < s.SegmentCount || s.NeighbourStart.size() < std::size_t{s.SegmentCount} + 1)
    return;
  std::vector<std::uint32_t> stack;
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    if (s.ParentSegment[i] != s.PixelCount) GiveParentToGroup(s, i, stack);
}

void ComputeNeighbourDistances(Segmenter& s, int measure) {
  s.NeighbourDistance.assign(s.NeighbourList.size(), 0.0f);
  // The mean colours packed side by side: the entries read 12 bytes of each of their
  // segments' records, which on a noise image are scattered over 37 MB of features.
  std::vector<std::array<float, 3>> means(s.SegmentCount);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    for (int c = 0; c < 3; ++c) means[i][std::size_t(c)] = s.Features[i][FeatureBlueMean + c];
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    for (std::uint32_t e = s.NeighbourStart[i]; e < s.NeighbourStart[i + 1]; ++e)
      s.NeighbourDistance[e] = MeanColourDistance(s, measure, means[i].data(), means[s.NeighbourList[e]].data());
}

float SegmentColourDistance(const Segmenter& s, int measure, std::uint32_t a, std::uint32_t b) {
  return ColourDistance(s, measure, a, b);
}

void FindNearestNeighbours(Segmenter& s, int distanceMeasure) {
  // With one or two segments there is nothing to choose; the previous choice is kept.
  if (s.SegmentCount <= 2) return;
  s.NearestEntry.assign(s.SegmentCount, NoNearestEntry);
  s.EntryMark.assign(s.NeighbourList.size(), 0);
  ComputeNeighbourDistances(s, distanceMeasure);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    const std::uint32_t begin = s.NeighbourStart[i], end = s.NeighbourStart[i + 1];
    if (begin == end) continue;
    // Strictly smaller only: on a tie the earlier entry, the parent if there is one, wins.
    std::uint32_t best = begin;
    for (std::uint32_t e = begin + 1; e < end; ++e)
      if (s.NeighbourDistance[e] < s.NeighbourDistance[best]) best = e;
    s.NearestEntry[i] = best;
    s.EntryMark[best] = 1;
  }
}

// A marked entry joins its row's segment and the entry's segment whichever row it stands
// in, so a group is a connected component of the marked entries taken as undirected edges.
// The lower root wins every union, so each group's root is its lowest segment and the
// groups are numbered in the order of their lowest segments.
void LabelComponents(Segmenter& s, std::uint32_t count) {
  std::vector<std::uint32_t> root(count);
  std::iota(root.begin(), root.end(), 0u);
  const std::uint32_t rows =
      s.NeighbourStart.empty() ? 0 : std::min<std::uint32_t>(count, std::uint32_t(s.NeighbourStart.size() - 1));
  for (std::uint32_t k = 0; k < rows; ++k) {
    for (std::uint32_t e = s.NeighbourStart[k]; e < s.NeighbourStart[k + 1]; ++e) {
      if (e >= s.EntryMark.size() || s.EntryMark[e] != 1) continue;
      const std::uint32_t t = s.NeighbourList[e];
      if (t >= count) continue;
      const std::uint32_t a = FindRoot(root, k), b = FindRoot(root, t);
      if (a < b) root[b] = a;
      else root[a] = b;
    }
  }
  s.MergeMap.assign(count, 0);
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t r = FindRoot(root, i);
    s.MergeMap[i] = r == i ? next++ : s.MergeMap[r];
  }
}
