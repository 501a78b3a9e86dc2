// Independent checks of a traced Segmenter: a breadth-first component labelling to compare
// the partition with, and a checker that re-derives every contour step from the geometry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "model/segmenter.h"

namespace trace_reference {

struct Partition {
  std::vector<std::uint32_t> Label;
  std::uint32_t Count = 0;
};

// 4-connected components of the pixels under joined(p, q) for 4-adjacent p, q, numbered in
// raster order of their first pixels.
template <class Joined>
Partition Components(std::uint32_t w, std::uint32_t h, Joined&& joined) {
  const std::uint32_t none = w * h;
  Partition out;
  out.Label.assign(std::size_t{w} * h, none);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t start = 0; start < w * h; ++start) {
    if (out.Label[start] != none) continue;
    out.Label[start] = out.Count;
    queue.push_back(start);
    while (!queue.empty()) {
      const std::uint32_t p = queue.front();
      queue.pop_front();
      const std::uint32_t x = p % w, y = p / w;
      const auto visit = [&](std::uint32_t q) {
        if (out.Label[q] == none && joined(p, q)) out.Label[q] = out.Count, queue.push_back(q);
      };
      if (x > 0) visit(p - 1);
      if (x + 1 < w) visit(p + 1);
      if (y > 0) visit(p - w);
      if (y + 1 < h) visit(p + w);
    }
    ++out.Count;
  }
  return out;
}

// One step of a contour, re-derived: the pixels on its two sides (-1 outside the image),
// the inner one being on the right-hand side with row 0 drawn at the top.
struct Step {
  unsigned Direction = 0;  // 0 when the two vertices are not one crack apart
  std::int64_t Inside = -1, Outside = -1;
};

inline Step DescribeStep(const Segmenter& s, std::uint32_t from, std::uint32_t to) {
  const std::int64_t w = s.Width, h = s.Height, a = w + 1;
  const std::int64_t x = from % a, y = from / a, tx = to % a, ty = to / a;
  const auto pixel = [&](std::int64_t px, std::int64_t py) { return px < 0 || py < 0 || px >= w || py >= h ? -1 : px + w * py; };
  Step step;
  if (tx == x + 1 && ty == y) step = {1, pixel(x, y), pixel(x, y - 1)};
  if (tx == x && ty == y + 1) step = {2, pixel(x - 1, y), pixel(x, y)};
  if (tx == x - 1 && ty == y) step = {4, pixel(x - 1, y - 1), pixel(x - 1, y)};
  if (tx == x && ty == y - 1) step = {8, pixel(x, y - 1), pixel(x - 1, y - 1)};
  return step;
}

template <class List>
std::vector<std::uint32_t> Contour(const List& vertices, const std::vector<std::uint32_t>& start, std::uint32_t k) {
  return {vertices.begin() + start[k], vertices.begin() + start[k + 1]};
}

// The image frame from (0,0) up x = 0, along y = Height, down x = Width, back along y = 0;
// reversed (and started going x+1) it is the outer contour of a uniform image.
inline std::vector<std::uint32_t> Frame(std::uint32_t w, std::uint32_t h, bool clockwise) {
  const std::uint32_t a = w + 1;
  std::vector<std::uint32_t> frame;
  for (std::uint32_t y = 0; y < h; ++y) frame.push_back(a * y);
  for (std::uint32_t x = 0; x < w; ++x) frame.push_back(x + a * h);
  for (std::uint32_t y = h; y > 0; --y) frame.push_back(w + a * y);
  for (std::uint32_t x = w; x > 0; --x) frame.push_back(x);
  if (clockwise) std::reverse(frame.begin() + 1, frame.end());
  return frame;
}

// Which segment encloses segment t: the 4-adjacent segment u such that the pixels other
// than u's, moving 8-connectedly from t (a segment's holes are 8-connected), cannot reach
// the image border. PixelCount when none does.
inline std::uint32_t FloodParent(const Segmenter& s, std::uint32_t t) {
  const std::uint32_t w = s.Width, h = s.Height, n = s.PixelCount;
  std::set<std::uint32_t> adjacent;
  for (std::uint32_t p = 0; p < n; ++p) {
    if (s.LabelMap[p] != t) continue;
    const std::uint32_t x = p % w, y = p / w;
    if (x > 0) adjacent.insert(s.LabelMap[p - 1]);
    if (x + 1 < w) adjacent.insert(s.LabelMap[p + 1]);
    if (y > 0) adjacent.insert(s.LabelMap[p - w]);
    if (y + 1 < h) adjacent.insert(s.LabelMap[p + w]);
  }
  adjacent.erase(t);
  std::uint32_t parent = n;
  for (std::uint32_t u : adjacent) {
    std::vector<char> seen(n, 0);
    std::vector<std::uint32_t> stack{s.SegmentPixels[s.SegmentPixelStart[t]]};
    seen[stack[0]] = 1;
    bool escapes = false;
    while (!stack.empty() && !escapes) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      const std::int64_t x = p % w, y = p / w;
      if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) escapes = true;
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
          const std::int64_t qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
          const auto q = std::uint32_t(qx + w * qy);
          if (!seen[q] && s.LabelMap[q] != u) seen[q] = 1, stack.push_back(q);
        }
    }
    if (!escapes) {
      EXPECT_EQ(parent, n) << "segment " << t << " enclosed by both " << parent << " and " << u;
      parent = u;
    }
  }
  return parent;
}

struct CheckOptions {
  // Class grids: the contours walk exactly the cracks between different classes and the
  // frame. Edge Dif: they walk a subset of the difference cracks, in pairs.
  bool CracksAreExact = true;
  bool ParentsByFlood = false;  // quadratic: small images only
};

// Checks every traced output of s against the expected partition and the crack relation
// cracked(p, q) of 4-adjacent pixels. MarkBorderSegments must have run.
template <class Cracked>
void ExpectTrace(const Segmenter& s, const Partition& expected, Cracked&& cracked, CheckOptions options = {}) {
  const std::uint32_t w = s.Width, h = s.Height, n = s.PixelCount, count = expected.Count, a = w + 1;
  ASSERT_EQ(s.SegmentCount, count);
  ASSERT_EQ(s.LabelMap.size(), n);
  for (std::uint32_t p = 0; p < n; ++p)
    ASSERT_EQ(s.LabelMap[p], expected.Label[p]) << "label of pixel (" << p % w << ", " << p / w << ")";

  // Areas and pixel groups against a direct count.
  std::vector<std::uint32_t> area(count, 0);
  for (std::uint32_t p = 0; p < n; ++p) ++area[expected.Label[p]];
  ASSERT_EQ(s.SegmentArea, area);
  ASSERT_EQ(s.SegmentPixelStart.size(), std::size_t{count} + 1);
  ASSERT_EQ(s.SegmentPixels.size(), n);
  EXPECT_EQ(s.SegmentPixelStart[0], 0u);
  for (std::uint32_t t = 0; t < count; ++t) {
    ASSERT_EQ(s.SegmentPixelStart[t + 1] - s.SegmentPixelStart[t], area[t]) << "segment " << t;
    for (std::uint32_t i = s.SegmentPixelStart[t]; i < s.SegmentPixelStart[t + 1]; ++i) {
      ASSERT_EQ(s.LabelMap[s.SegmentPixels[i]], t) << "group of segment " << t;
      if (i > s.SegmentPixelStart[t]) {
        ASSERT_LT(s.SegmentPixels[i - 1], s.SegmentPixels[i]) << "segment " << t;
      }
    }
  }

  // Every contour step is one crack, walked once; the frame and class cracks all walked.
  std::vector<std::uint8_t> walked(std::size_t{a} * (h + 1), 0);
  std::size_t steps = 0;
  const auto walk = [&](const std::vector<std::uint32_t>& contour, auto&& onStep) {
    ASSERT_FALSE(contour.empty());
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const std::uint32_t from = contour[i], to = contour[(i + 1) % contour.size()];
      const Step step = DescribeStep(s, from, to);
      ASSERT_NE(step.Direction, 0u) << "vertices " << from << " and " << to << " are not one crack apart";
      ASSERT_EQ(walked[from] & step.Direction, 0) << "half-edge walked twice at vertex " << from;
      walked[from] = std::uint8_t(walked[from] | step.Direction);
      ++steps;
      if (step.Inside >= 0 && step.Outside >= 0) {
        ASSERT_TRUE(cracked(std::uint32_t(step.Inside), std::uint32_t(step.Outside))) << "step along no crack at " << from;
      }
      onStep(i, step);
    }
  };
  ASSERT_EQ(s.OuterContourStart.size(), std::size_t{count} + 1);
  ASSERT_EQ(s.BoundaryPixelStart.size(), std::size_t{count} + 1);
  std::int64_t previousBoundary = -1;
  for (std::uint32_t t = 0; t < count; ++t) {
    SCOPED_TRACE(::testing::Message() << "outer contour " << t);
    const std::vector<std::uint32_t> contour = Contour(s.OuterContourVertices, s.OuterContourStart, t);
    const std::uint32_t first = s.SegmentPixels[s.SegmentPixelStart[t]];
    ASSERT_EQ(contour[0], first % w + a * (first / w)) << "starts at the first pixel's corner";
    std::set<std::uint32_t> inside;
    walk(contour, [&](std::size_t i, const Step& step) {
      if (i == 0) {
        EXPECT_EQ(step.Direction, 1u);
      }
      ASSERT_GE(step.Inside, 0);
      ASSERT_EQ(s.LabelMap[std::size_t(step.Inside)], t);
      inside.insert(std::uint32_t(step.Inside));
    });
    std::set<std::uint32_t> boundary;
    for (std::uint32_t i = s.BoundaryPixelStart[t]; i < s.BoundaryPixelStart[t + 1]; ++i) {
      EXPECT_NE(std::int64_t{s.BoundaryPixels[i]}, previousBoundary) << "repeated boundary pixel";
      previousBoundary = s.BoundaryPixels[i];
      boundary.insert(s.BoundaryPixels[i]);
    }
    EXPECT_EQ(boundary, inside);
  }
  ASSERT_GE(s.InnerContourCount, 1u);
  ASSERT_EQ(s.InnerContourStart.size(), std::size_t{s.InnerContourCount} + 1);
  ASSERT_EQ(Contour(s.InnerContourVertices, s.InnerContourStart, 0), Frame(w, h, false));
  walk(Contour(s.InnerContourVertices, s.InnerContourStart, 0), [](std::size_t, const Step&) {});
  ASSERT_EQ(s.ParentSegment.size(), count);
  ASSERT_EQ(s.InnerContourSegment.size(), s.InnerContourCount);
  EXPECT_EQ(s.InnerContourSegment[0], s.PixelCount) << "the frame bounds no segment";
  for (std::uint32_t c = 1; c < s.InnerContourCount; ++c) {
    SCOPED_TRACE(::testing::Message() << "hole contour " << c);
    std::int64_t enclosing = -1;
    walk(Contour(s.InnerContourVertices, s.InnerContourStart, c), [&](std::size_t i, const Step& step) {
      if (i == 0) {
        EXPECT_EQ(step.Direction, 2u);
      }
      ASSERT_GE(step.Inside, 0);
      ASSERT_GE(step.Outside, 0);
      const std::uint32_t e = s.LabelMap[std::size_t(step.Inside)], inner = s.LabelMap[std::size_t(step.Outside)];
      if (enclosing < 0) enclosing = e;
      ASSERT_EQ(e, enclosing) << "one segment on the inner side of a hole contour";
      ASSERT_EQ(s.InnerContourSegment[c], e) << "the hole contour's segment";
      if (inner != e) {
        EXPECT_EQ(s.ParentSegment[inner], e) << "segment " << inner << " touches the hole";
      }
      if (options.CracksAreExact) {
        EXPECT_NE(inner, e);
      }
    });
  }
  for (std::uint32_t v = 0; v < walked.size(); ++v)
    for (unsigned d : {1u, 2u, 4u, 8u}) {
      if (!(walked[v] & d)) continue;
      const std::int64_t back = d == 1 ? v + 1 : d == 2 ? v + a : d == 4 ? std::int64_t{v} - 1 : std::int64_t{v} - a;
      const unsigned opposite = d == 1 ? 4 : d == 2 ? 8 : d == 4 ? 1 : 2;
      EXPECT_TRUE(walked[std::size_t(back)] & opposite) << "crack walked on one side only at " << v;
    }
  if (options.CracksAreExact) {
    std::size_t cracks = 2 * (std::size_t{w} + h);
    for (std::uint32_t p = 0; p < n; ++p) {
      if (p % w + 1 < w && cracked(p, p + 1)) ++cracks;
      if (p / w + 1 < h && cracked(p, p + w)) ++cracks;
    }
    EXPECT_EQ(steps, 2 * cracks) << "every half-edge is on exactly one contour";
  }

  // Parents, children and border flags.
  std::vector<std::uint32_t> children(count, 0);
  std::vector<std::uint8_t> border(count, 0);
  for (std::uint32_t x = 0; x < w; ++x) border[expected.Label[x]] = border[expected.Label[x + w * (h - 1)]] = 1;
  for (std::uint32_t y = 0; y < h; ++y) border[expected.Label[w * y]] = border[expected.Label[w * y + w - 1]] = 1;
  EXPECT_EQ(s.TouchesBorder, border);
  for (std::uint32_t t = 0; t < count; ++t) {
    if (s.ParentSegment[t] == n) continue;
    ASSERT_LT(s.ParentSegment[t], count);
    EXPECT_NE(s.ParentSegment[t], t);
    EXPECT_FALSE(border[t]) << "border segment " << t << " has a parent";
    ++children[s.ParentSegment[t]];
  }
  EXPECT_EQ(s.ChildCount, children);
  if (options.ParentsByFlood) {
    for (std::uint32_t t = 0; t < count; ++t) EXPECT_EQ(s.ParentSegment[t], FloodParent(s, t)) << "parent of " << t;
  }
}

}  // namespace trace_reference
