// tilvax-cli segment, run as a separate process on a BMP written here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "app/settings.h"

namespace {

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "tilvax_segment_" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A bottom-up 24-bit BMP of grey levels, rows[0] being the first stored row.
void WriteGreyBmp(const std::string& path, const std::vector<std::vector<std::uint8_t>>& rows) {
  const std::uint32_t width = std::uint32_t(rows[0].size()), height = std::uint32_t(rows.size());
  const std::uint32_t stride = (3 * width + 3) & ~3u, size = 54 + stride * height;
  std::vector<std::uint8_t> file(size, 0);
  const auto put = [&](std::size_t o, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) file[o + std::size_t(b)] = std::uint8_t(v >> (8 * b));
  };
  file[0] = 'B', file[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, width, 4), put(22, height, 4);
  put(26, 1, 2), put(28, 24, 2);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) file[54 + stride * y + 3 * x + std::uint32_t(c)] = rows[y][x];
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(size));
}

struct CliResult { int Status; std::string Out; };

CliResult RunCli(const std::string& args) {
  const std::string out = TempPath("stdout.txt");
  const int status = std::system((std::string(TILVAX_CLI) + " " + args + " >" + out + " 2>/dev/null").c_str());
  return {WEXITSTATUS(status), ReadFile(out)};
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

TEST(SegmentCommand, WritesCountsFeaturesLabelsAndTopologyOfARing) {
  // A bright 3x3 ring around a dark centre: at fraction 0 the ring is class 1.
  const std::string image = TempPath("ring.bmp");
  WriteGreyBmp(image, {{200, 200, 200}, {200, 10, 200}, {200, 200, 200}});
  const std::string features = TempPath("ring_features.txt"), labels = TempPath("ring_labels.bin"),
                    topology = TempPath("ring_topology.txt");
  const CliResult run = RunCli("segment " + image + " --fraction 0 --features " + features + " --labels=" + labels +
                         " --topology " + topology);
  ASSERT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "segments 2\ninner-contours 2\n");
  EXPECT_EQ(ReadFile(topology), "0 9 1 1\n1 0 0 0\n");

  const std::string raw = ReadFile(labels);
  ASSERT_EQ(raw.size(), 36u);
  for (std::size_t p = 0; p < 9; ++p) {
    const std::uint32_t label = std::uint8_t(raw[4 * p]) | std::uint32_t(std::uint8_t(raw[4 * p + 1])) << 8 |
                                std::uint32_t(std::uint8_t(raw[4 * p + 2])) << 16 | std::uint32_t(std::uint8_t(raw[4 * p + 3])) << 24;
    EXPECT_EQ(label, p == 4 ? 1u : 0u) << "pixel " << p;
  }

  const std::vector<std::string> lines = Split(ReadFile(features), '\n');
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> header = Split(lines[0], '\t');
  ASSERT_EQ(header.size(), 35u);
  EXPECT_EQ(header[0], "index");
  EXPECT_EQ(header[1], "Area");
  EXPECT_EQ(header[17], "Vidth");
  EXPECT_EQ(header[26], "Elilpsity");
  EXPECT_EQ(header[34], "YYY Moment");
  const std::vector<std::string> centre = Split(lines[2], '\t');
  ASSERT_EQ(centre.size(), 35u);
  char radius[32];
  std::snprintf(radius, sizeof radius, "%.9g", double(float(1 / double(Pi))));
  EXPECT_EQ(centre[0], "1");
  EXPECT_EQ(centre[1 + FeatureArea], "1");
  EXPECT_EQ(centre[1 + FeatureRowMean], "1");
  EXPECT_EQ(centre[1 + FeatureBlueMean], "10");
  EXPECT_EQ(centre[1 + FeaturePerimeter], "4");
  EXPECT_EQ(centre[1 + FeatureRadius], radius);
  EXPECT_EQ(centre[1 + FeatureDepth], "1");
  EXPECT_EQ(Split(lines[1], '\t')[1 + FeatureHoles], "1");
}

TEST(SegmentCommand, RefusesBadArgumentsAndUnreadableImages) {
  const std::string image = TempPath("flat.bmp"), text = TempPath("text.bmp");
  WriteGreyBmp(image, {{5, 5}, {5, 5}});
  std::ofstream(text) << "BM but not a bitmap";
  EXPECT_EQ(RunCli("segment " + image).Out, "segments 1\ninner-contours 1\n");
  const struct { const char* Name; std::string Args; int Status; } cases[] = {
      {"no image", "segment", 1},
      {"unknown option", "segment " + image + " --colour 3", 1},
      {"fraction out of range", "segment " + image + " --fraction 1.5", 1},
      {"fraction not a number", "segment " + image + " --fraction half", 1},
      {"option without value", "segment " + image + " --features", 1},
      {"missing file", "segment " + TempPath("absent.bmp"), 2},
      {"not a bitmap", "segment " + text, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(RunCli(c.Args).Status, c.Status) << c.Name;
}

}  // namespace
