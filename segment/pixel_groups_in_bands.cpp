// The fill and the grouping of the label steps in row bands (FillAndGroupPixels on more than
// one thread): the lists the one pass makes, in two passes over bands of rows.
#include <bit>
#include <cstdint>
#include <vector>

#include "base/row_bands.h"
#include "segment/label_blocks.h"
#include "segment/trace.h"

using namespace label_steps;

namespace {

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

