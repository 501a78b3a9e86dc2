// The one sort of the segmentation core: a comb sort that returns a permutation.
//
// CombSortOrder(values, n) gives order[0 .. n-1], a permutation of 0 .. n-1 such that
// values[order[i]] is (nearly always) ascending in i. The passes are fixed: the gap starts at
// trunc(n / 1.2) and shrinks by the same factor; the sort stops after the first pass whose gap
// is 1 or 0. It does not keep going until no swap happens, so the result can be slightly out
// of order; Watershed, Label and Grow use it exactly as it comes, which keeps their results
// reproducible. Comparisons are strict (a swap needs values[a] > values[b]), so equal values
// are never swapped directly and NaN never moves.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint32_t> CombSortOrder(const float* values, std::uint32_t n);

// The gap of the pass after a pass of gap `previous` (the first pass uses CombGapAfter(n)).
inline std::uint32_t CombGapAfter(std::uint32_t previous) {
  return static_cast<std::uint32_t>(static_cast<double>(previous) / 1.2);
}
