// tilvax-cli writes --render, --write-image and grab as PNG, TIFF or JPEG by the file name's
// ending: read back through the program's decoder they hold the pixels of the BMP it writes
// for any other name (JPEG nearly); a file that cannot be written is reported as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>

#include "document/decoded_block.h"
#include "document/image_decoder.h"
#include "tests/test_support.h"

namespace {

// The rows of an image file as the program decodes it, padded and bottom row first: what a
// 24-bit BMP file holds after its 54-byte header.
std::string DecodedRows(const std::string& path) {
  const DecodedImage decoded = DecodeImageFile(path, 0);
  if (!decoded.Block) {
    ADD_FAILURE() << path << ": " << (decoded.Refusal ? decoded.Refusal->Text : "no block");
    return {};
  }
  return {decoded.Block->begin() + BitmapInfoHeaderSize, decoded.Block->end()};
}

std::string BmpRows(const std::string& path) { return ReadWholeFile(path).substr(54); }

// How far two rows' bytes lie apart: on average and at most; 256 when their lengths differ.
struct Difference {
  double Mean = 256;
  int Largest = 256;
};
Difference Compare(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return {};
  Difference d{0, 0};
  for (std::size_t k = 0; k < a.size(); ++k) {
    const int step = std::abs(int(std::uint8_t(a[k])) - int(std::uint8_t(b[k])));
    d.Mean += step;
    d.Largest = std::max(d.Largest, step);
  }
  d.Mean /= double(a.size());
  return d;
}

// A rotated, segmented photograph with a selection drawn, so the render differs from the image.
const std::string Segmentation = "--rotate 12 --fraction 0.3 --select area:over:50";

TEST(CliImageWriting, RenderAndWriteImageHoldTheBmpsPixelsInEveryFormat) {
  ASSERT_TRUE(ImageLibraryStarted());
  const std::string photo = ShellQuoted(TestDataPath("chelsea.bmp"));
  const auto segment = [&photo](const std::string& ending) {
    const std::string render = TempPath("written_render" + ending), image = TempPath("written_image" + ending);
    const CliRun run = RunCli("segment " + photo + " " + Segmentation + " --render " + ShellQuoted(render) +
                              " --write-image " + ShellQuoted(image));
    EXPECT_EQ(run.Status, 0) << ending << ": " << run.Err;
    EXPECT_EQ(run.Err, "") << ending;
    return std::tuple{run.Out, render, image};
  };
  const auto [bmpOut, bmpRender, bmpImage] = segment(".bmp");
  const std::string renderRows = BmpRows(bmpRender), imageRows = BmpRows(bmpImage);
  ASSERT_EQ(renderRows.size(), imageRows.size());
  ASSERT_NE(renderRows, imageRows) << "the render shows the segmentation";
  // JPEG's tolerance: measured 2.1 on average and 32 at most for the image, 2.8 and 51 for
  // the render, whose contours are the sharp edges where its losses are largest.
  const struct {
    const char* Ending;
    double Mean;  // the most the bytes may differ on average
    int Largest;  // and anywhere
  } cases[] = {{".png", 0, 0}, {".PNG", 0, 0}, {".tif", 0, 0}, {".tiff", 0, 0}, {".jpg", 4, 80}, {".JPEG", 4, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ending);
    const auto [out, render, image] = segment(c.Ending);
    EXPECT_EQ(out, bmpOut);
    EXPECT_NE(ReadWholeFile(render).substr(0, 2), "BM") << "not a BMP under another name";
    for (const auto& [written, rows] : {std::pair{render, renderRows}, {image, imageRows}}) {
      const Difference d = Compare(DecodedRows(written), rows);
      EXPECT_LE(d.Mean, c.Mean) << written;
      EXPECT_LE(d.Largest, c.Largest) << written;
    }
  }
}

TEST(CliImageWriting, GrabWritesTheFakeCamerasFrameAsAPng) {
  setenv("TILVAX_FAKE_CAMERA", TestDataPath("chelsea.bmp").c_str(), 1);
  const std::string out = TempPath("grabbed.png");
  const CliRun run = RunCli("grab " + ShellQuoted(out) + " --frames 2");
  unsetenv("TILVAX_FAKE_CAMERA");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadWholeFile(out).substr(1, 3), "PNG");
  EXPECT_TRUE(DecodedRows(out) == BmpRows(TestDataPath("chelsea.bmp"))) << "the frame's pixels differ";
}

// A folder that is a file: the command says so as it always has, and that file is untouched.
TEST(CliImageWriting, AnOutputThatCannotBeWrittenKeepsWhatWasThereAndExitsWithTwo) {
  const std::string blocker = TempPath("not_a_folder");
  std::ofstream(blocker, std::ios::binary) << "old content";
  const std::string render = blocker + "/render.png", features = TempPath("still_written.txt");
  std::filesystem::remove(features);
  CliRun run = RunCli("segment " + ShellQuoted(TestDataPath("chelsea.bmp")) + " --fraction 0.3 --render " +
                      ShellQuoted(render) + " --features " + ShellQuoted(features));
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "segment: cannot write " + render + "\n");
  EXPECT_TRUE(std::filesystem::exists(features)) << "the other outputs are still written";

  setenv("TILVAX_FAKE_CAMERA", TestDataPath("chelsea.bmp").c_str(), 1);
  const std::string grabbed = blocker + "/grabbed.jpg";
  run = RunCli("grab " + ShellQuoted(grabbed));
  unsetenv("TILVAX_FAKE_CAMERA");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "tilvax-cli: cannot write " + grabbed + "\n");
  EXPECT_EQ(ReadWholeFile(blocker), "old content");
}

}  // namespace
