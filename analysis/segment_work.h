// Work items for a per-segment pass on several threads, handed out one at a time as threads
// come free. A photograph's segments are far from equal: at 6000 x 4000 the background holds
// two thirds of the pixels, so bands of whole segments left all threads but one idle. Here
// the items hold about equal numbers of pixels: bands of consecutive segments, and pieces of
// each segment too big for one item, its pixel list cut at the start of a row. A split
// segment is finished from what its pieces left, on the thread that ends its last piece.
//
// Extents: Splits[j].Starts[Pieces + 1]: piece k of split j is SegmentPixels[Starts[k] ..
// Starts[k+1]), Starts[0] and Starts[Pieces] the ends of the segment's own list. Every
// segment below `count` is either split or in exactly one band.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/pixel_runs.h"
#include "base/row_bands.h"
#include "model/segmenter.h"

// The fewest pixels worth a thread, and the fewest worth an item. Waking a pool thread costs
// some ten microseconds, measuring 2^17 pixels some hundreds (at 960 x 540 three threads
// took the features from 1.9 to 1.2 ms); handing an item out costs one atomic operation.
inline constexpr std::uint32_t MinThreadPixels = 1u << 17;
inline constexpr std::uint32_t MinWorkItemPixels = 1u << 16;
// Items per thread: enough that the last items to be handed out are short.
inline constexpr std::uint32_t WorkItemsPerThread = 8;

struct SegmentWork {
  static constexpr std::uint32_t NoSplit = ~std::uint32_t{0};
  struct Split {
    std::uint32_t Segment = 0;
    std::vector<std::uint32_t> Starts;
    std::uint32_t Pieces() const { return std::uint32_t(Starts.size() - 1); }
  };
  // A band of segments [First, End) when Split is NoSplit, else piece Piece of that split,
  // SegmentPixels[First .. End).
  struct Item {
    std::uint32_t Split = NoSplit, Piece = 0, First = 0, End = 0;
  };
  std::uint32_t Threads = 1;
  std::vector<Split> Splits;  // the largest segment first: its finish is the longest
  std::vector<Item> Items;    // the pieces first, so that the finishes start early
};

// The items for segments [0, count) on up to `threads` threads: a segment is split when it
// holds at least two items' pixels and splittable(seg) says its pass can be cut by rows.
// One thread gets one band of every segment.
template <class Splittable>
SegmentWork PlanSegmentWork(const Segmenter& s, std::uint32_t count, int threads, Splittable&& splittable) {
  SegmentWork work;
  const std::uint32_t* start = s.SegmentPixelStart.data();
  const std::uint32_t pixels = start[count];
  work.Threads = std::min(std::uint32_t(std::max(threads, 1)), std::max<std::uint32_t>(1, pixels / MinThreadPixels));
  if (work.Threads == 1) {
    work.Items.push_back({SegmentWork::NoSplit, 0, 0, count});
    return work;
  }
  const std::uint32_t target = std::max(MinWorkItemPixels, pixels / (work.Threads * WorkItemsPerThread));
  for (std::uint32_t seg = 0; seg < count; ++seg) {
    const std::uint32_t begin = start[seg], end = start[seg + 1], area = end - begin;
    if (area / 2 < target || !splittable(seg)) continue;
    SegmentWork::Split split{seg, {begin}};
    const std::uint32_t pieces = area / target;
    for (std::uint32_t k = 1; k < pieces; ++k) {
      const std::uint32_t cut = RowStartIndex(s, begin, begin + std::uint32_t(std::uint64_t{area} * k / pieces));
      if (cut > split.Starts.back()) split.Starts.push_back(cut);
    }
    split.Starts.push_back(end);
    work.Splits.push_back(std::move(split));
  }
  // Bands between the split segments, cut at about every `target` pixels.
  std::vector<SegmentWork::Item> bands;
  std::uint32_t from = 0;
  const auto addBands = [&](std::uint32_t upTo) {
    const std::uint32_t gap = start[upTo] - start[from];
    const std::uint32_t n = std::max<std::uint32_t>(1, (gap + target - 1) / target);
    for (std::uint32_t k = 1, first = from; k <= n; ++k) {
      const std::uint32_t at = start[from] + std::uint32_t(std::uint64_t{gap} * k / n);
      const std::uint32_t end = k == n ? upTo : std::uint32_t(std::lower_bound(start + first, start + upTo, at) - start);
      if (end > first) bands.push_back({SegmentWork::NoSplit, 0, first, end});
      first = std::max(first, end);
    }
  };
  for (const SegmentWork::Split& split : work.Splits) {
    addBands(split.Segment);
    from = split.Segment + 1;
  }
  addBands(count);
  std::stable_sort(work.Splits.begin(), work.Splits.end(), [](const SegmentWork::Split& a, const SegmentWork::Split& b) {
    return a.Starts.back() - a.Starts.front() > b.Starts.back() - b.Starts.front();
  });
  for (std::uint32_t j = 0; j < work.Splits.size(); ++j)
    for (std::uint32_t k = 0; k < work.Splits[j].Pieces(); ++k)
      work.Items.push_back({j, k, work.Splits[j].Starts[k], work.Splits[j].Starts[k + 1]});
  work.Items.insert(work.Items.end(), bands.begin(), bands.end());
  return work;
}

// Runs the items of `work` on its threads, the calling thread among them: band(first, end)
// for a band of segments, piece(split, k, first, end) for piece k of a split segment, and
// whole(split) once all of that segment's pieces are done, with their writes in view. The
// calls must write disjoint memory; then the result is the same for every thread count.
template <class Band, class Piece, class Whole>
void RunSegmentWork(const SegmentWork& work, Band&& band, Piece&& piece, Whole&& whole) {
  std::vector<std::atomic<std::uint32_t>> left(work.Splits.size());
  for (std::size_t j = 0; j < left.size(); ++j) left[j].store(work.Splits[j].Pieces(), std::memory_order_relaxed);
  struct Context {
    const SegmentWork& Work;
    Band& OnBand;
    Piece& OnPiece;
    Whole& OnWhole;
    std::vector<std::atomic<std::uint32_t>>& Left;
    std::atomic<std::uint32_t> Next{0};
  } context{work, band, piece, whole, left};
  RunBandsInPool(
      work.Threads,
      [](void* opaque, std::uint32_t) {
        Context& c = *static_cast<Context*>(opaque);
        const auto items = std::uint32_t(c.Work.Items.size());
        for (std::uint32_t i; (i = c.Next.fetch_add(1, std::memory_order_relaxed)) < items;) {
          const SegmentWork::Item& item = c.Work.Items[i];
          if (item.Split == SegmentWork::NoSplit) {
            c.OnBand(item.First, item.End);
            continue;
          }
          c.OnPiece(item.Split, item.Piece, item.First, item.End);
          // Acquire and release: the thread that ends the last piece sees what the others wrote.
          if (c.Left[item.Split].fetch_sub(1, std::memory_order_acq_rel) == 1) c.OnWhole(item.Split);
        }
      },
      &context);
}
