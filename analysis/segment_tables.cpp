/*
 * Serialises a finished segmentation through a callback, so no table is ever held whole. Both
 * feature tables build their header line and pass it to FeatureRows, which appends the records,
 * formats each value through WriteFeatureValue and hands out the text whenever a block fills.
 * Topology lines follow the same fill, put and clear cycle, while the label map goes out as
 * fixed-size binary blocks. Each block is a view of a buffer that is reused, so the callback must
 * use or copy the bytes before it returns.
 */
#include "analysis/segment_tables.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Text is handed out once a block holds this much.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

// How one form of the feature table separates fields and ends records.
struct TableForm {
  char Separator;
  std::string_view LineEnd;
};
constexpr TableForm TabForm{'\t', "\n"};
constexpr TableForm CsvForm{',', "\r\n"};

// One record per segment after `text`, the finished header line.
void FeatureRows(const Segmenter& s, bool calibrated, TableForm form, std::string text, const TextBlocks& put) {
  // A value needs at most FeatureValueChars characters, an index 10; one separator each.
  constexpr std::size_t RowLimit = 11 + FeatureCount * (FeatureValueChars + 1) + 2;
  // The size is tested only after a whole row, so text can pass BlockBytes by less than one row;
  // this reserve covers that overshoot.
  text.reserve(BlockBytes + RowLimit);
  char row[RowLimit];
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    char* end = std::to_chars(row, row + RowLimit, seg).ptr;
    for (int k = 0; k < FeatureCount; ++k) {
      *end++ = form.Separator;
      end = WriteFeatureValue(end, s, seg, k, calibrated);
    }
    end = std::copy(form.LineEnd.begin(), form.LineEnd.end(), end);
    text.append(row, end);
    if (text.size() >= BlockBytes) {
      put(text);
      text.clear();
    }
  }
  // The remainder, header included when there are no segments; it is empty if the last row just
  // filled a block.
  put(text);
}

}  // namespace

char* WriteShortestFloat(char* first, float value) {
  // The range test also turns away NaN and the infinities, for which the integer cast would be
  // undefined. 2.5 passes it but truncates to 2, differs, and takes the float conversion.
  if (value > -100000.0f && value < 100000.0f) {
    const auto whole = static_cast<std::int32_t>(value);
    // -0 is written "-0", a sign the integer conversion would drop.
    if (static_cast<float>(whole) == value && !(whole == 0 && std::signbit(value)))
      return std::to_chars(first, first + FeatureValueChars, whole).ptr;
  }
  return std::to_chars(first, first + FeatureValueChars, value).ptr;
}

char* WriteFeatureValue(char* first, const Segmenter& s, std::uint32_t seg, int k, bool calibrated) {
  char* last = first + FeatureValueChars;
  const float value = s.Features[seg][std::size_t(k)];
  // A feature beyond the end of FeatureUnitFactors has no factor and is written as its plain pixel
  // value.
  if (calibrated && std::size_t(k) < s.FeatureUnitFactors.size())
    return std::to_chars(first, last, double(value) * double(s.FeatureUnitFactors[std::size_t(k)]),
                         std::chars_format::general, 9)
        .ptr;
  return WriteShortestFloat(first, value);
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void FeatureTableBlocks(const Segmenter& s, bool calibrated, const TextBlocks& put) {
  std::string text = "index";
  for (const char* label : FeatureNames) {
    std::string name(label);
    // For an all-blank label the search gives npos, and npos + 1 wraps to 0, which erases the
    // whole name.
    name.erase(name.find_last_not_of(' ') + 1);
    text += TabForm.Separator;
    text += name;
  }
  text += TabForm.LineEnd;
  FeatureRows(s, calibrated, TabForm, std::move(text), put);
}

void FeatureCsvBlocks(const Segmenter& s, bool calibrated, const TextBlocks& put) {
  std::string text = CsvField("index");
  for (const char* key : FeatureKeys) {
    text += CsvForm.Separator;
    text += CsvField(key);
  }
  text += CsvForm.LineEnd;
  FeatureRows(s, calibrated, CsvForm, std::move(text), put);
}

void LabelMapBlocks(const Segmenter& s, const TextBlocks& put) {
  assert(!s.LabelsPending && s.LabelMap.size() >= s.PixelCount);
  constexpr std::size_t BlockPixels = std::size_t{1} << 16;
  std::vector<char> bytes(4 * BlockPixels);
  for (std::size_t first = 0; first < s.PixelCount; first += BlockPixels) {
    // 100000 pixels go out as 65536 and then 34464; with no pixels, put is not called at all.
    const std::size_t n = std::min<std::size_t>(BlockPixels, s.PixelCount - first);
    // Shifting fixes the byte order whatever the host's: label 258 becomes 2, 1, 0, 0.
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
    // Equal starts mean no neighbours, and the line then ends after the border flag.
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
