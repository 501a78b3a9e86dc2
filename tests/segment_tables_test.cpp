// The feature table, label map and topology texts of hand-drawn segmentations, in-process.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/segment_tables.h"
#include "tests/image_kit.h"

namespace {

// Two single pixels, b and c, each a hole of a (13 pixels), a column of a between them:
// segment 0 is a, 1 is b, 2 is c, numbered by first pixel.
const std::vector<std::string> TwoHoles = {"aaaaa", "abaca", "aaaaa"};

Bgr ColourOfTwoHoles(std::uint32_t x, std::uint32_t y) {
  switch (TwoHoles[y][x]) {
    case 'b': return {200, 100, 50};
    case 'c': return {0, 0, 255};
    default: return {10, 20, 30};
  }
}

std::vector<std::string> Blocks(const std::function<void(const TextBlocks&)>& table) {
  std::vector<std::string> blocks;
  table([&blocks](std::string_view block) { blocks.emplace_back(block); });
  return blocks;
}

std::string Joined(const std::vector<std::string>& blocks) {
  std::string text;
  for (const std::string& b : blocks) text += b;
  return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

TEST(SegmentTables, FeatureTableRowsInPixelsAndInUnits) {
  Segmenter s = Analysed(TwoHoles, ColourOfTwoHoles);
  ASSERT_EQ(s.SegmentCount, 3u);
  const auto table = [&s](bool calibrated) {
    return Joined(Blocks([&s, calibrated](const TextBlocks& put) { FeatureTableBlocks(s, calibrated, put); }));
  };
  const std::vector<std::string> lines = Split(table(false), '\n');
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> header = Split(lines[0], '\t');
  ASSERT_EQ(header.size(), 35u);
  EXPECT_EQ(header[0], "index");
  EXPECT_EQ(header[1 + FeatureArea], "Area");
  EXPECT_EQ(header[1 + FeatureMomentYYY], "YYY Moment");
  for (const std::string& name : header) EXPECT_NE(name.back(), ' ') << '"' << name << '"';

  const struct {
    int Feature;
    const char* Pixels[3];      // segments 0, 1, 2
    const char* HalfPixel[3];   // with the unit length 0.5
  } columns[] = {
      {FeatureArea, {"13", "1", "1"}, {"3.25", "0.25", "0.25"}},
      // The outer contour only: 2 * (5 + 3) cracks around a, 4 around a pixel.
      {FeaturePerimeter, {"16", "4", "4"}, {"8", "2", "2"}},
      {FeatureBlueMean, {"10", "200", "0"}, {"10", "200", "0"}},
      {FeatureRedMean, {"30", "50", "255"}, {"30", "50", "255"}},
      {FeatureHoles, {"2", "0", "0"}, {"2", "0", "0"}},
      // A pixel's radius is 1/Pi: the shortest text of that float, and calibrated the double
      // product 0.3183099627494812 * 0.25 with nine significant digits.
      {FeatureRadius, {"", "0.31830996", "0.31830996"}, {"", "0.0795774907", "0.0795774907"}},
  };
  for (std::uint32_t seg = 0; seg < 3; ++seg) {
    const std::vector<std::string> row = Split(lines[1 + seg], '\t');
    ASSERT_EQ(row.size(), 35u);
    EXPECT_EQ(row[0], std::to_string(seg));
    for (const auto& c : columns)
      if (*c.Pixels[seg]) {
        EXPECT_EQ(row[1 + std::size_t(c.Feature)], c.Pixels[seg]) << "segment " << seg << ", " << header[1 + std::size_t(c.Feature)];
      }
  }

  s.UnitLength = 0.5f;
  RebuildUnitFactors(s);
  EXPECT_EQ(Split(table(false), '\n'), lines) << "the pixel table ignores the scale";
  const std::vector<std::string> units = Split(table(true), '\n');
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0], lines[0]);
  for (std::uint32_t seg = 0; seg < 3; ++seg) {
    const std::vector<std::string> row = Split(units[1 + seg], '\t');
    ASSERT_EQ(row.size(), 35u);
    for (const auto& c : columns)
      if (*c.HalfPixel[seg]) {
        EXPECT_EQ(row[1 + std::size_t(c.Feature)], c.HalfPixel[seg]) << "segment " << seg << ", " << header[1 + std::size_t(c.Feature)];
      }
  }
}

// The CSV form holds the tab-separated table's values, field for field, under the snake_case
// names, each record ended by CR LF.
TEST(SegmentTables, FeatureCsvHasTheTablesValuesUnderSnakeCaseNames) {
  Segmenter s = Analysed(TwoHoles, ColourOfTwoHoles);
  const auto text = [&s](void (*table)(const Segmenter&, bool, const TextBlocks&), bool calibrated) {
    return Joined(Blocks([&s, table, calibrated](const TextBlocks& put) { table(s, calibrated, put); }));
  };
  s.UnitLength = 0.5f;
  RebuildUnitFactors(s);
  for (const bool calibrated : {false, true}) {
    SCOPED_TRACE(calibrated ? "calibrated" : "pixels");
    const std::string csv = text(FeatureCsvBlocks, calibrated);
    ASSERT_EQ(csv.substr(csv.size() - 2), "\r\n");
    const std::vector<std::string> records = Split(csv, '\n'), lines = Split(text(FeatureTableBlocks, calibrated), '\n');
    ASSERT_EQ(records.size(), 4u);
    const std::vector<std::string> header = Split(records[0], ',');
    ASSERT_EQ(header.size(), 35u);
    EXPECT_EQ(header.front(), "index");
    EXPECT_EQ(header[1 + FeatureArea], "area");
    EXPECT_EQ(header[1 + FeatureRadius], "squared_radius");
    EXPECT_EQ(header.back(), "moment_ccc\r");
    for (std::size_t r = 1; r < 4; ++r) {
      ASSERT_EQ(records[r].back(), '\r');
      EXPECT_EQ(Split(records[r].substr(0, records[r].size() - 1), ','), Split(lines[r], '\t')) << "record " << r;
    }
  }
}

// The integer shortcut beside its plain twin: every whole number it takes, the edges of its
// range and values it leaves to to_chars.
TEST(SegmentTables, ShortestFloatTextIsToCharsText) {
  const auto same = [](float value) {
    char fast[FeatureValueChars], plain[FeatureValueChars];
    const std::string_view a(fast, std::size_t(WriteShortestFloat(fast, value) - fast));
    const std::string_view b(plain, std::size_t(std::to_chars(plain, plain + FeatureValueChars, value).ptr - plain));
    EXPECT_EQ(a, b) << "value " << value;
    return a == b;
  };
  for (int k = -100000; k <= 100000; ++k)
    if (!same(float(k))) break;
  for (const float v : {-0.0f, 0.5f, -99999.5f, 99999.99f, 100000.0f, 1e6f, 123456789.0f, -1e20f, 1e-30f, 0.1f,
                        std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::denorm_min()})
    same(v);
}

TEST(SegmentTables, FeatureNamesForProgramsAreUniqueSnakeCase) {
  std::set<std::string> seen;
  for (const char* key : FeatureKeys) {
    const std::string name = key;
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[0]))) << name;
    for (const char c : name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_') << name;
  }
  EXPECT_EQ(CsvField("area"), "area");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField("cr\r"), "\"cr\r\"");
}

TEST(SegmentTables, AFeatureTableHandsOutWholeRowsInBlocksOfAMegabyte) {
  // A 128 x 128 checkerboard: 16384 one-pixel segments, more than a megabyte of rows.
  std::vector<std::string> rows(128, std::string(128, 'a'));
  for (std::size_t y = 0; y < 128; ++y)
    for (std::size_t x = 0; x < 128; ++x) rows[y][x] = (x + y) % 2 ? 'b' : 'a';
  const Segmenter s = Analysed(rows);
  ASSERT_EQ(s.SegmentCount, 16384u);
  const std::vector<std::string> blocks = Blocks([&s](const TextBlocks& put) { FeatureTableBlocks(s, false, put); });
  ASSERT_GE(blocks.size(), 2u);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    EXPECT_EQ(blocks[k].back(), '\n') << "block " << k << " ends inside a row";
    if (k + 1 < blocks.size()) {
      EXPECT_GE(blocks[k].size(), std::size_t{1} << 20) << "block " << k;
    }
  }
  EXPECT_EQ(Split(Joined(blocks), '\n').size(), 16385u);
  // No segments: the header alone.
  const Segmenter none;
  EXPECT_EQ(Split(Joined(Blocks([&none](const TextBlocks& put) { FeatureTableBlocks(none, false, put); })), '\n').size(), 1u);
}

TEST(SegmentTables, TopologyRowsListParentBorderAndNeighbours) {
  const struct {
    std::vector<std::string> Rows;
    const char* Topology;
  } cases[] = {
      // A ring around one pixel: the ring touches the border and has no parent (9, the pixel
      // count); the pixel's parent is the ring.
      {{"aaa", "aba", "aaa"}, "0 9 1 1\n1 0 0 0\n"},
      // a's row holds b and c in increasing order; each hole's row holds its parent.
      {TwoHoles, "0 15 1 1 2\n1 0 0 0\n2 0 0 0\n"},
      // Two halves, both on the border: no parents, each the other's neighbour.
      {{"ab", "ab"}, "0 4 1 1\n1 4 1 0\n"},
  };
  for (const auto& c : cases) {
    const Segmenter s = Analysed(c.Rows);
    EXPECT_EQ(Joined(Blocks([&s](const TextBlocks& put) { TopologyBlocks(s, put); })), c.Topology) << c.Rows[0];
  }
}

TEST(SegmentTables, LabelMapIsFourLittleEndianBytesPerPixelInBlocks) {
  const Segmenter ring = Analysed({"aaa", "aba", "aaa"});
  std::string expected(36, '\0');
  expected[16] = 1;  // pixel 4, the centre, is segment 1
  EXPECT_EQ(Joined(Blocks([&ring](const TextBlocks& put) { LabelMapBlocks(ring, put); })), expected);

  // Every byte in its place, across the block of 65536 pixels.
  Segmenter s;
  s.PixelCount = 90000;
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap.push_back(p * 0x01010101u + 0x00030201u);
  const std::vector<std::string> blocks = Blocks([&s](const TextBlocks& put) { LabelMapBlocks(s, put); });
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size(), 4u * 65536);
  const std::string bytes = Joined(blocks);
  ASSERT_EQ(bytes.size(), 4u * 90000);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) {
    const auto byte = [&bytes, p](int b) { return std::uint32_t(std::uint8_t(bytes[4 * std::size_t(p) + std::size_t(b)])); };
    ASSERT_EQ(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24, s.LabelMap[p]) << "pixel " << p;
  }
}

}  // namespace
