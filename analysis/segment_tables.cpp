#include "analysis/segment_tables.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Text is handed out once a block holds this much.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

}  // namespace

void FeatureTableBlocks(const Segmenter& s, bool calibrated, const TextBlocks& put) {
  std::string text = "index";
  for (const char* label : FeatureNames) {
    std::string name(label);
    name.erase(name.find_last_not_of(' ') + 1);
    text += '\t';
    text += name;
  }
  text += '\n';
  // A value needs at most 16 characters ("-1.17549435e-38"), an index 10; one tab each.
  constexpr std::size_t RowLimit = 11 + FeatureCount * 17 + 1;
  text.reserve(BlockBytes + RowLimit);
  char row[RowLimit];
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    char* end = std::to_chars(row, row + RowLimit, seg).ptr;
    for (std::size_t k = 0; k < std::size_t(FeatureCount); ++k) {
      *end++ = '\t';
      const float value = s.Features[seg][k];
      if (calibrated && k < s.FeatureUnitFactors.size())
        end = std::to_chars(end, row + RowLimit, double(value) * double(s.FeatureUnitFactors[k]),
                            std::chars_format::general, 9)
                  .ptr;
      else
        end = std::to_chars(end, row + RowLimit, value).ptr;
    }
    *end++ = '\n';
    text.append(row, end);
    if (text.size() >= BlockBytes) {
      put(text);
      text.clear();
    }
  }
  put(text);
}

void LabelMapBlocks(const Segmenter& s, const TextBlocks& put) {
  assert(!s.LabelsPending && s.LabelMap.size() >= s.PixelCount);
  constexpr std::size_t BlockPixels = std::size_t{1} << 16;
  std::vector<char> bytes(4 * BlockPixels);
  for (std::size_t first = 0; first < s.PixelCount; first += BlockPixels) {
    const std::size_t n = std::min<std::size_t>(BlockPixels, s.PixelCount - first);
    for (std::size_t p = 0; p < n; ++p)
      for (int b = 0; b < 4; ++b) bytes[4 * p + std::size_t(b)] = char(std::uint8_t(s.LabelMap[first + p] >> (8 * b)));
    put(std::string_view(bytes.data(), 4 * n));
  }
}

void TopologyBlocks(const Segmenter& s, const TextBlocks& put) {
  std::string text;
  char number[16];
  const auto append = [&text, &number](std::uint32_t value) {
    text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
  };
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    append(seg);
    text += ' ';
    append(s.ParentSegment[seg]);
    text += ' ';
    append(s.TouchesBorder[seg]);
    for (std::uint32_t e = s.NeighbourStart[seg]; e < s.NeighbourStart[seg + 1]; ++e) {
      text += ' ';
      append(s.NeighbourList[e]);
    }
    text += '\n';
    if (text.size() >= BlockBytes) {
      put(text);
      text.clear();
    }
  }
  put(text);
}
