// A segment's pixel list (increasing pixel order) read as row runs: the maximal stretches of
// consecutive pixels within one row. Position sums over a run have closed forms and its
// colour bytes are contiguous, so most of a photograph's segments are summed a run at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/features.h"
#include "model/segmenter.h"

// Whether a segment's runs are long enough to pay for finding them. Small segments, and
// ragged ones whose outline is long for their area (the big connected tangle of a noise
// image), are mostly runs of one or two pixels: the plain per-pixel loop is faster there.
// Both ways give the same results.
inline constexpr std::uint32_t RunSumMinimumArea = 16;
inline bool HasLongRuns(const Segmenter& s, std::uint32_t seg) {
  const std::uint32_t area = s.SegmentPixelStart[seg + 1] - s.SegmentPixelStart[seg];
  if (area < RunSumMinimumArea) return false;
  if (std::size_t{seg} + 1 >= s.OuterContourStart.size()) return true;
  const std::uint64_t outline = s.OuterContourStart[seg + 1] - s.OuterContourStart[seg];
  return area >= 2 * outline;
}

// How many of pixels[0 .. limit) continue pixels[0] one by one (at least 1). The list rises
// strictly, so pixels[k] == pixels[0] + k holds exactly for the k inside the run: the first
// few are compared four at a time, a longer run's end is found by galloping and halving.
inline std::uint32_t RunLength(const std::uint32_t* pixels, std::uint32_t limit) {
  const std::uint32_t p0 = pixels[0];
  std::uint32_t inside = 1;  // pixels[0 .. inside) consecutive
#if defined(__SSE2__)
  const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
  for (int block = 0; block < 4 && inside + 4 <= limit; ++block, inside += 4) {
    const __m128i expected = _mm_add_epi32(_mm_set1_epi32(int(p0 + inside)), steps);
    const __m128i found = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + inside));
    // Once one pixel is off, every later one is too, so the matches are a run of low bits.
    const auto matches = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(found, expected))));
    if (matches != 0xF) return inside + unsigned(std::countr_one(matches));
  }
#endif
  const auto consecutive = [&](std::uint32_t k) { return pixels[k - 1] == p0 + k - 1; };
  std::uint32_t outside = limit;  // the run ends by outside
  for (std::uint32_t step = 1; inside < outside; step *= 2) {
    const std::uint32_t probe = std::min(inside + step, outside);
    if (!consecutive(probe)) {
      outside = probe - 1;
      break;
    }
    inside = probe;
  }
  while (inside < outside) {
    const std::uint32_t mid = inside + (outside - inside + 1) / 2;
    if (consecutive(mid)) inside = mid;
    else outside = mid - 1;
  }
  return inside;
}

// Calls run(y, x0, length, p0) for every run of the pixel list SegmentPixels[i .. end), in
// pixel order; p0 is the run's first pixel, at column x0 of row y. The list must rise
// strictly, as each segment's does. A range cut at the start of a row (RowStartIndex) has
// the very runs of that stretch of the whole list.
template <class Run>
void ForEachPixelRunIn(const Segmenter& s, std::uint32_t i, std::uint32_t end, Run&& run) {
  const std::uint32_t* pixels = s.SegmentPixels.data();
  if (i == end) return;
  PixelRowTracker rows(s.Width, pixels[i]);
  // The ends of long runs are probed far ahead of what has been read; asking for the list's
  // lines a little ahead of the runs keeps those probes from waiting on memory.
  constexpr std::uint32_t Ahead = 512, Line = 16;
  std::uint32_t requested = i;
  while (i < end) {
    for (; requested < std::min(i + Ahead, end); requested += Line) __builtin_prefetch(pixels + requested);
    const std::uint32_t p0 = pixels[i], x0 = rows.Column(p0);
    // A run stops at the row's end even when the next row's first pixel follows.
    const std::uint32_t length = RunLength(pixels + i, std::min(s.Width - x0, end - i));
    run(rows.Row, x0, length, p0);
    i += length;
  }
}

// Calls run(y, x0, length, p0) for every run of segment seg, in pixel order.
template <class Run>
void ForEachPixelRun(const Segmenter& s, std::uint32_t seg, Run&& run) {
  ForEachPixelRunIn(s, s.SegmentPixelStart[seg], s.SegmentPixelStart[seg + 1], run);
}

// The first index of SegmentPixels[begin .. i] whose pixel lies on the row of pixel i (the
// list rising strictly from begin): where that row of the list starts.
inline std::uint32_t RowStartIndex(const Segmenter& s, std::uint32_t begin, std::uint32_t i) {
  const std::uint32_t* pixels = s.SegmentPixels.data();
  const std::uint32_t rowStart = pixels[i] / s.Width * s.Width;
  return std::uint32_t(std::lower_bound(pixels + begin, pixels + i, rowStart) - pixels);
}

struct PixelRun {
  std::uint32_t Y, X0, Length, P0;
  bool operator==(const PixelRun&) const = default;
};

// Appends the runs of SegmentPixels[begin .. end) to `runs`, in pixel order.
inline void AppendPixelRuns(const Segmenter& s, std::uint32_t begin, std::uint32_t end, std::vector<PixelRun>& runs) {
  ForEachPixelRunIn(s, begin, end, [&](std::uint32_t y, std::uint32_t x0, std::uint32_t length, std::uint32_t p0) {
    runs.push_back({y, x0, length, p0});
  });
}

// The runs of segment seg in pixel order, in place of what `runs` held: the passes that
// read a segment's runs more than once find them once.
inline void CollectPixelRuns(const Segmenter& s, std::uint32_t seg, std::vector<PixelRun>& runs) {
  runs.clear();
  AppendPixelRuns(s, s.SegmentPixelStart[seg], s.SegmentPixelStart[seg + 1], runs);
}
