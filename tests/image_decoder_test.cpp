// Image files other than BMPs, opened as File > Open opens them: tiny pictures written in the
// test, whose decoded pixels are worked out by hand from the rules in decoded_block.h.
#include <gtest/gtest.h>
#include <png.h>
#include <vips/vips.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "document/image_decoder.h"
#include "document/tilvax_doc.h"
#include "operations/document_commands.h"
#include "tests/image_files.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Writes small pictures with libpng and libvips, opens them through OpenDocumentFile, and compares
// the pixels in the document's Segmenter with expected colours. Lossless formats must match
// exactly, while lossy ones and CMYK get tolerances. The refusal tests open files that must fail
// and check the message recorded by the shell, the one-line ReadFailure and the bitmap block left
// in the document. The colours named here recur as palette entries and samples, so a changed value
// has to be changed in the sample lists too.
constexpr Rgb White{255, 255, 255}, Ink{10, 20, 30}, Paper{200, 100, 50}, Leaf{0, 160, 70};

class ImageDecoderTest : public testing::Test {
 protected:
  // A failed start ends the test here, before a missing library could show up as a puzzling
  // decoding failure.
  void SetUp() override { ASSERT_TRUE(ImageLibraryStarted()); }
  // A new one for each test, as the fixture is built anew; tests that open several files must
  // clear its messages themselves.
  RecordingShell shell;
};

struct PixelCase {
  const char* Name;
  std::string Path;
  // The outer vector holds rows and the inner one pixels, so the expected size is part of the
  // comparison.
  std::vector<std::vector<Rgb>> Expected;  // top row first
};

TEST_F(ImageDecoderTest, EachKindOfSampleBecomesTheColoursWorkedOutByHand) {
  // PNG stores 16-bit samples with the high byte first: 51400 becomes 200, 200 and 129 becomes 0,
  // 129.
  const auto be16 = [](std::initializer_list<int> values) {
    std::vector<std::uint8_t> row;
    for (int v : values) row.insert(row.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    return row;
  };
  // Samples narrower than a byte are packed from the high bits down: 0b10100000 is white, black,
  // white, and 0x21 is entry 2, then entry 1. Grey 100 at alpha 51 gives (5100 + 52020 + 127) /
  // 255 = 224 over white. The 16-bit sample 40000 gives (10200000 + 32767) / 65535 = 156. A fully
  // transparent pixel becomes white whatever its colour.
  const PixelCase cases[] = {
      // (v*255 + 32767) / 65535: 128 is still 0, 129 already 1; 51400 = 200 * 257.
      {"16-bit grey PNG",
       WritePng("grey16.png", 7, 1, PNG_COLOR_TYPE_GRAY, 16, {be16({0, 128, 129, 32767, 32768, 51400, 65535})}),
       {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {127, 127, 127}, {128, 128, 128}, {200, 200, 200}, White}}},
      {"8-bit grey PNG", WritePng("grey8.png", 2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 250}}), {{{7, 7, 7}, {250, 250, 250}}}},
      {"1-bit grey PNG", WritePng("grey1.png", 3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0b10100000}}),
       {{White, {0, 0, 0}, White}}},
      // Entry 1 is transparent (white); entry 2 has no tRNS value and so is opaque.
      {"palette PNG", WritePng("palette.png", 3, 2, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}, {0, 0, 2}},
                               {10, 20, 30, 200, 100, 50, 0, 160, 70}, {255, 0}),
       {{Leaf, Ink, White}, {Ink, Ink, Leaf}}},
      {"4-bit palette PNG", WritePng("palette4.png", 3, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x21, 0x00}},
                                     {10, 20, 30, 200, 100, 50, 0, 160, 70}),
       {{Leaf, Paper, Ink}}},
      // (c*a + 255*(255-a) + 127) / 255: red 200 at alpha 128 is 227.
      {"RGBA PNG", WritePng("rgba.png", 3, 1, PNG_COLOR_TYPE_RGBA, 8, {{200, 100, 0, 128, 1, 2, 3, 0, 10, 20, 30, 255}}),
       {{{227, 177, 127}, White, Ink}}},
      {"grey and alpha PNG", WritePng("greyalpha.png", 1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{100, 51}}),
       {{{224, 224, 224}}}},
      // Composited at 16 bits, then rounded: 51400 at alpha 32768 is 58467, 8-bit 227.
      {"16-bit RGBA PNG",
       WritePng("rgba16.png", 2, 1, PNG_COLOR_TYPE_RGBA, 16, {be16({51400, 25700, 0, 32768, 1000, 1000, 1000, 65535})}),
       {{{227, 177, 127}, {4, 4, 4}}}},
      {"16-bit RGB TIFF", SaveWithVips("rgb16.tif", {3, 1, 3, true, {300, 40000, 65000, 0, 0, 0, 65535, 65535, 65535}}),
       {{{1, 156, 253}, {0, 0, 0}, White}}},
      {"lossless WebP", SaveWithVips("colours.webp[lossless]", {3, 1, 3, false, {10, 20, 30, 200, 100, 50, 0, 160, 70}}),
       {{Ink, Paper, Leaf}}},
      {"GIF", SaveWithVips("colours.gif", {3, 1, 3, false, {10, 20, 30, 200, 100, 50, 0, 160, 70}}), {{Ink, Paper, Leaf}}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The shell outlives the single case, so a message from an earlier file would otherwise be
    // counted against this one.
    shell.Messages.clear();
    CurrentDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, c.Path)) << doc.ReadFailure;
    EXPECT_TRUE(shell.Messages.empty());
    // Compared as text, so a failure prints both pictures.
    EXPECT_EQ(PictureText(Picture(doc.Seg)), PictureText(c.Expected));
    EXPECT_EQ(doc.FilePages, 1u);
    // The block holds 24 bits a pixel whether the file had 1, 4, 8 or 16 bits a sample.
    EXPECT_EQ(ReadBitmapInfo(doc.BitmapBlock)->BitCount, 24);
  }
}

// A 3 x 2 picture of six colours, saved with each EXIF orientation, opens as libvips's own
// rotation of it; the orientation of a phone held upright (6) is also worked out by hand.
TEST_F(ImageDecoderTest, TheOrientationTurnsThePictureUpright) {
  // Six different colours on unequal sides, so no two orientations give the same picture.
  const Samples stored{3, 2, 3, false, {10, 20, 30, 200, 100, 50, 0, 160, 70, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const std::string path =
        SaveWithVips("turned" + std::to_string(orientation) + ".tif", stored, {orientation, 1, false});
    VipsImage *loaded = vips_image_new_from_file(path.c_str(), nullptr), *turned = nullptr;
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(vips_autorot(loaded, &turned, nullptr), 0);
    std::size_t bytes = 0;
    auto* rgb = static_cast<std::uint8_t*>(vips_image_write_to_memory(turned, &bytes));
    // Sized from the turned image, because orientations 5 to 8 swap width and height and give 2 x
    // 3.
    std::vector<std::vector<Rgb>> expected(std::size_t(turned->Ysize), std::vector<Rgb>(std::size_t(turned->Xsize)));
    for (std::size_t y = 0; y < expected.size(); ++y)
      for (std::size_t x = 0; x < expected[y].size(); ++x) {
        // Three bytes a pixel, row after row without padding.
        const std::uint8_t* p = rgb + 3 * (y * expected[y].size() + x);
        expected[y][x] = {p[0], p[1], p[2]};
      }
    // The memory block and the two images are released separately; the block may go now because
    // its colours have been copied into expected.
    g_free(rgb);
    g_object_unref(turned);
    g_object_unref(loaded);
    CurrentDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, path)) << doc.ReadFailure;
    EXPECT_EQ(PictureText(Picture(doc.Seg)), PictureText(expected));
    // An answer that does not come from libvips, so a misunderstanding shared with its rotation
    // would still show. The stored top-left pixel, Ink, ends at the right of the top row.
    if (orientation == 6) {
      EXPECT_EQ(PictureText(Picture(doc.Seg)), PictureText({{{1, 2, 3}, Ink}, {{4, 5, 6}, Paper}, {{7, 8, 9}, Leaf}}))
          << "the left column comes to the top, the bottom row to the left";
    }
  }
}

TEST_F(ImageDecoderTest, APortraitJpegOpensUprightWithWidthAndHeightSwapped) {
  // Stored 16 x 8: left half red, right half blue; held as orientation 6, the left half is up.
  Samples stored{16, 8, 3, false, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) stored.Values.insert(stored.Values.end(), {std::uint16_t(x < 8 ? 230 : 20), 20, std::uint16_t(x < 8 ? 20 : 230)});
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, SaveWithVips("portrait.jpg[Q=95]", stored, {6, 1, false}))) << doc.ReadFailure;
  ASSERT_EQ(doc.Seg.Width, 8u);
  ASSERT_EQ(doc.Seg.Height, 16u);
  const auto picture = Picture(doc.Seg);
  // Stored columns 0 to 7 become rows 0 to 7, so red lies above blue. The rows tested keep off the
  // border between rows 7 and 8, where compression may mix the two colours.
  for (const auto& [y, red] : {std::pair{1, true}, std::pair{6, true}, std::pair{9, false}, std::pair{14, false}})
    for (int x : {1, 6}) {
      const Rgb c = picture[std::size_t(y)][std::size_t(x)];
      EXPECT_GT(red ? c.R : c.B, 200) << "at " << x << "," << y;
      EXPECT_LT(red ? c.B : c.R, 50) << "at " << x << "," << y;
    }
}

TEST_F(ImageDecoderTest, LossyFormatsOpenCloseToTheirColours) {
  Samples flat{16, 16, 3, false, {}};
  // One colour all over leaves no edges to blur, so a tolerance of 12 covers rounding and colour
  // conversion but not swapped channels.
  for (int k = 0; k < 16 * 16; ++k) flat.Values.insert(flat.Values.end(), {200, 100, 50});
  // libx265, which would write the HEIC here, leaks in its encoder; that picture is checked in.
  for (const std::string& path : {SaveWithVips("flat.jpg[Q=95]", flat), SaveWithVips("flat.avif", flat),
                                  SaveWithVips("flat.webp[Q=95]", flat), TestDataPath("flat_200_100_50.heic")}) {
    SCOPED_TRACE(path);
    CurrentDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, path)) << doc.ReadFailure;
    ASSERT_EQ(doc.Seg.Width, 16u);
    const Rgb c = Picture(doc.Seg)[8][8];
    EXPECT_NEAR(c.R, 200, 12);
    EXPECT_NEAR(c.G, 100, 12);
    EXPECT_NEAR(c.B, 50, 12);
  }
}

TEST_F(ImageDecoderTest, AMultiPageTiffOpensItsFirstPageAndCountsThePages) {
  const Samples page{2, 1, 3, false, {10, 20, 30, 200, 100, 50}};
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, SaveWithVips("pages.tif", page, {1, 3, false}))) << doc.ReadFailure;
  EXPECT_EQ(doc.FilePages, 3u);
  // The expected text has a single row, so pages joined into one tall picture would fail here.
  EXPECT_EQ(PictureText(Picture(doc.Seg)), PictureText({{Ink, Paper}}));
  EXPECT_TRUE(shell.Messages.empty()) << "the page count is a note, not a message box";
}

TEST_F(ImageDecoderTest, CmykBecomesRgb) {
  // Paper white, full black, pure cyan, pure yellow.
  const Samples cmyk{4, 1, 4, false, {0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0}};
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, SaveWithVips("cmyk.tif", cmyk, {1, 1, true}))) << doc.ReadFailure;
  const std::vector<Rgb> row = Picture(doc.Seg)[0];
  EXPECT_GT(std::min({row[0].R, row[0].G, row[0].B}), 235) << "paper";
  EXPECT_LT(std::max({row[1].R, row[1].G, row[1].B}), 60) << "black";
  EXPECT_LT(row[2].R, 80) << "cyan takes the red out";
  EXPECT_GT(row[2].B, 180) << "cyan";
  EXPECT_GT(std::min(row[3].R, row[3].G), 200) << "yellow";
  EXPECT_LT(row[3].B, 80) << "yellow takes the blue out";
}

// The file name's ending is never consulted: a PNG called .jpg is a PNG.
TEST_F(ImageDecoderTest, TheContentDecidesTheFormatNotTheName) {
  const std::string png = WritePng("named.png", 1, 1, PNG_COLOR_TYPE_GRAY, 8, {{99}});
  const std::string misnamed = TempPath("really_a_png.jpg");
  // Overwriting lets the test run again when the copy from an earlier run is still there.
  std::filesystem::copy_file(png, misnamed, std::filesystem::copy_options::overwrite_existing);
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, misnamed)) << doc.ReadFailure;
  EXPECT_EQ(PictureText(Picture(doc.Seg)), PictureText({{{99, 99, 99}}}));
}

struct RefusalCase {
  const char* Name;
  std::string Path;
  const char* Caption;
  const char* Words;  // in the box's text and in the terminal's line
};

// Binary mode keeps line-end bytes as they are; a translated byte would change the compressed
// data.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<RefusalCase> RefusalCases() {
  // A varied pattern, so the compressed files have a real body to cut or spoil. The largest blue
  // value is 4095 / 17 = 240, so the samples fit in 8 bits.
  Samples photo{64, 64, 3, false, {}};
  for (int k = 0; k < 64 * 64; ++k)
    photo.Values.insert(photo.Values.end(), {std::uint16_t(k % 251), std::uint16_t(k * 7 % 253), std::uint16_t(k / 17)});
  std::vector<std::uint8_t> png = FileBytes(SaveWithVips("whole.png", photo));
  // The signature and header survive, so the file is recognised as a PNG and fails on its missing
  // data, not as an unknown format.
  png.resize(png.size() / 2);
  std::vector<std::uint8_t> jpeg = FileBytes(SaveWithVips("whole.jpg", photo));
  // The second half of the coded data replaced by noise, the end mark kept.
  std::uint32_t noise = 12345;
  for (std::size_t k = jpeg.size() / 2; k + 2 < jpeg.size(); ++k) {
    // The seed is fixed and unsigned arithmetic wraps, so the noise is the same on each run. The
    // byte comes from bits 16 to 23, because the low bits of such a generator repeat after a short
    // period.
    noise = noise * 1103515245u + 12345u;
    jpeg[k] = std::uint8_t(noise >> 16);
  }
  const std::string text = TempPath("notes.txt");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is opened.
  std::ofstream(text) << "width 100000\nheight 100000\nthese are notes, not an image\n";
  return {
      {"truncated PNG", WriteTempFile("truncated.png", png), UnreadableImageCaption, "PNG file is damaged"},
      {"corrupt JPEG", WriteTempFile("corrupt.jpg", jpeg), UnreadableImageCaption, "JPEG file is damaged"},
      {"a 1 KB TIFF claiming 100000 x 100000", WriteClaimingTiff("claims.tif", 100000, 100000, 1024),
       UnreadableImageCaption, "100000 x 100000 pixels is too large to open"},
      {"a text file", text, UnsupportedFormatCaption, "BMP, PNG, JPEG, TIFF, WebP, GIF"},
  };
}

TEST_F(ImageDecoderTest, DamagedAndForeignFilesShowOneMessageAndKeepThePreviousImage) {
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, WritePng("kept.png", 2, 1, PNG_COLOR_TYPE_GRAY, 8, {{1, 2}})));
  // A copy of the good image's block; each refused file must leave the document's block equal to
  // it.
  const std::vector<std::uint8_t> block = doc.BitmapBlock;
  for (const RefusalCase& c : RefusalCases()) {
    SCOPED_TRACE(c.Name);
    shell.Messages.clear();
    EXPECT_FALSE(OpenDocumentFile(doc, c.Path));
    ASSERT_EQ(shell.Messages.size(), 1u);
    EXPECT_EQ(shell.Messages[0].Caption, c.Caption);
    EXPECT_NE(shell.Messages[0].Text.find(c.Words), std::string::npos) << shell.Messages[0].Text;
    EXPECT_NE(doc.ReadFailure.find(c.Words), std::string::npos) << doc.ReadFailure;
    // The message box may use several lines, but ReadFailure must stay on one.
    EXPECT_EQ(doc.ReadFailure.find('\n'), std::string::npos) << "one line for a terminal";
    EXPECT_EQ(doc.BitmapBlock, block);
  }
  shell.Messages.clear();
  // Index 3 is the text file, so its place in the list matters. The whole text is compared here,
  // whereas the loop looked for just a few words.
  EXPECT_FALSE(OpenDocumentFile(doc, RefusalCases()[3].Path));
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Text, UnsupportedFormatText) << "the box keeps its clipboard advice";
}

TEST_F(ImageDecoderTest, TheMemoryCheckRefusesFromTheHeaderAlone) {
  // 2000 x 1500 pixels of a PNG that is only a few kilobytes; the analysis would need ~250 MB.
  Samples flat{2000, 1500, 1, false, std::vector<std::uint16_t>(2000 * 1500, 90)};
  const std::string path = SaveWithVips("flat.png", flat);
  CurrentDoc doc;
  // The 24-bit pixels alone take 9 MB and would fit; it is the estimate for the analysis that
  // exceeds this limit.
  doc.MemoryLimit = 100'000'000;
  EXPECT_FALSE(OpenDocumentFile(doc, path));
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_NE(shell.Messages[0].Text.find("2000 x 1500 pixels is too large to analyse"), std::string::npos)
      << shell.Messages[0].Text;
  // Nothing was opened before, so an empty block shows that the refusal came before any picture
  // was stored.
  EXPECT_TRUE(doc.BitmapBlock.empty());
  // The same file opens under a higher limit, so the limit alone caused the refusal.
  doc.MemoryLimit = 1'000'000'000;
  EXPECT_TRUE(OpenDocumentFile(doc, path));
}

// The box and the usage texts name exactly what this build can read.
TEST_F(ImageDecoderTest, EveryListedFormatHasItsLoaderInThisBuild) {
  // vips_type_find returns 0 for an operation that the linked libvips does not have.
  for (const ImageFormat& format : DecodedFormats())
    EXPECT_NE(vips_type_find("VipsOperation", format.Loader), 0u) << format.Name;
  EXPECT_EQ(ReadableFormatList("and"), "BMP, PNG, JPEG, TIFF, WebP, GIF and HEIF");
  // The comparison takes in the first line with its line break, so the space before the break
  // counts.
  EXPECT_EQ(UnsupportedFormatText.substr(0, UnsupportedFormatText.find('\n') + 1),
            "Tilvax reads BMP, PNG, JPEG, TIFF, WebP, GIF and HEIF files \n");
}

// Orientations 5 to 8 swap the size to 2 x 4, and within each group of four the top-left corner
// lands somewhere different, so no two are confused. For 6, (0, 0) goes to (1, 0) and (3, 1) to
// (0, 3). The value 0, which is no EXIF orientation, leaves the picture as stored.
TEST(OrientPixel, PutsTheFourCornersWhereEachOrientationSays) {
  // Stored 4 x 2; the top-left corner (0, 0) and the bottom-right one (3, 1).
  const struct { int Orientation; OrientedPlace TopLeft, BottomRight; } cases[] = {
      {1, {4, 2, 0, 0}, {4, 2, 3, 1}}, {2, {4, 2, 3, 0}, {4, 2, 0, 1}}, {3, {4, 2, 3, 1}, {4, 2, 0, 0}},
      {4, {4, 2, 0, 1}, {4, 2, 3, 0}}, {5, {2, 4, 0, 0}, {2, 4, 1, 3}}, {6, {2, 4, 1, 0}, {2, 4, 0, 3}},
      {7, {2, 4, 1, 3}, {2, 4, 0, 0}}, {8, {2, 4, 0, 3}, {2, 4, 1, 0}}, {0, {4, 2, 0, 0}, {4, 2, 3, 1}},
  };
  for (const auto& c : cases) {
    const OrientedPlace a = OrientPixel(c.Orientation, 4, 2, 0, 0), b = OrientPixel(c.Orientation, 4, 2, 3, 1);
    // Put into one vector so that a mismatch prints the size and both places together.
    EXPECT_EQ((std::vector<std::uint32_t>{a.Width, a.Height, a.X, a.Y, b.X, b.Y}),
              (std::vector<std::uint32_t>{c.TopLeft.Width, c.TopLeft.Height, c.TopLeft.X, c.TopLeft.Y,
                                          c.BottomRight.X, c.BottomRight.Y}))
        << "orientation " << c.Orientation;
  }
}

}  // namespace
