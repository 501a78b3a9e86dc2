// Segments split into bands for the per-segment passes that may run on several threads.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/row_bands.h"
#include "model/segmenter.h"

// Runs fn(first, end) on at most `threads` bands of consecutive segments below `count` that
// hold about equal numbers of pixels (SegmentPixelStart), the first band on the calling
// thread. Every segment falls in exactly one band; the bands must write disjoint memory.
template <class Fn>
void ForEachSegmentBand(const Segmenter& s, std::uint32_t count, int threads, Fn&& fn) {
  constexpr std::uint32_t Unit = 4096;  // pixels
  const std::uint32_t* start = s.SegmentPixelStart.data();
  const std::uint32_t units = start[count] / Unit + 1;
  const auto segmentAt = [&](std::uint32_t unit) {
    if (unit >= units) return count;
    return std::uint32_t(std::lower_bound(start, start + count, unit * Unit) - start);
  };
  ForEachRowBand(units, threads, MinBandRows(Unit),
                 [&](std::uint32_t begin, std::uint32_t end) { fn(segmentAt(begin), segmentAt(end)); });
}
