// The SVG drawing as a real renderer shows it: rsvg-convert turns the code written for the
// sample photograph into a picture, and every selected segment's inner pixels must come out
// in that segment's mean colour.
#include <cstdlib>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <png.h>

#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

struct RgbImage {
  png_uint_32 Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;  // top row first
};

bool ReadPng(const std::string& path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image.Width = png.width, image.Height = png.height;
  image.Rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.Rgb.data(), 0, nullptr) != 0;
}

// A pixel whose eight neighbours all belong to its own segment: no outline passes near it.
bool IsInnerPixel(const Segmenter& s, std::uint32_t x, std::uint32_t y) {
  if (x == 0 || y == 0 || x + 1 >= s.Width || y + 1 >= s.Height) return false;
  const std::uint32_t label = s.LabelMap[x + s.Width * y];
  for (std::uint32_t dy = y - 1; dy <= y + 1; ++dy)
    for (std::uint32_t dx = x - 1; dx <= x + 1; ++dx)
      if (s.LabelMap[dx + s.Width * dy] != label) return false;
  return true;
}

TEST(SvgRender, SelectedSegmentsAreFilledWithTheirMeanColour) {
  RecordingShell shell;
  AppSettings().ThresholdFraction = 0.45f;
  AppSettings().SelectCriteria[CriterionArea] = {true, true, 50.0f};
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, std::string(TILVAX_SAMPLES) + "/sample.bmp"));
  BuildChannels(doc.Seg, CurrentAnalysisOptions());
  SegmentCurrentDocument();
  const Segmenter& s = doc.Seg;
  ASSERT_GT(s.SelectedCount, 3u);
  ASSERT_LT(s.SelectedCount, s.SegmentCount);

  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = 1;
  GenerateCode();
  const std::string svg = TempPath("render.svg"), png = TempPath("render.png");
  std::ofstream(svg, std::ios::binary) << g.Code;
  const std::string command = "rsvg-convert --background-color=black -o '" + png + "' '" + svg + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "rsvg-convert (package librsvg2-bin) must be installed";
  RgbImage picture;
  ASSERT_TRUE(ReadPng(png, picture));
  ASSERT_EQ(picture.Width, s.Width);
  ASSERT_EQ(picture.Height, s.Height);

  std::uint64_t checked = 0;
  for (std::uint32_t y = 0; y < s.Height; ++y)
    for (std::uint32_t x = 0; x < s.Width; ++x) {
      const std::uint32_t seg = s.LabelMap[x + s.Width * y];
      if (!s.Selected[seg] || !IsInnerPixel(s, x, y)) continue;
      // Analysis rows count up from the bottom, picture rows down from the top.
      const std::uint8_t* rgb = &picture.Rgb[3 * (std::size_t{x} + std::size_t{s.Width} * (s.Height - 1 - y))];
      const SegmentFeatures& f = s.Features[seg];
      ASSERT_EQ(rgb[0], std::uint8_t(f[FeatureRedMean])) << "red of segment " << seg << " at " << x << ", " << y;
      ASSERT_EQ(rgb[1], std::uint8_t(f[FeatureGreenMean])) << "green of segment " << seg << " at " << x << ", " << y;
      ASSERT_EQ(rgb[2], std::uint8_t(f[FeatureBlueMean])) << "blue of segment " << seg << " at " << x << ", " << y;
      ++checked;
    }
  EXPECT_GT(checked, 1000u);
  std::remove(svg.c_str());
  std::remove(png.c_str());
}

// A selected ring round an unselected hole, which holds a selected island: rendered over white,
// the ring's pixels and the island's come out in their colours, the hole's and the outside's
// white. Before holes were subpaths, the ring's fill covered its hole.
TEST(SvgRender, AnUnselectedHoleShowsWhatLiesBelow) {
  // 12 x 10: the ring is columns 2..9, rows 2..7, two pixels thick; the hole 4 x 2 inside it
  // holds the island, pixel (5, 4) and (6, 4).
  const auto kind = [](std::uint32_t x, std::uint32_t y) {
    const bool inRing = x >= 2 && x <= 9 && y >= 2 && y <= 7;
    const bool inHole = x >= 4 && x <= 7 && y >= 4 && y <= 5;
    const bool island = (x == 5 || x == 6) && y == 4;
    return island ? 'i' : inHole ? 'h' : inRing ? 'r' : 'o';
  };
  std::vector<std::string> rows(10, std::string(12, ' '));
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 12; ++x) rows[y][x] = kind(x, y);
  const std::map<char, Bgr> colours = {{'o', {0, 0, 0}}, {'r', {0, 0, 200}}, {'h', {0, 150, 0}}, {'i', {250, 0, 0}}};
  Segmenter s = Analysed(rows, [&](std::uint32_t x, std::uint32_t y) { return colours.at(kind(x, y)); });
  ASSERT_EQ(s.SegmentCount, 4u) << "outside, ring, hole, island";
  s.Selected.assign(4, 0);
  const std::uint32_t ring = s.LabelMap[2 + 12 * 2], island = s.LabelMap[5 + 12 * 4];
  s.Selected[ring] = s.Selected[island] = 1;
  CodeGenerator g;
  g.SyncSegments(s.SegmentCount);
  g.WriteSvg(s);
  ASSERT_NE(g.Code.find("fill-rule=\"evenodd\""), std::string::npos) << g.Code;
  const std::string svg = TempPath("ring.svg"), png = TempPath("ring.png");
  std::ofstream(svg, std::ios::binary) << g.Code;
  const std::string command = "rsvg-convert --background-color=white -o '" + png + "' '" + svg + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "rsvg-convert (package librsvg2-bin) must be installed";
  RgbImage picture;
  ASSERT_TRUE(ReadPng(png, picture));
  ASSERT_EQ(picture.Width, 12u);
  ASSERT_EQ(picture.Height, 10u);
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 12; ++x) {
      const char k = kind(x, y);
      const Bgr expected = k == 'r' || k == 'i' ? colours.at(k) : Bgr{255, 255, 255};
      // Picture rows count down from the top.
      const std::uint8_t* rgb = &picture.Rgb[3 * (std::size_t{x} + 12 * (9 - std::size_t{y}))];
      EXPECT_EQ((Bgr{rgb[2], rgb[1], rgb[0]}), expected) << "pixel " << x << ", " << y << " (" << k << ")";
    }
  std::remove(svg.c_str());
  std::remove(png.c_str());
}

}  // namespace
