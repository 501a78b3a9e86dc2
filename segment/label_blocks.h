// What the label steps share between their one-pass and their banded fill and grouping: the
// blocks of 8 flags read as one, and the steps both ways start from.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/segmenter.h"
#include "segment/trace.h"

namespace label_steps {

constexpr std::size_t Block = 8;

inline std::uint64_t BlockFlags(const LabelledPixels& labelled, std::size_t p) {
  std::uint64_t flags;
  std::memcpy(&flags, labelled.Flags.data() + p, sizeof flags);
  return flags;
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

// Whether the first pixel of every row is labelled. The frame is on the left of each, so a
// contour has labelled it after every tracing; then rows can be filled apart.
bool RowsStartLabelled(const Segmenter& s, const LabelledPixels& labelled);

// SegmentPixelStart from the areas and room for every pixel in SegmentPixels; returns each
// segment's next free slot, its group's start.
std::vector<std::uint32_t> StartPixelGroups(Segmenter& s);

// FillLabels and GroupPixelsBySegment in one pass over every pixel.
void FillAndGroupInOnePass(Segmenter& s, const LabelledPixels& labelled);

}  // namespace label_steps
