#include "segment/comb_sort.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Passes of at least this gap run block-wise (see CompareSwapBlock); the few small-gap passes
// at the end run one pair at a time.
constexpr std::size_t BlockGap = 4;

// One compare-and-swap per position j of a block: pairs (va[j], vb[j]), vb = va + gap, len <= gap.
// No pair of a block touches another pair's entries, and a pass writes entry i+gap only from
// position i, so doing a block of up to `gap` positions at once gives exactly the result of
// the position-by-position pass. Four pairs go at a time through masks (SSE2 is part of every
// x86-64), which also avoids the mispredicted branches of the early, random-looking passes.
void CompareSwapBlock(float* va, float* vb, std::uint32_t* ia, std::uint32_t* ib, std::size_t len) {
  std::size_t j = 0;
#if defined(__SSE2__)
  for (; j + 4 <= len; j += 4) {
    const __m128 x = _mm_loadu_ps(va + j), y = _mm_loadu_ps(vb + j);
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ia + j));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ib + j));
    const __m128 swap = _mm_cmpgt_ps(x, y);  // false for NaN, like the scalar comparison
    const __m128i swapBits = _mm_castps_si128(swap);
    _mm_storeu_ps(va + j, _mm_or_ps(_mm_and_ps(swap, y), _mm_andnot_ps(swap, x)));
    _mm_storeu_ps(vb + j, _mm_or_ps(_mm_and_ps(swap, x), _mm_andnot_ps(swap, y)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ia + j),
                     _mm_or_si128(_mm_and_si128(swapBits, q), _mm_andnot_si128(swapBits, p)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ib + j),
                     _mm_or_si128(_mm_and_si128(swapBits, p), _mm_andnot_si128(swapBits, q)));
  }
#endif
  for (; j < len; ++j) {
    if (va[j] > vb[j]) {
      std::swap(va[j], vb[j]);
      std::swap(ia[j], ib[j]);
    }
  }
}

// The sort moves each value together with its index. Comparing values[order[i]] directly would
// read the value array at random for every comparison; carrying the value along keeps both
// streams of a pass sequential. The comparisons and swaps are the same, so is the result.
void CombPass(std::vector<float>& value, std::vector<std::uint32_t>& index, std::size_t gap) {
  const std::size_t n = value.size();
  float* v = value.data();
  std::uint32_t* k = index.data();
  if (gap >= BlockGap) {
    for (std::size_t start = 0; start + gap < n; start += gap) {
      const std::size_t len = std::min(gap, n - gap - start);
      CompareSwapBlock(v + start, v + start + gap, k + start, k + start + gap, len);
    }
    return;
  }
  for (std::size_t i = 0; i + gap < n; ++i) {
    if (v[i] > v[i + gap]) {
      std::swap(v[i], v[i + gap]);
      std::swap(k[i], k[i + gap]);
    }
  }
}

}  // namespace

std::vector<std::uint32_t> CombSortOrder(const float* values, std::uint32_t n) {
  std::vector<float> value(values, values + n);
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < n; ++i) order[i] = i;

  std::uint32_t previous = n;
  for (;;) {
    const std::uint32_t gap = CombGapAfter(previous);
    if (gap > 0) CombPass(value, order, gap);  // a pass of gap 0 compares each entry with itself
    if (gap <= 1) break;
    previous = gap;
  }
  return order;
}
