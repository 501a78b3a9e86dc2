#include "core/comb_sort.h"

namespace {

// The sort moves each value together with its index. Comparing values[order[i]] directly would
// read the value array at random for every comparison; carrying the value along keeps both
// streams of a pass sequential. The comparisons and swaps are the same, so is the result.
struct SortEntry {
  float Value;
  std::uint32_t Index;
};

void CombPass(std::vector<SortEntry>& entries, std::uint32_t gap) {
  const std::size_t n = entries.size();
  SortEntry* e = entries.data();
  for (std::size_t i = 0; i + gap < n; ++i) {
    const SortEntry a = e[i];
    const SortEntry b = e[i + gap];
    const bool swap = a.Value > b.Value;
    e[i] = swap ? b : a;
    e[i + gap] = swap ? a : b;
  }
}

}  // namespace

std::vector<std::uint32_t> CombSortOrder(const float* values, std::uint32_t n) {
  std::vector<SortEntry> entries(n);
  for (std::uint32_t i = 0; i < n; ++i) entries[i] = {values[i], i};

  std::uint32_t previous = n;
  for (;;) {
    const std::uint32_t gap = CombGapAfter(previous);
    if (gap > 0) CombPass(entries, gap);  // a pass of gap 0 compares each entry with itself
    if (gap <= 1) break;
    previous = gap;
  }

  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < n; ++i) order[i] = entries[i].Index;
  return order;
}
