// The one image encoder: the file name picks the format; PNG and TIFF give back, through the
// program's own decoder, exactly the rows they were given and JPEG nearly; one channel of 16
// or 32 bits keeps every bit; a failed encoding or write keeps the old file.
#include "document/image_encoder.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "document/decoded_block.h"
#include "document/image_decoder.h"
#include "tests/image_kit.h"
#include "tests/file_size_limit.h"
#include "tests/test_support.h"

namespace {

// A picture decoded by the program as File > Open decodes it: its size and its rows, padded
// and bottom row first as the encoder was given them.
struct DecodedRows {
  std::uint32_t Width = 0, Height = 0;
  std::vector<std::uint8_t> Rows;
};

std::uint32_t Field32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

DecodedRows Decode(const std::string& path) {
  DecodedImage decoded = DecodeImageFile(path, 0);
  if (!decoded.Block) {
    ADD_FAILURE() << path << ": " << (decoded.Refusal ? decoded.Refusal->Text : "no block");
    return {};
  }
  const std::vector<std::uint8_t>& block = *decoded.Block;
  return {Field32(block, 4), Field32(block, 8), {block.begin() + BitmapInfoHeaderSize, block.end()}};
}

// One channel as libvips reads it back: the samples top row first, if the file holds one
// band of the expected sample format.
template <typename Sample>
std::vector<Sample> ReadChannel(const std::string& path, VipsBandFormat format) {
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (image == nullptr) {
    ADD_FAILURE() << path << ": " << vips_error_buffer();
    vips_error_clear();
    return {};
  }
  std::vector<Sample> samples;
  EXPECT_EQ(vips_image_get_bands(image), 1) << path;
  EXPECT_EQ(vips_image_get_format(image), format) << path;
  if (vips_image_get_bands(image) == 1 && vips_image_get_format(image) == format) {
    std::size_t bytes = 0;
    void* memory = vips_image_write_to_memory(image, &bytes);
    if (memory != nullptr) samples.assign(static_cast<Sample*>(memory), static_cast<Sample*>(memory) + bytes / sizeof(Sample));
    g_free(memory);
  }
  g_object_unref(image);
  return samples;
}

TEST(ImageEncoder, TheFileNamePicksTheFormatInAnyCase) {
  const struct {
    const char* Path;
    ImageFileFormat Format;
  } cases[] = {
      {"out.png", ImageFileFormat::Png},     {"OUT.PNG", ImageFileFormat::Png},     {"a/b.Png", ImageFileFormat::Png},
      {"scan.tif", ImageFileFormat::Tiff},   {"scan.TIFF", ImageFileFormat::Tiff},  {"photo.jpg", ImageFileFormat::Jpeg},
      {"photo.JPeG", ImageFileFormat::Jpeg}, {"out.bmp", ImageFileFormat::Bmp},     {"out", ImageFileFormat::Bmp},
      {"png", ImageFileFormat::Bmp},         {"out.png.bak", ImageFileFormat::Bmp}, {"dir.png/out", ImageFileFormat::Bmp},
      {"out.jpe", ImageFileFormat::Bmp},     {"out.webp", ImageFileFormat::Bmp},    {".tiff", ImageFileFormat::Tiff},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageFileFormatOf(c.Path), c.Format) << c.Path;
  EXPECT_STREQ(ImageFileFormatName(ImageFileFormat::Tiff), "TIFF");
  EXPECT_STREQ(ImageFileFormatName(ImageFileFormat::Bmp), "BMP");
}

// Every row length modulo 4, so every amount of padding, and a single pixel.
TEST(ImageEncoder, PngAndTiffGiveBackEveryByteOfTheRows) {
  ASSERT_TRUE(ImageLibraryStarted());
  for (const auto& [width, height] : {std::pair{1u, 1u}, {5u, 3u}, {6u, 2u}, {7u, 4u}, {8u, 5u}, {37u, 29u}})
    for (const char* ending : {".png", ".tif"}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ending);
      const std::vector<std::uint8_t> rows = BmpRows(width, height, CoordinateColour);
      const std::string path = TempPath("encoded" + std::string(ending));
      ASSERT_TRUE(WriteColourImage(path, rows.data(), width, height));
      const DecodedRows back = Decode(path);
      EXPECT_EQ(back.Width, width);
      EXPECT_EQ(back.Height, height);
      EXPECT_TRUE(back.Rows == rows) << "the rows differ";
      // Colour kept as colour, eight bits a sample: the file is no grey or 16-bit one.
      VipsImage* header = vips_image_new_from_file(path.c_str(), nullptr);
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(vips_image_get_bands(header), 3);
      EXPECT_EQ(vips_image_get_format(header), VIPS_FORMAT_UCHAR);
      g_object_unref(header);
    }
}

TEST(ImageEncoder, AJpegComesBackCloseToTheRows) {
  // The photograph's own rows, as its BMP file stores them.
  const std::string photo = ReadWholeFile(TestDataPath("chelsea.bmp"));
  const std::vector<std::uint8_t> rows(photo.begin() + 54, photo.end());
  const std::string path = TempPath("encoded.JPG");
  ASSERT_TRUE(WriteColourImage(path, rows.data(), 451, 300));
  const DecodedRows back = Decode(path);
  ASSERT_EQ(back.Width, 451u);
  ASSERT_EQ(back.Height, 300u);
  ASSERT_EQ(back.Rows.size(), rows.size());
  double total = 0;
  int largest = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int d = std::abs(int(back.Rows[k]) - int(rows[k]));
    total += d;
    largest = std::max(largest, d);
  }
  // Quality 90 without chroma subsampling: under two levels on average on this photograph's
  // fur (1.75 measured), at most 19 anywhere.
  EXPECT_LT(total / double(rows.size()), 2.5);
  EXPECT_LT(largest, 40);
  EXPECT_GT(largest, 0) << "a JPEG is lossy; equal rows mean something else was written";
}

TEST(ImageEncoder, OneChannelKeepsEveryBitTopRowFirst) {
  ASSERT_TRUE(ImageLibraryStarted());
  constexpr std::uint32_t w = 7, h = 3;
  // Every sample different and using the high bits; the first row is the top one.
  std::vector<std::uint16_t> sixteen(w * h);
  std::vector<std::uint32_t> thirtyTwo(w * h);
  for (std::uint32_t k = 0; k < w * h; ++k) {
    sixteen[k] = std::uint16_t(65535 - 3001 * k);
    thirtyTwo[k] = 0xFFFFFFFFu - 0x0F0F0F0Fu * (k % 16) - k;
  }
  for (const char* name : {"labels16.png", "labels16.tif"}) {
    SCOPED_TRACE(name);
    const std::string path = TempPath(name);
    ASSERT_TRUE(WriteSingleChannelImage(path, sixteen.data(), w, h));
    EXPECT_EQ(ReadChannel<std::uint16_t>(path, VIPS_FORMAT_USHORT), sixteen);
  }
  const std::string path = TempPath("labels32.TIFF");
  ASSERT_TRUE(WriteSingleChannelImage(path, thirtyTwo.data(), w, h));
  EXPECT_EQ(ReadChannel<std::uint32_t>(path, VIPS_FORMAT_UINT), thirtyTwo);
}

TEST(ImageEncoder, AFormatThatCannotHoldTheSamplesWritesNothing) {
  const std::vector<std::uint16_t> sixteen(12, 300);
  const std::vector<std::uint32_t> thirtyTwo(12, 70000);
  const struct {
    const char* Name;
    int Bits;
  } cases[] = {{"one.bmp", 16}, {"one.jpg", 16}, {"one.bmp", 32}, {"one.jpg", 32}, {"one.png", 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(c.Bits) + " bits");
    const std::string path = TempPath(c.Name);
    EXPECT_FALSE(HoldsSingleChannel(ImageFileFormatOf(path), c.Bits));
    EXPECT_FALSE(c.Bits == 16 ? WriteSingleChannelImage(path, sixteen.data(), 4, 3)
                              : WriteSingleChannelImage(path, thirtyTwo.data(), 4, 3));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  const std::vector<std::uint8_t> rows = BmpRows(4, 3, CoordinateColour);
  EXPECT_FALSE(EncodeColourRows(ImageFileFormat::Bmp, rows.data(), 4, 3)) << "BMPs are streamed by bmp_writer.h";
}

TEST(ImageEncoder, AFailedEncodingOrWriteKeepsTheOldFile) {
  // Noise, so that no encoding squeezes the picture under the size limit below.
  std::mt19937 random(5);
  const std::vector<std::uint8_t> noise = BmpRows(200, 200, [&random](std::uint32_t, std::uint32_t) {
    return Bgr{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
  });
  // JPEG cannot be wider than 65535 pixels, so this one fails in the encoder.
  const std::vector<std::uint8_t> wide = BmpRows(70000, 1, CoordinateColour);
  const struct {
    const char* What;
    const char* Name;  // in a folder of its own, which holds only the old file
    const std::vector<std::uint8_t>& Rows;
    std::uint32_t Width, Height;
    rlim_t SizeLimit;  // 0: none
  } cases[] = {
      {"too wide for JPEG", "kept.jpg", wide, 70000, 1, 0},
      {"PNG on a full disk", "kept.png", noise, 200, 200, 4096},
      {"TIFF on a full disk", "kept.tif", noise, 200, 200, 4096},
      {"in a folder that is a file", "kept.png/out.png", noise, 200, 200, 0},
  };
  const std::filesystem::path folder = TempPath("encoder_kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::filesystem::path path = folder / c.Name;
    // The old file is the target itself, or the file standing where its folder should be.
    const std::filesystem::path old = path.parent_path() == folder ? path : path.parent_path();
    std::ofstream(old, std::ios::binary) << "old content";
    {
      std::optional<FileSizeLimit> limit;
      if (c.SizeLimit != 0) limit.emplace(c.SizeLimit);
      EXPECT_FALSE(WriteColourImage(path.string(), c.Rows.data(), c.Width, c.Height));
    }
    EXPECT_EQ(ReadWholeFile(old.string()), "old content");
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{old}) << "no temporary file is left";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
