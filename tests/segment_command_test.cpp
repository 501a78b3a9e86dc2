// tilvax-cli segment, run as a separate process on a BMP written here.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "model/settings.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Cuts the text at every separator and keeps empty parts between two of them, but getline yields
// nothing after a final separator. "a\nb\n" therefore gives two parts, not three, and an empty
// text gives none. The line counts below rely on this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

TEST(SegmentCommand, WritesCountsFeaturesLabelsAndTopologyOfARing) {
  // A bright 3x3 ring around a dark centre: at fraction 0 the ring is class 1.
  const std::string image = TempPath("segment_ring.bmp");
  ASSERT_TRUE(WriteGreyBmp(image, {{200, 200, 200}, {200, 10, 200}, {200, 200, 200}}));
  const std::string features = TempPath("segment_ring_features.txt"), labels = TempPath("segment_ring_labels.bin"),
                    topology = TempPath("segment_ring_topology.txt");
  // The options come both as "--features PATH" and as "--labels=PATH", so this one run covers both
  // spellings.
  const CliRun run = RunCli("segment " + image + " --fraction 0 --features " + features + " --labels=" + labels +
                         " --topology " + topology);
  ASSERT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "segments 2\ninner-contours 2\nselected 0\nselected-area 0\n");
  // The second number is the parent. The ring has none, which is written as the pixel count, 9, an
  // index no segment can have; the centre names segment 0.
  EXPECT_EQ(ReadWholeFile(topology), "0 9 1 1\n1 0 0 0\n");

  const std::string raw = ReadWholeFile(labels);
  // Nine pixels of four bytes each. The size must be asserted, not just expected, because the loop
  // below indexes all 36 bytes.
  ASSERT_EQ(raw.size(), 36u);
  for (std::size_t p = 0; p < 9; ++p) {
    // Puts the label together low byte first, whatever the byte order of the host. The inner cast
    // to uint8_t keeps a char of 0x80 or more from being sign-extended into the higher bytes, and
    // the cast to uint32_t keeps the shift by 24 out of the sign bit of an int.
    const std::uint32_t label = std::uint8_t(raw[4 * p]) | std::uint32_t(std::uint8_t(raw[4 * p + 1])) << 8 |
                                std::uint32_t(std::uint8_t(raw[4 * p + 2])) << 16 | std::uint32_t(std::uint8_t(raw[4 * p + 3])) << 24;
    // Pixel 4 is x 1 in row 1 of a picture three wide (1 + 3 * 1), the dark centre. The ring holds
    // pixel 0 and so gets label 0.
    EXPECT_EQ(label, p == 4 ? 1u : 0u) << "pixel " << p;
  }

  const std::vector<std::string> lines = Split(ReadWholeFile(features), '\n');
  // A header and one line for each of the two segments; the newline that ends the file adds no
  // fourth part.
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> header = Split(lines[0], '\t');
  // The index column comes first, followed by 34 features, so a feature's column is its constant
  // plus one in the checks below.
  ASSERT_EQ(header.size(), 35u);
  EXPECT_EQ(header[0], "index");
  EXPECT_EQ(header[1], "Area");
  EXPECT_EQ(header[17], "Vidth");
  EXPECT_EQ(header[26], "Elilpsity");
  EXPECT_EQ(header[34], "YYY Moment");
  const std::vector<std::string> centre = Split(lines[2], '\t');
  ASSERT_EQ(centre.size(), 35u);
  EXPECT_EQ(centre[0], "1");
  EXPECT_EQ(centre[1 + FeatureArea], "1");
  EXPECT_EQ(centre[1 + FeatureRowMean], "1");
  EXPECT_EQ(centre[1 + FeatureBlueMean], "10");
  EXPECT_EQ(centre[1 + FeaturePerimeter], "4");
  // The shortest text that reads back as the same float, not nine digits.
  EXPECT_EQ(centre[1 + FeatureRadius], "0.31830996");
  // The expected value has to use the program's own Pi. With a more exact one the quotient would
  // be about 0.31830989, which is a different float from the 0.31830996 in the text.
  EXPECT_EQ(std::strtof(centre[1 + FeatureRadius].c_str(), nullptr), float(1 / double(Pi)));
  EXPECT_EQ(centre[1 + FeatureDepth], "1");
  EXPECT_EQ(Split(lines[1], '\t')[1 + FeatureHoles], "1");
  for (const std::string& path : {image, features, labels, topology}) std::remove(path.c_str());
}

TEST(SegmentCommand, RefusesBadArgumentsAndUnreadableImages) {
  const std::string image = TempPath("segment_flat.bmp"), text = TempPath("segment_text.bmp");
  ASSERT_TRUE(WriteGreyBmp(image, {{5, 5}, {5, 5}}));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before any command reads it.
  std::ofstream(text) << "BM but not a bitmap";
  // The plain run succeeds on this image first, so the refusals below come from the added
  // arguments and not from the picture.
  EXPECT_EQ(RunCli("segment " + image).Out, "segments 1\ninner-contours 1\nselected 0\nselected-area 0\n");
  // Status 1 stands for arguments that are refused, 2 for a file that cannot be read or written.
  // Args is a std::string because most entries are built by concatenation, and a pointer into such
  // a temporary would dangle.
  const struct { const char* Name; std::string Args; int Status; } cases[] = {
      {"no image", "segment", 1},
      {"unknown option", "segment " + image + " --colour 3", 1},
      {"fraction out of range", "segment " + image + " --fraction 1.5", 1},
      {"fraction not a number", "segment " + image + " --fraction half", 1},
      {"option without value", "segment " + image + " --features", 1},
      {"missing file", "segment " + TempPath("segment_absent.bmp"), 2},
      {"not a bitmap", "segment " + text, 2},
      {"unknown method", "segment " + image + " --method magic", 1},
      {"criterion without side", "segment " + image + " --select area", 1},
      {"unknown criterion", "segment " + image + " --select size:over", 1},
      {"passes beyond a byte", "segment " + image + " --passes 256", 1},
      {"reduction beyond 15", "segment " + image + " --poly-reduction 16", 1},
      {"unwritable output", "segment " + image + " --render /nonexistent-dir/out.bmp", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(RunCli(c.Args).Status, c.Status) << c.Name;
  for (const std::string& path : {image, text}) std::remove(path.c_str());
}

// Each option reaches the setting it names: counts that follow from hand-checkable images.
TEST(SegmentCommand, PipelineOptionsChooseMethodDistanceAndSelection) {
  // Columns of grey 10, 10, 200, 200, 90, 90 over four rows.
  const std::vector<std::uint8_t> row = {10, 10, 200, 200, 90, 90};
  const std::string image = TempPath("segment_bands.bmp");
  ASSERT_TRUE(WriteGreyBmp(image, {row, row, row, row}));
  // Each band is 2 by 4 pixels, so its area is 8: over 7 selects all three (24 pixels), over 10
  // none. Fraction 0.5 puts the level at 10 + 0.5 * (200 - 10) = 105. The bands of 10 and 90 then
  // share a class but stay two segments, as the bright band lies between them. All bands reach the
  // top and bottom rows, so border:under selects nothing.
  const struct { const char* Args; const char* Out; } cases[] = {
      // Above the minimum (10): the bright and the middle band form one class.
      {"", "segments 2\ninner-contours 1\nselected 0\nselected-area 0\n"},
      // Above 105: only the bright band.
      {"--fraction 0.5", "segments 3\ninner-contours 1\nselected 0\nselected-area 0\n"},
      {"--fraction 0.5 --select area:over:10", "segments 3\ninner-contours 1\nselected 0\nselected-area 0\n"},
      {"--fraction 0.5 --select area:over:7", "segments 3\ninner-contours 1\nselected 3\nselected-area 24\n"},
      {"--fraction 0.5 --select area:under:7", "segments 3\ninner-contours 1\nselected 0\nselected-area 0\n"},
      {"--fraction 0.5 --select border:under", "segments 3\ninner-contours 1\nselected 0\nselected-area 0\n"},
      // Tresh: segment means above the level 105 (only the bright band, mean 200).
      {"--fraction 0.5 --select tresh:over", "segments 3\ninner-contours 1\nselected 1\nselected-area 8\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("segment " + image + " " + c.Args);
    EXPECT_EQ(run.Status, 0) << c.Args << ": " << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.Args;
  }
  std::remove(image.c_str());
}

// A second method works on the first one's result, as Label regroups a threshold result.
TEST(SegmentCommand, ThenRegroupsTheFirstResult) {
  // Rows of 200 and 205 over two rows of 10; a level between 200 and 205 splits the bright rows.
  const std::string image = TempPath("segment_rows.bmp");
  ASSERT_TRUE(WriteGreyBmp(image, {std::vector<std::uint8_t>(6, 10), std::vector<std::uint8_t>(6, 10),
                                   std::vector<std::uint8_t>(6, 205), std::vector<std::uint8_t>(6, 200)}));
  // The level is 10 + 0.985 * (205 - 10), about 202.1. The row of 200 falls into the class of the
  // dark rows, but the row of 205 separates them, which makes three segments.
  EXPECT_EQ(RunCli("segment " + image + " --fraction 0.985").Out, "segments 3\ninner-contours 1\nselected 0\nselected-area 0\n");
  EXPECT_EQ(RunCli("segment " + image + " --fraction 0.985 --then label").Out,
            "segments 2\ninner-contours 1\nselected 0\nselected-area 0\n")
      << "the two similar bright rows share a colour class";
  std::remove(image.c_str());
}

TEST(SegmentCommand, RenderShowsSelectedOutlinesRedAndTheOthersBlue) {
  const std::string render = TempPath("segment_render.bmp");
  const CliRun run = RunCli("segment " + std::string(TILVAX_SAMPLES) + "/sample.bmp --fraction 0.45 --select area:over:50 --render " + render);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const BmpImage bmp = ReadBmp(render);
  ASSERT_GT(bmp.Width, 0u) << "a 24-bit bitmap";
  // A bitmap has 14 bytes of file header and 40 of info header, and its rows are padded to a
  // multiple of four bytes, hence the stride instead of three times the width.
  EXPECT_EQ(ReadWholeFile(render).size(), 54 + BmpRowStride(bmp.Width) * bmp.Height) << "header and rows only";
  std::size_t red = 0, blue = 0;
  for (const Bgr& c : bmp.Pixels) {
    // The channels are in blue, green, red order, so {0, 0, 255} is pure red. The comparison adds
    // 0 or 1, and just the exact colour counts.
    red += c == Bgr{0, 0, 255};
    blue += c == Bgr{255, 0, 0};
  }
  EXPECT_GT(red, 500u) << "selected outlines";
  EXPECT_GT(blue, 500u) << "rejected outlines";
  std::remove(render.c_str());
}

TEST(SegmentCommand, WritesTheSelectedSegmentsCode) {
  const std::string image = TempPath("segment_square.bmp"), html = TempPath("segment.htm"), svg = TempPath("segment.svg");
  std::vector<std::vector<std::uint8_t>> rows(8, std::vector<std::uint8_t>(8, 20));
  // Fills x and y from 2 to 5, a square of 16 pixels that stays clear of the picture's edge. The
  // other 48 pixels touch it, so border:under selects the square alone.
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) rows[std::size_t(y)][std::size_t(x)] = 220;
  ASSERT_TRUE(WriteGreyBmp(image, rows));
  const CliRun run = RunCli("segment " + image + " --select border:under --area-type rectangle --html " + html + " --svg " + svg);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "segments 2\ninner-contours 2\nselected 1\nselected-area 16\n");
  const std::string map = ReadWholeFile(html);
  EXPECT_NE(map.find("<AREA SHAPE=\"RECT\""), std::string::npos) << map;
  EXPECT_NE(map.find("</MAP>\r\n"), std::string::npos);
  const std::string drawing = ReadWholeFile(svg);
  // A search from the end limited to position 0 can match just at the start, so this tests how the
  // drawing begins. The fill looked for next is grey 220, or dc in hexadecimal.
  EXPECT_EQ(drawing.rfind("<svg width=\"8\" height=\"8\"", 0), 0u) << drawing;
  EXPECT_NE(drawing.find("fill:#dcdcdc"), std::string::npos) << drawing;
  EXPECT_EQ(drawing.find("<a"), std::string::npos) << drawing;
  // The frame round the square, with the square as its hole, and both as links.
  const CliRun linked = RunCli("segment " + image + " --select area:over:0 --svg-links --svg " + svg);
  ASSERT_EQ(linked.Status, 0) << linked.Err;
  const std::string links = ReadWholeFile(svg);
  // The outline runs along pixel edges, so its corners lie at 0 and 8 and not at 7. The M after
  // the first z opens a second subpath, the hole, which the even-odd rule leaves unfilled.
  EXPECT_NE(links.find("<a href=\"Ref#0\" target=\" \"><title>Text0</title>\r\n<path d=\"M0 8 8 8 8 0 \r\n0 0 z\r\nM"),
            std::string::npos) << links;
  EXPECT_NE(links.find("z\" fill-rule=\"evenodd\"\r\n style=\"fill:#141414\"/></a>"), std::string::npos) << links;
  EXPECT_NE(links.find("<a href=\"Ref#1\" target=\" \"><title>Text1</title>"), std::string::npos) << links;
  for (const std::string& path : {image, html, svg}) std::remove(path.c_str());
}

// A bright ring around a dark ring around a bright centre pixel: segments 0 (16 pixels), 1
// (8) and 2 (1), each the parent of the next.
TEST(SegmentCommand, ConnectAndMergeStepsJoinInTheOrderGiven) {
  const std::string image = TempPath("segment_rings.bmp");
  ASSERT_TRUE(WriteGreyBmp(image, {{200, 200, 200, 200, 200},
                                   {200, 10, 10, 10, 200},
                                   {200, 10, 200, 10, 200},
                                   {200, 10, 10, 10, 200},
                                   {200, 200, 200, 200, 200}}));
  // In these pictures the number of inner contours equals the number of segments, so one argument
  // serves for both lines.
  const auto counts = [](int segments, int selected, int area) {
    return "segments " + std::to_string(segments) + "\ninner-contours " + std::to_string(segments) + "\nselected " +
           std::to_string(selected) + "\nselected-area " + std::to_string(area) + "\n";
  };
  // No two segments here have the same parent, so sameparent joins nothing. A plain merge of 0,0
  // and 1,1 takes in the enclosed centre as well (16 + 8 + 1 = 25), while :keep leaves it apart
  // (24). The second of two merges works on the result of the first: 2,1 lies in the ring already
  // joined, so adding the centre gives 25. Points outside the picture change nothing and are no
  // error.
  const struct {
    const char* Args;
    std::string Out;
  } cases[] = {
      {"", counts(3, 0, 0)},
      {"--connect holes", counts(1, 0, 0)},
      {"--connect sameparent", counts(3, 0, 0)},
      {"--select area:over:5 --connect selected", counts(2, 1, 24)},
      {"--merge 0,0/2,2", counts(1, 1, 25)},
      {"--merge 0,0/1,1", counts(1, 1, 25)},
      {"--merge 0,0/1,1:keep", counts(2, 1, 24)},
      {"--merge=0,0/1,1:keep --merge 2,2/2,1:keep", counts(1, 1, 25)},
      {"--merge -5,-5/-1,-1", counts(3, 0, 0)},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("segment " + image + " " + c.Args);
    EXPECT_EQ(run.Status, 0) << c.Args << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.Args;
  }
  // In the first merge the second point has no Y, and in the second the suffix is not keep. The
  // whole error output is compared, so any further message would fail the test.
  const struct {
    const char* Args;
    const char* Err;
  } refusals[] = {
      {"--connect sideways", "segment: --connect needs full, partly, pairs, holes, selected or sameparent, not \"sideways\"\n"},
      {"--merge 1,2/3", "segment: --merge needs X,Y/X,Y/...[:keep], not \"1,2/3\"\n"},
      {"--merge 1,2:right", "segment: --merge needs X,Y/X,Y/...[:keep], not \"1,2:right\"\n"},
  };
  for (const auto& r : refusals) {
    const CliRun run = RunCli("segment " + image + " " + r.Args);
    EXPECT_EQ(run.Status, 1) << r.Args;
    EXPECT_EQ(run.Err, r.Err) << r.Args;
  }
}

}  // namespace
