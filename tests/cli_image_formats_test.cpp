// tilvax-cli on the photographs in other formats: lossless copies segment exactly as the
// BMP does, a portrait JPEG is reported upright, and unreadable files get one line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/image_decoder.h"
#include "tests/image_files.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Saves the same pixels in several formats, runs the command line on the files and compares exit
// status, both output streams and the files written. Segment does one segment run and returns all
// it produced in Outputs, so a copy's run can be held against the BMP's field by field. The info
// tests check only the lines before the threshold range, and the last test feeds damaged or
// foreign files to both commands.
struct Outputs {
  CliRun Run;
  std::string Labels, Features;
};

Outputs Segment(const std::string& image, const std::string& tag) {
  const std::string labels = TempPath(tag + "_labels.bin"), features = TempPath(tag + "_features.txt");
  // The two strings start empty because the files can be read only after RunCli has returned.
  Outputs out{RunCli("segment " + ShellQuoted(image) + " --fraction 0.3 --labels " + ShellQuoted(labels) +
                     " --features " + ShellQuoted(features)),
              {}, {}};
  out.Labels = ReadWholeFile(labels);
  out.Features = ReadWholeFile(features);
  return out;
}

TEST(CliImageFormats, LosslessCopiesOfEachPhotographSegmentExactlyAsTheBmp) {
  ASSERT_TRUE(ImageLibraryStarted());
  for (const std::string photo : {"astronaut", "chelsea", "coffee"}) {
    SCOPED_TRACE(photo);
    const Outputs bmp = Segment(TestDataPath(photo + ".bmp"), photo + "_bmp");
    ASSERT_EQ(bmp.Run.Status, 0) << bmp.Run.Err;
    // Two empty label maps would compare equal, so the reference must hold something before the
    // copies are measured against it.
    ASSERT_FALSE(bmp.Labels.empty());
    const Samples rgb = PhotoSamples(photo);
    // 16-bit samples of v * 257 round back to exactly v.
    Samples deep = rgb;
    deep.Sixteen = true;
    // The 8-bit range maps onto the whole 16-bit range without overflow: 255 * 257 = 65535, and
    // 128 * 257 = 32896.
    for (std::uint16_t& v : deep.Values) v = std::uint16_t(v * 257);
    // The bracketed suffix is a libvips save option; WebP is lossy without it. The 16 in the last
    // name keeps the deep TIFF from replacing the 8-bit one.
    const std::string copies[] = {SaveWithVips(photo + ".png", rgb), SaveWithVips(photo + ".tif", rgb),
                                  SaveWithVips(photo + ".webp[lossless]", rgb), SaveWithVips(photo + "16.tif", deep)};
    for (const std::string& copy : copies) {
      SCOPED_TRACE(copy);
      // The copies of a photograph share one tag, so each run reuses the same output names. That
      // works because Segment has read the files before it returns.
      const Outputs other = Segment(copy, photo + "_copy");
      ASSERT_EQ(other.Run.Status, 0) << other.Run.Err;
      EXPECT_EQ(other.Run.Out, bmp.Run.Out);
      EXPECT_EQ(other.Run.Err, "");
      // Comparing inside EXPECT_TRUE keeps a failure from printing two whole label maps.
      EXPECT_TRUE(other.Labels == bmp.Labels) << "the label maps differ";
      EXPECT_TRUE(other.Features == bmp.Features) << "the feature tables differ";
    }
  }
}

TEST(CliImageFormats, InfoReportsAPortraitJpegUpright) {
  // The samples are stored 60 wide and 40 high, yet the report must say 40 x 60; the pixel count
  // stays 2400.
  Samples stored{60, 40, 3, false, std::vector<std::uint16_t>(60 * 40 * 3, 128)};
  const std::string path = SaveWithVips("portrait.jpg", stored, {6, 1, false});
  const CliRun run = RunCli("info " + ShellQuoted(path));
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Cuts off the threshold range, whose values are not under test. Without the word "decision",
  // find gives npos and the whole output is compared.
  EXPECT_EQ(run.Out.substr(0, run.Out.find("decision")), "width 40\nheight 60\npixels 2400\n");
}

TEST(CliImageFormats, AMultiPageFileIsReadWithANoteOnStandardError) {
  const Samples page{4, 3, 3, false, std::vector<std::uint16_t>(4 * 3 * 3, 77)};
  const std::string path = SaveWithVips("pages.tif", page, {1, 4, false});
  const CliRun run = RunCli("info " + ShellQuoted(path));
  ASSERT_EQ(run.Status, 0) << run.Err;
  // One page of 4 x 3 is 12 pixels; counting all four pages would give 48.
  EXPECT_EQ(run.Out.substr(0, run.Out.find("decision")), "width 4\nheight 3\npixels 12\n");
  EXPECT_EQ(run.Err, "tilvax-cli: " + path + ": the file holds 4 pages; only the first is read\n");
}

std::string FileBytes(const std::string& path) { return ReadWholeFile(path); }

// Each refusal is one line on standard error and exit status 2, from info and segment alike.
TEST(CliImageFormats, UnreadableFilesExitWithTwoAndOneLine) {
  Samples photo = PhotoSamples("chelsea");
  std::string png = FileBytes(SaveWithVips("chelsea_whole.png", photo));
  // The first third keeps the PNG signature, so the file is still taken for a PNG and refused as
  // damaged, not as an unknown format.
  png.resize(png.size() / 3);
  std::string jpeg = FileBytes(SaveWithVips("chelsea_whole.jpg", photo));
  std::uint32_t noise = 99;
  // The noise starts halfway, which leaves the JPEG's start intact, and spares the last two bytes,
  // where the end marker stands. The fixed seed and the wrapping unsigned arithmetic give the same
  // bytes in every run.
  for (std::size_t k = jpeg.size() / 2; k + 2 < jpeg.size(); ++k) {
    noise = noise * 1103515245u + 12345u;
    jpeg[k] = char(noise >> 16);
  }
  const std::string truncated = TempPath("cut.png"), corrupt = TempPath("noise.jpg"), text = TempPath("readme.txt");
  // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the program runs.
  std::ofstream(truncated, std::ios::binary) << png;
  std::ofstream(corrupt, std::ios::binary) << jpeg;
  std::ofstream(text) << "Tilvax cuts a colour photograph into segments.\n";
  const struct { const char* Name; std::string Path, Reason; } cases[] = {
      {"truncated PNG", truncated, "the PNG file is damaged: "},
      {"corrupt JPEG", corrupt, "the JPEG file is damaged: "},
      {"TIFF claiming 100000 x 100000 in 1 KB", WriteClaimingTiff("claims.tif", 100000, 100000, 1024),
       "the image of 100000 x 100000 pixels is too large to open"},
      {"text file", text, "it is not a BMP, PNG, JPEG, TIFF, WebP, GIF or HEIF file"},
  };
  for (const auto& c : cases)
    for (const char* command : {"info ", "segment "}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + command);
      const CliRun run = RunCli(command + ShellQuoted(c.Path));
      EXPECT_EQ(run.Status, 2);
      EXPECT_EQ(run.Out, "");
      const std::string start = "tilvax-cli: " + c.Path + ": cannot read this image: " + c.Reason;
      EXPECT_EQ(run.Err.substr(0, start.size()), start) << run.Err;
      // On an empty text the next check would pass by accident: find returns npos, and size() - 1
      // wraps to the same value.
      ASSERT_FALSE(run.Err.empty());
      EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << "one line: " << run.Err;
      EXPECT_EQ(run.Err.find("Ctrl"), std::string::npos) << "no clipboard advice on a terminal";
    }
}

}  // namespace
