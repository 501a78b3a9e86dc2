// From contours to the per-pixel segment map, the segment areas, pixel groups and parents.
//
// Only the pixels just inside a contour get their label from the contours; every other pixel
// takes the label of the pixel on its left. Which pixels are labelled is kept in a flag per
// pixel rather than by pre-filling LabelMap with PixelCount: the fill and the grouping then
// cost one store per pixel, and 8 pixels without a flag (a uint64 of zero flags) are handled
// as one block, which is most of a photograph.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/row_bands.h"
#include "segment/contour_walk.h"
#include "segment/trace.h"

namespace {

constexpr std::size_t Block = 8;

std::uint64_t BlockFlags(const LabelledPixels& labelled, std::size_t p) {
  std::uint64_t flags;
  std::memcpy(&flags, labelled.Flags.data() + p, sizeof flags);
  return flags;
}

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

// A block without labelled pixels: eight labels `current` and the pixel numbers first ..
// first + 7 into the segment's group. The two arrays never overlap, which the compiler cannot
// know, so the stores are made four at a time by hand.
inline void FillBlock(std::uint32_t* label, std::uint32_t current, std::uint32_t* group, std::uint32_t first) {
  static_assert(Block == 8);
#if defined(__SSE2__)
  const __m128i labels = _mm_set1_epi32(int(current));
  const __m128i numbers = _mm_add_epi32(_mm_set1_epi32(int(first)), _mm_setr_epi32(0, 1, 2, 3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(label), labels);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(label + 4), labels);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(group), numbers);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(group + 4), _mm_add_epi32(numbers, _mm_set1_epi32(4)));
#else
  for (std::uint32_t j = 0; j < Block; ++j) label[j] = current, group[j] = first + j;
#endif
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

}  // namespace

void LabelledPixels::Reset(std::size_t pixels) {
  // Padded so that a block may be read at any pixel.
  Flags.assign(pixels + Block, 0);
}

void LabelBoundaryPixels(Segmenter& s, LabelledPixels& labelled) {
  if (s.LabelMap.size() != s.PixelCount) s.LabelMap.resize(s.PixelCount);
  labelled.Reset(s.PixelCount);
  std::uint32_t* label = s.LabelMap.data();
  std::uint8_t* flag = labelled.Flags.data();
  const std::uint32_t* pixels = s.BoundaryPixels.data();
  const std::uint32_t* start = s.BoundaryPixelStart.data();
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    for (const std::uint32_t *p = pixels + start[seg], *end = pixels + start[seg + 1]; p != end; ++p) {
      label[*p] = seg;
      flag[*p] = 1;
    }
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
  labelled.Reset(s.PixelCount);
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
  bool rowsStartLabelled = true;
  for (std::uint32_t y = 0; y < s.Height && rowsStartLabelled; ++y) rowsStartLabelled = flag[std::size_t{s.Width} * y] != 0;
  if (!rowsStartLabelled) return FillLabels(s, labelled);
  ForEachRowBand(s.Height, threads, MinBandRows(s.Width), [&](std::uint32_t firstRow, std::uint32_t endRow) {
    FillLabelsInRange(label, labelled, std::size_t{s.Width} * firstRow, std::size_t{s.Width} * endRow);
  });
}

void FillLabels(Segmenter& s, const LabelledPixels& labelled) {
  FillLabelsInRange(s.LabelMap.data(), labelled, 0, s.PixelCount);
}

namespace {

// SegmentPixelStart from the areas and room for every pixel in SegmentPixels; returns each
// segment's next free slot, its group's start.
std::vector<std::uint32_t> StartPixelGroups(Segmenter& s) {
  s.SegmentPixelStart.assign(std::size_t{s.SegmentCount} + 1, 0);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    s.SegmentPixelStart[seg + 1] = s.SegmentPixelStart[seg] + s.SegmentArea[seg];
  s.SegmentPixels.resize(s.PixelCount);
  return {s.SegmentPixelStart.begin(), s.SegmentPixelStart.end() - 1};
}

}  // namespace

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

void FillAndGroupPixels(Segmenter& s, const LabelledPixels& labelled) {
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
