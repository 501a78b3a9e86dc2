// The SVG drawing as a real renderer shows it: rsvg-convert turns the code written for the
// sample photograph into a picture, and every selected segment's inner pixels must come out
// in that segment's mean colour.
#include <cstdlib>
#include <fstream>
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

}  // namespace
