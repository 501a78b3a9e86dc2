// The label image: read back through libvips, it must be the label map turned top row first,
// as a 16-bit PNG while the segment numbers fit and as a 32-bit TIFF at any count; a PNG of
// more segments is refused and leaves the file as it was.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdio>
#include <random>
#include <string>

#include "document/image_decoder.h"
#include "document/label_image.h"
#include "operations/segment_exports.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

struct LabelSamples {
  int Width = 0, Height = 0;
  VipsBandFormat Format = VIPS_FORMAT_NOTSET;
  int Bands = 0;
  std::vector<std::uint32_t> Values;  // top row first
};

// The file's samples as libvips decodes them; an empty result when it cannot.
LabelSamples ReadLabelImage(const std::string& path) {
  LabelSamples out;
  // libvips has to be started before any other call to it.
  if (!ImageLibraryStarted()) return out;
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (image == nullptr) return out;
  out.Width = vips_image_get_width(image), out.Height = vips_image_get_height(image);
  out.Format = vips_image_get_format(image), out.Bands = vips_image_get_bands(image);
  std::size_t size = 0;
  // Opening reads little more than the header; the pixels are decoded here, so this can fail on a
  // file that opened. The buffer belongs to the caller.
  void* memory = vips_image_write_to_memory(image, &size);
  const std::size_t pixels = std::size_t(out.Width) * std::size_t(out.Height);
  if (memory != nullptr && out.Bands == 1) {
    out.Values.resize(pixels);
    // Both sample sizes are widened to 32 bits, so a PNG and a TIFF can be compared with the same
    // expected labels.
    for (std::size_t p = 0; p < pixels; ++p)
      out.Values[p] = out.Format == VIPS_FORMAT_USHORT ? static_cast<const std::uint16_t*>(memory)[p]
                                                       : static_cast<const std::uint32_t*>(memory)[p];
  }
  // g_free accepts null, so a failed decode needs no branch of its own.
  g_free(memory);
  g_object_unref(image);
  return out;
}

// Labels in the Segmenter's order (row 0 the bottom) turned top row first.
std::vector<std::uint32_t> TopRowFirst(const std::vector<std::uint32_t>& labels, std::uint32_t width, std::uint32_t height) {
  // Row y moves to row height - 1 - y: with 3 x 3 labels, index 0 goes to 6 and the middle row
  // stays. The indices are computed as size_t so that they cannot overflow 32 bits.
  std::vector<std::uint32_t> rows(labels.size());
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) rows[x + std::size_t{width} * (height - 1 - y)] = labels[x + std::size_t{width} * y];
  return rows;
}

// The raw --labels file: 4 little-endian bytes per pixel.
std::vector<std::uint32_t> RawLabels(const std::string& path) {
  // The bytes 01 02 00 00 give 1 + 2 * 256 = 513. The cast to an unsigned byte keeps values from
  // 0x80 up from spreading their sign into the higher bits.
  const std::string raw = ReadWholeFile(path);
  std::vector<std::uint32_t> labels(raw.size() / 4);
  for (std::size_t p = 0; p < labels.size(); ++p)
    for (int b = 0; b < 4; ++b) labels[p] |= std::uint32_t(std::uint8_t(raw[4 * p + std::size_t(b)])) << (8 * b);
  return labels;
}

TEST(LabelImage, BothFormatsReadBackAsTheLabelsTopRowFirst) {
  // Rows from the bottom: the image's top row is "ccb".
  const Segmenter s = Analysed({"aab", "abb", "ccb"});
  ASSERT_EQ(s.SegmentCount, 3u);
  // Here a is 0, b is 1 and c is 2, as met from the bottom row up. The check below tests
  // TopRowFirst itself before the files are compared with its order.
  const std::vector<std::uint32_t> expected = {2, 2, 1, 0, 1, 1, 0, 0, 1};
  ASSERT_EQ(TopRowFirst(s.LabelMap, 3, 3), expected);
  // The upper-case .TIF shows that the case of the ending does not matter.
  const struct {
    const char* Name;
    VipsBandFormat Format;
    const char* Form;
  } cases[] = {{"labels.png", VIPS_FORMAT_USHORT, "16-bit PNG"}, {"labels.TIF", VIPS_FORMAT_UINT, "32-bit TIFF"},
               {"labels.tiff", VIPS_FORMAT_UINT, "32-bit TIFF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = TempPath(c.Name);
    const ExportResult result = ExportLabelImage(s, path);
    ASSERT_TRUE(result.Written) << result.Text;
    EXPECT_EQ(result.Text, "Wrote the labels of 3 segments to " + path + " (" + c.Form + ")");
    const LabelSamples read = ReadLabelImage(path);
    EXPECT_EQ(read.Width, 3);
    EXPECT_EQ(read.Height, 3);
    EXPECT_EQ(read.Bands, 1);
    EXPECT_EQ(read.Format, c.Format);
    EXPECT_EQ(read.Values, expected);
    std::remove(path.c_str());
  }
  EXPECT_FALSE(ExportLabelImage(s, TempPath("labels.bmp")).Written);
  // Only the last ending decides the format, so a .png earlier in the name does not count.
  EXPECT_FALSE(LabelImageKindFor("labels.png.txt"));
}

// The segment count, which a run prints on its first output line after nine other characters. A
// refused label image still leaves this line, because the segments are counted before the file is
// written.
std::string Segments(const CliRun& run) { return run.Out.substr(9, run.Out.find('\n') - 9); }

// The raw file has the bottom row first, hence the turn. The PNG comes from a second run with the
// same options, so this also relies on the segmentation giving the same labels each time. The two
// runs pass --labels-image once with "=" and once as a separate argument.
TEST(LabelImageCommand, APhotographsLabelImageIsItsRawLabelsTurnedOver) {
  const std::string png = TempPath("coffee_labels.png"), tif = TempPath("coffee_labels.tif"), raw = TempPath("coffee.raw");
  const CliRun run =
      RunCli("segment '" + TestDataPath("coffee.bmp") + "' --fraction 0.3 --labels '" + raw + "' --labels-image=" + ShellQuoted(tif));
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::uint32_t> expected = TopRowFirst(RawLabels(raw), 600, 400);
  ASSERT_EQ(expected.size(), 600u * 400u);
  EXPECT_EQ(ReadLabelImage(tif).Values, expected);
  ASSERT_EQ(RunCli("segment '" + TestDataPath("coffee.bmp") + "' --fraction 0.3 --labels-image '" + png + "'").Status, 0);
  const LabelSamples read = ReadLabelImage(png);
  EXPECT_EQ(read.Format, VIPS_FORMAT_USHORT);
  EXPECT_EQ(read.Values, expected);
  for (const std::string& path : {png, tif, raw}) std::remove(path.c_str());
}

TEST(LabelImageCommand, MoreSegmentsThanSixteenBitsNumberNeedATiff) {
  const std::string image = TempPath("noise_labels.bmp"), png = TempPath("noise_labels.png"), tif = TempPath("noise_labels.tif"),
                    raw = TempPath("noise.raw");
  // A fixed seed gives the same noise, and so the same segment count, on every run.
  std::mt19937 random(7);
  ASSERT_TRUE(WriteColourBmp(image, 1920, 1080, [&random](std::uint32_t, std::uint32_t) {
    // Braces evaluate their items from left to right, so each colour channel always gets the same
    // random number.
    return Bgr{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
  }));
  // A file with known content at the target path shows that the refusal comes before the path is
  // opened for writing.
  std::FILE* old = std::fopen(png.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("the previous file", old);
  std::fclose(old);
  const CliRun refused = RunCli("segment '" + image + "' --fraction 0.5 --labels-image '" + png + "'");
  EXPECT_EQ(refused.Status, 2);
  const std::string n = Segments(refused);
  // Numbers start at 0, so 65536 segments end at 65535 and still fit in 16 bits. The refusal needs
  // at least one more.
  ASSERT_GT(std::stoul(n), 65536u);
  EXPECT_EQ(refused.Err, "segment: The " + n + " segments are numbered up to " + std::to_string(std::stoul(n) - 1) +
                             ", more than the 65535 a 16-bit PNG holds: name a .tif file for a 32-bit TIFF\n");
  EXPECT_EQ(ReadWholeFile(png), "the previous file");

  const CliRun written = RunCli("segment '" + image + "' --fraction 0.5 --labels '" + raw + "' --labels-image '" + tif + "'");
  ASSERT_EQ(written.Status, 0) << written.Err;
  const LabelSamples read = ReadLabelImage(tif);
  EXPECT_EQ(read.Format, VIPS_FORMAT_UINT);
  EXPECT_EQ(read.Values, TopRowFirst(RawLabels(raw), 1920, 1080));

  const CliRun bad = RunCli("segment '" + image + "' --labels-image labels.jpg");
  // A wrong argument ends with status 1, while the refused export above ended with 2.
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(bad.Err, "segment: --labels-image needs a file name ending in .png, .tif or .tiff, not \"labels.jpg\"\n");
  for (const std::string& path : {image, png, tif, raw}) std::remove(path.c_str());
}

}  // namespace
