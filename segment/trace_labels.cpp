// From contours to the per-pixel segment map, the segment areas, pixel groups and parents.
//
// Only the pixels just inside a contour get their label from the contours; every other pixel
// takes the label of the pixel on its left. Which pixels are labelled is kept in a flag per
// pixel rather than by pre-filling LabelMap with PixelCount: the fill and the grouping then
// cost one store per pixel, and 8 pixels without a flag (a uint64 of zero flags) are handled
// as one block, which is most of a photograph.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/row_bands.h"
#include "segment/contour_walk.h"
#include "segment/label_blocks.h"
#include "segment/trace.h"

using namespace label_steps;

namespace {

// The fewest boundary list entries worth a band: each is one scattered store of a label and
// a flag, and a band of fewer costs more in handing it over than it saves.
constexpr std::uint32_t MinEntriesPerBand = std::uint32_t{1} << 16;

// The segment a hole lies in: that of the first labelled pixel left of the hole's first
// corner. The leftmost pixel of every run of that segment is labelled (it is inside the
// segment's outer contour or an earlier hole contour), so the search stays in the row.
std::uint32_t EnclosingSegment(const Segmenter& s, const LabelledPixels& labelled, std::uint32_t firstVertex) {
  const std::uint32_t a = s.Width + 1;
  const std::uint32_t y = firstVertex / a, x = firstVertex - a * y;
  const std::size_t rowStart = std::size_t{s.Width} * y;
  std::size_t p = rowStart + x - 1;
  while (p >= rowStart + Block && BlockFlags(labelled, p + 1 - Block) == 0) p -= Block;
  while (!labelled.Flags[p] && p > rowStart) --p;
  return s.LabelMap[p];
}

// Gives every unlabelled pixel of [begin, end) the label of the pixel on its left; pixel
// `begin` is labelled. The first pixel of every run of a segment has a crack on its left, so
// it is labelled; pixel 0 always is. The areas are already known from the contours.
void FillLabelsInRange(std::uint32_t* label, const LabelledPixels& labelled, std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  const std::uint8_t* flag = labelled.Flags.data();
  std::uint32_t current = label[begin];
  std::size_t p = begin;
  for (; p + Block <= end; p += Block) {
    if (BlockFlags(labelled, p) == 0) {
      for (std::size_t j = 0; j < Block; ++j) label[p + j] = current;
      continue;
    }
    for (std::size_t j = p; j < p + Block; ++j) label[j] = current = flag[j] ? label[j] : current;
  }
  for (; p < end; ++p) label[p] = current = flag[p] ? label[p] : current;
}

// Labels the pixels of boundary list entries [first, end) with their segments. A pixel may
// come twice in its segment's list, and a band boundary may fall between the two: then two
// bands store the same label and flag into it, so the stores are atomic (plain stores on
// common hardware) to make that well-defined. The arrays are arguments rather than captures
// of a band's closure, where each flag store (a char, which may alias anything) would make
// the compiler load them again.
void LabelListEntries(std::uint32_t* label, std::uint8_t* flag, const std::uint32_t* pixels, const std::uint32_t* start,
                      std::uint32_t segments, std::uint32_t first, std::uint32_t end) {
  auto seg = std::uint32_t(std::upper_bound(start, start + segments + 1, first) - start) - 1;
  for (const std::uint32_t* e = pixels + first; e != pixels + end; ++seg)
    for (const std::uint32_t* segEnd = pixels + std::min(end, start[seg + 1]); e < segEnd; ++e) {
      const std::uint32_t p = *e;
      std::atomic_ref<std::uint32_t>(label[p]).store(seg, std::memory_order_relaxed);
      std::atomic_ref<std::uint8_t>(flag[p]).store(1, std::memory_order_relaxed);
    }
}

}  // namespace

void LabelledPixels::Reset(const Segmenter& s, int threads) {
  // Padded so that a block may be read at any pixel. Clearing the fresh pages is most of the
  // cost, so the rows are cleared in bands.
  const std::size_t w = s.Width, pixels = std::size_t{s.PixelCount};
  Flags.resize(pixels + Block);
  std::uint8_t* flag = Flags.data();
  if (w * s.Height != pixels) return std::fill(Flags.begin(), Flags.end(), std::uint8_t{0});
  ForEachRowBand(s.Height, threads, MinBandRows(s.Width), [&](std::uint32_t firstRow, std::uint32_t endRow) {
    std::memset(flag + w * firstRow, 0, w * (endRow - firstRow));
  });
  std::memset(flag + pixels, 0, Block);
}

void LabelBoundaryPixels(Segmenter& s, LabelledPixels& labelled, int threads) {
  LabelBoundaryPixelsInBands(s, labelled, threads, MinEntriesPerBand);
}

void LabelBoundaryPixelsInBands(Segmenter& s, LabelledPixels& labelled, int threads, std::uint32_t minEntries) {
  if (s.LabelMap.size() != s.PixelCount) s.LabelMap.resize(s.PixelCount);
  labelled.Reset(s, threads);
  // A pixel is on one segment's boundary only, but the background's list can be most of the
  // entries, so the bands split the list by entries, inside a segment's own list too.
  ForEachRowBand(s.BoundaryPixelStart[s.SegmentCount], threads, minEntries, [&](std::uint32_t first, std::uint32_t end) {
    LabelListEntries(s.LabelMap.data(), labelled.Flags.data(), s.BoundaryPixels.data(), s.BoundaryPixelStart.data(),
                     s.SegmentCount, first, end);
  });
}

void ResolveHoles(Segmenter& s, LabelledPixels& labelled) {
  const std::uint32_t none = s.PixelCount;
  s.ParentSegment.assign(s.SegmentCount, none);
  s.InnerContourSegment.assign(s.InnerContourCount, none);
  std::uint32_t* label = s.LabelMap.data();
  for (std::uint32_t c = 1; c < s.InnerContourCount; ++c) {
    const std::uint32_t* vertices = s.InnerContourVertices.data() + s.InnerContourStart[c];
    const std::uint32_t count = s.InnerContourStart[c + 1] - s.InnerContourStart[c];
    const std::uint32_t enclosing = EnclosingSegment(s, labelled, vertices[0]);
    s.InnerContourSegment[c] = enclosing;
    // The hole's own area, sum(dx * y) over its steps, comes off the area its enclosing
    // segment's outer contour encloses.
    std::int64_t holeArea = 0;
    ForEachArrival(s.Width, vertices, count, false, [&](const Arrival& step) {
      label[step.Inside] = enclosing;
      labelled.Flags[std::size_t(step.Inside)] = 1;
      holeArea += step.Direction == 1 ? step.Y : step.Direction == 4 ? -step.Y : 0;
    });
    s.SegmentArea[enclosing] -= std::uint32_t(holeArea);
    // The reversed walk's inner side is inside the hole: the segments touching the hole
    // boundary from inside, all labelled by their outer contours. A crack with the enclosing
    // segment on both sides (possible only with Edge Dif, where a crack chain may join two
    // loops) must not make it its own parent.
    ForEachArrival(s.Width, vertices, count, true, [&](const Arrival& step) {
      if (label[step.Inside] != enclosing) s.ParentSegment[label[step.Inside]] = enclosing;
    });
  }
  s.ChildCount.assign(s.SegmentCount, 0);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    if (s.ParentSegment[seg] < none) ++s.ChildCount[s.ParentSegment[seg]];
}

void LabelsFromContours(Segmenter& s, int threads) {
  LabelledPixels labelled;
  labelled.Reset(s, threads);
  s.LabelMap.resize(s.PixelCount);
  std::uint32_t* label = s.LabelMap.data();
  std::uint8_t* flag = labelled.Flags.data();
  const auto mark = [&](std::uint32_t p, std::uint32_t seg) {
    label[p] = seg;
    flag[p] = 1;
  };
  // A pixel lies inside one segment's outer contour only: bands of segments mark apart.
  ForEachRowBand(s.SegmentCount, threads, MinSegmentsPerBand, [&](std::uint32_t firstSegment, std::uint32_t endSegment) {
    for (std::uint32_t seg = firstSegment; seg < endSegment; ++seg)
      ForEachSegmentBoundaryPixel(s, seg, [&](std::uint32_t p) { mark(p, seg); });
  });
  // Two holes of a segment may share the pixels between them, so these are marked in turn.
  for (std::uint32_t c = 1; c < s.InnerContourCount; ++c) {
    const std::uint32_t first = s.InnerContourStart[c], end = s.InnerContourStart[c + 1];
    ForEachArrival(s.Width, s.InnerContourVertices.data() + first, end - first, false,
                   [&](const Arrival& step) { mark(std::uint32_t(step.Inside), s.InnerContourSegment[c]); });
  }
  // The frame is on the left of every row's first pixel, so that pixel's outer contour
  // labelled it, and the rows fill apart.
  if (!RowsStartLabelled(s, labelled)) return FillLabels(s, labelled);
  ForEachRowBand(s.Height, threads, MinBandRows(s.Width), [&](std::uint32_t firstRow, std::uint32_t endRow) {
    FillLabelsInRange(label, labelled, std::size_t{s.Width} * firstRow, std::size_t{s.Width} * endRow);
  });
}

void FillLabels(Segmenter& s, const LabelledPixels& labelled) {
  FillLabelsInRange(s.LabelMap.data(), labelled, 0, s.PixelCount);
}

namespace label_steps {

std::vector<std::uint32_t> StartPixelGroups(Segmenter& s) {
  s.SegmentPixelStart.assign(std::size_t{s.SegmentCount} + 1, 0);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    s.SegmentPixelStart[seg + 1] = s.SegmentPixelStart[seg] + s.SegmentArea[seg];
  s.SegmentPixels.resize(s.PixelCount);
  return {s.SegmentPixelStart.begin(), s.SegmentPixelStart.end() - 1};
}

bool RowsStartLabelled(const Segmenter& s, const LabelledPixels& labelled) {
  if (labelled.Flags.size() < std::size_t{s.Width} * s.Height) return false;
  for (std::uint32_t y = 0; y < s.Height; ++y)
    if (!labelled.Flags[std::size_t{s.Width} * y]) return false;
  return true;
}

}  // namespace label_steps

void GroupPixelsBySegment(Segmenter& s, const LabelledPixels& labelled) {
  // Start table from the areas, then every pixel to the next free slot of its segment; the
  // increasing scan keeps each group sorted. A block without labelled pixels continues the
  // segment of the pixel before it; elsewhere the slot of the previous pixel's segment is
  // put back and the current one's taken, without a branch on whether they differ.
  std::vector<std::uint32_t> next = StartPixelGroups(s);
  const std::uint32_t* label = s.LabelMap.data();
  std::uint32_t* pixels = s.SegmentPixels.data();
  const std::size_t n = s.PixelCount;
  std::uint32_t current = label[0], slot = next[current];
  const auto place = [&](std::size_t p) {
    next[current] = slot;
    current = label[p];
    slot = next[current];
    pixels[slot++] = std::uint32_t(p);
  };
  std::size_t p = 0;
  for (; p + Block <= n; p += Block) {
    if (BlockFlags(labelled, p) == 0) {
      for (std::size_t j = 0; j < Block; ++j) pixels[slot + j] = std::uint32_t(p + j);
      slot += Block;
      continue;
    }
    for (std::size_t j = p; j < p + Block; ++j) place(j);
  }
  for (; p < n; ++p) place(p);
}

void label_steps::FillAndGroupInOnePass(Segmenter& s, const LabelledPixels& labelled) {
  // FillLabels and GroupPixelsBySegment in one pass: the fill's running label is the
  // segment of the pixel before, which is just what the grouping tracks, so each pixel's
  // label is final the moment the grouping needs it.
  std::vector<std::uint32_t> next = StartPixelGroups(s);
  std::uint32_t* label = s.LabelMap.data();
  const std::uint8_t* flag = labelled.Flags.data();
  std::uint32_t* pixels = s.SegmentPixels.data();
  const std::size_t n = s.PixelCount;
  std::uint32_t current = label[0], slot = next[current];
  const auto place = [&](std::size_t p) {
    const std::uint32_t own = flag[p] ? label[p] : current;
    label[p] = own;
    next[current] = slot;
    current = own;
    slot = next[current];
    pixels[slot++] = std::uint32_t(p);
  };
  std::size_t p = 0;
  for (; p + Block <= n; p += Block) {
    if (BlockFlags(labelled, p) == 0) {
      FillBlock(label + p, current, pixels + slot, std::uint32_t(p));
      slot += Block;
      continue;
    }
    for (std::size_t j = p; j < p + Block; ++j) place(j);
  }
  for (; p < n; ++p) place(p);
}

void MarkBorderSegments(Segmenter& s) {
  ExpectLabels(s);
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
