// From contours to the per-pixel segment map, the segment areas, pixel groups and parents.
//
// Only the pixels just inside a contour get their label from the contours; every other pixel
// takes the label of the pixel on its left. Which pixels are labelled is kept in a flag per
// pixel rather than by pre-filling LabelMap with PixelCount: the fill and the grouping then
// cost one store per pixel, and 8 pixels without a flag (a uint64 of zero flags) are handled
// as one block, which is most of a photograph.
#include <algorithm>
#include <atomic>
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

// The fewest boundary list entries worth a band: each is one scattered store of a label and
// a flag, and a band of fewer costs more in handing it over than it saves.
constexpr std::uint32_t MinEntriesPerBand = std::uint32_t{1} << 16;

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

// Whether the first pixel of every row is labelled. The frame is on the left of each, so a
// contour has labelled it after every tracing; then rows can be filled apart.
bool RowsStartLabelled(const Segmenter& s, const LabelledPixels& labelled) {
  if (labelled.Flags.size() < std::size_t{s.Width} * s.Height) return false;
  for (std::uint32_t y = 0; y < s.Height; ++y)
    if (!labelled.Flags[std::size_t{s.Width} * y]) return false;
  return true;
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

namespace {

void FillAndGroupInOnePass(Segmenter& s, const LabelledPixels& labelled) {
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

// The segments of a band of rows that began in a band above it, each with its number of
// pixels in the band, then the slot of its first pixel there. Only runs that start on the
// band's first row add segments (a segment is 4-connected, so one that began above has a
// pixel there), so a table of twice the width never fills.
class CarriedSegments {
 public:
  struct Entry {
    std::uint32_t Segment, Value;
  };
  explicit CarriedSegments(std::uint32_t width) {
    while ((std::size_t{1} << bits_) < 2 * (std::size_t{width} + 1)) ++bits_;
    table_.assign(std::size_t{1} << bits_, Entry{Free, 0});
  }
  // seg's entry, made when `add` allows; nullptr when it has none.
  Entry* Find(std::uint32_t seg, bool add) {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = std::uint32_t(seg * 2654435769u) >> (32 - bits_);; i = (i + 1) & mask) {
      Entry& e = table_[i];
      if (e.Segment == seg) return &e;
      if (e.Segment != Free) continue;
      if (!add) return nullptr;
      e.Segment = seg;
      used_.push_back(std::uint32_t(i));
      return &e;
    }
  }
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (const std::uint32_t i : used_) fn(table_[i]);
  }

 private:
  static constexpr std::uint32_t Free = ~std::uint32_t{0};
  unsigned bits_ = 4;
  std::vector<Entry> table_;
  std::vector<std::uint32_t> used_;
};

struct GroupBand {
  std::uint32_t FirstOwn;  // the first segment whose first pixel is in the band
  CarriedSegments Carried;
  bool Counted = true;     // every carried segment was found on the first row
};

// The fill's running label over pixels [begin, end), without its stores, adding each run of
// a carried segment (one below band.FirstOwn) to the segment's count.
void CountCarriedPixels(const Segmenter& s, const LabelledPixels& labelled, std::size_t begin, std::size_t end,
                        GroupBand& band) {
  const std::uint32_t* label = s.LabelMap.data();
  const std::uint8_t* flag = labelled.Flags.data();
  const std::size_t firstRowEnd = begin + s.Width;
  std::uint32_t current = label[begin];
  std::size_t runStart = begin;
  const auto endRun = [&](std::size_t p) {
    if (current >= band.FirstOwn) return;
    CarriedSegments::Entry* e = band.Carried.Find(current, runStart < firstRowEnd);
    if (e == nullptr) band.Counted = false;
    else e->Value += std::uint32_t(p - runStart);
  };
  // Only a labelled pixel can change the running label: each block's are visited by the
  // set bytes of its flags.
  const auto labelledPixel = [&](std::size_t p) {
    if (label[p] == current) return;
    endRun(p);
    current = label[p];
    runStart = p;
  };
  // The labels read are scattered, so each labelled block's are fetched well ahead (16 KB
  // of labels: nearer fetches came too late on a 24-megapixel photograph).
  constexpr std::size_t ahead = 4096;
  std::size_t p = begin;
  for (; p + Block <= end; p += Block) {
    if (p + ahead + Block <= end && BlockFlags(labelled, p + ahead) != 0) __builtin_prefetch(label + p + ahead);
    for (std::uint64_t bits = BlockFlags(labelled, p); bits != 0; bits &= bits - 1)
      labelledPixel(p + std::size_t(std::countr_zero(bits)) / 8);
  }
  for (; p < end; ++p)
    if (flag[p]) labelledPixel(p);
  endRun(end);
}

// FillAndGroupInOnePass over pixels [begin, end), with the slots of the band's own segments
// in next[] and those of the carried ones in the band's table.
void FillAndPlaceBand(Segmenter& s, const LabelledPixels& labelled, std::uint32_t* next, std::size_t begin,
                      std::size_t end, GroupBand& band) {
  std::uint32_t* label = s.LabelMap.data();
  const std::uint8_t* flag = labelled.Flags.data();
  std::uint32_t* pixels = s.SegmentPixels.data();
  const auto slotOf = [&](std::uint32_t seg) {
    return seg >= band.FirstOwn ? next + seg : &band.Carried.Find(seg, false)->Value;
  };
  std::uint32_t current = label[begin];
  std::uint32_t* at = slotOf(current);
  std::uint32_t slot = *at;
  const auto place = [&](std::size_t p) {
    const std::uint32_t own = flag[p] ? label[p] : current;
    label[p] = own;
    if (own != current) {
      *at = slot;
      current = own;
      at = slotOf(own);
      slot = *at;
    }
    pixels[slot++] = std::uint32_t(p);
  };
  std::size_t p = begin;
  for (; p + Block <= end; p += Block) {
    if (BlockFlags(labelled, p) == 0) {
      FillBlock(label + p, current, pixels + slot, std::uint32_t(p));
      slot += Block;
      continue;
    }
    for (std::size_t j = p; j < p + Block; ++j) place(j);
  }
  for (; p < end; ++p) place(p);
  *at = slot;
}

// Whether the outer contours give every segment's first pixel: the row of its first vertex.
bool OuterContoursStartSegments(const Segmenter& s) {
  const std::vector<std::uint32_t>& start = s.OuterContourStart;
  if (start.size() != std::size_t{s.SegmentCount} + 1 || start.back() > s.OuterContourVertices.size()) return false;
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    if (start[seg] >= start[seg + 1]) return false;
  return true;
}

// Row bands in two passes. A segment's pixels in a band follow those in the bands above, so
// its slots in its first band start its group; a segment carried into a later band has its
// pixels there counted first, and its slots there counted back from the end of its group.
// Segments are numbered in raster order of their first pixels, so those that begin in a band
// are a range of numbers, whose slots no other band touches. False, with nothing written but
// the start table, when a band met a carried segment that was not on its first row.
bool FillAndGroupInBands(Segmenter& s, const LabelledPixels& labelled, std::uint32_t bands) {
  std::vector<std::uint32_t> next = StartPixelGroups(s);
  const std::uint32_t a = s.Width + 1;
  std::vector<GroupBand> band;
  band.reserve(bands);
  for (std::uint32_t b = 0; b < bands; ++b) {
    const std::uint32_t firstRow = RowBandEdge(s.Height, bands, b);
    std::uint32_t lo = 0, hi = s.SegmentCount;
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (s.OuterContourVertices[s.OuterContourStart[mid]] / a < firstRow) lo = mid + 1;
      else hi = mid;
    }
    band.push_back(GroupBand{lo, CarriedSegments(s.Width)});
  }
  const std::size_t w = s.Width;
  ForEachNumberedRowBand(s.Height, bands, [&](std::uint32_t b, std::uint32_t firstRow, std::uint32_t endRow) {
    if (b > 0) CountCarriedPixels(s, labelled, w * firstRow, w * endRow, band[b]);
  });
  for (const GroupBand& each : band)
    if (!each.Counted) return false;
  const std::uint32_t* groupStart = s.SegmentPixelStart.data();
  for (std::uint32_t b = 1; b < bands; ++b)
    band[b].Carried.ForEach([&](const CarriedSegments::Entry& e) { next[e.Segment] = groupStart[e.Segment + 1]; });
  for (std::uint32_t b = bands - 1; b > 0; --b)
    band[b].Carried.ForEach([&](CarriedSegments::Entry& e) { e.Value = next[e.Segment] -= e.Value; });
  for (std::uint32_t b = 1; b < bands; ++b)
    band[b].Carried.ForEach([&](const CarriedSegments::Entry& e) { next[e.Segment] = groupStart[e.Segment]; });
  ForEachNumberedRowBand(s.Height, bands, [&](std::uint32_t b, std::uint32_t firstRow, std::uint32_t endRow) {
    FillAndPlaceBand(s, labelled, next.data(), w * firstRow, w * endRow, band[b]);
  });
  return true;
}

}  // namespace

void FillAndGroupPixels(Segmenter& s, const LabelledPixels& labelled, int threads) {
  FillAndGroupPixelsInBands(s, labelled, threads, MinBandRows(s.Width));
}

bool FillAndGroupPixelsInBands(Segmenter& s, const LabelledPixels& labelled, int threads, std::uint32_t minBandRows) {
  const std::uint32_t bands = RowBandCount(s.Height, threads, minBandRows);
  if (bands > 1 && std::size_t{s.Width} * s.Height == s.PixelCount && RowsStartLabelled(s, labelled) &&
      OuterContoursStartSegments(s) && FillAndGroupInBands(s, labelled, bands))
    return true;
  FillAndGroupInOnePass(s, labelled);
  return false;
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
