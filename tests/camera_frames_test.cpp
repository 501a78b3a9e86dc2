// Converting device frames to bottom-up BGR rows, and the frame block's sizes and copy.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "document/bmp_reader.h"
#include "document/frame_block.h"
#include "document/frame_conversion.h"
#include "tests/camera_test_support.h"

#ifdef TILVAX_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace {

// Members follow the stored byte order, blue first, so {0, 0, 255} is pure red and {0, 255, 255}
// is yellow.
struct Bgr {
  int B, G, R;
};

// Reads three bytes starting at got, so the pointer must address a whole pixel. The tolerance
// applies to each colour byte separately and is inclusive.
void ExpectNear(const std::uint8_t* got, Bgr want, int tolerance, const std::string& what) {
  EXPECT_NEAR(got[0], want.B, tolerance) << what << " blue";
  EXPECT_NEAR(got[1], want.G, tolerance) << what << " green";
  EXPECT_NEAR(got[2], want.R, tolerance) << what << " red";
}

TEST(FrameConversion, YuyvGivesTheColoursOfItsPixelPairs) {
  // 4 x 2: top row white | black, bottom row pure red | mid grey, as a camera encodes them
  // (studio range 16-235, BT.601).
  struct Pair {
    // Four bytes describe two neighbouring pixels: each has its own luma, and both share U and V.
    // That is why the expected colours below come in pairs.
    std::uint8_t Y0, U, Y1, V;
  };
  // Chroma 128 is neutral, so luma alone sets the grey: Y 126 gives (126 - 16) * 255 / 219 = 128.
  // For red, V 240 adds about 179 to the 76 that Y 81 gives, while green and blue fall just below
  // 0 and must be clamped.
  const std::array<Pair, 4> pairs = {Pair{235, 128, 235, 128}, Pair{16, 128, 16, 128},
                                     Pair{81, 90, 81, 240}, Pair{126, 128, 126, 128}};
  std::vector<std::uint8_t> frame;
  for (const Pair& p : pairs)
    for (const std::uint8_t byte : {p.Y0, p.U, p.Y1, p.V}) frame.push_back(byte);
  std::vector<std::uint8_t> rows;
  std::string error;
  ASSERT_TRUE(ConvertFrame({4, 2, PixelFormatYuyv, 8}, frame, rows, error)) << error;
  // Four pixels take 12 bytes, already a multiple of four, so this case has no row padding.
  ASSERT_EQ(rows.size(), 2u * BgrRowStride(4));
  const std::array<Bgr, 4> want = {Bgr{255, 255, 255}, Bgr{0, 0, 0}, Bgr{0, 0, 255}, Bgr{128, 128, 128}};
  // y counts from the top, and StoredPixel turns it into the bottom-up row. Pixel (3, 1) looks up
  // want[2 * 1 + 3 / 2] = want[3], the grey pair.
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 4; ++x)
      ExpectNear(StoredPixel(rows, 0, 4, 2, x, y), want[2 * y + x / 2], 1,
                 "pixel " + std::to_string(x) + "," + std::to_string(y));
}

TEST(FrameConversion, RgbAndBgrRowsAreCopiedIntoPaddedBottomUpRows) {
  // Width 3 gives 3 padding bytes per stored row; the device's rows carry 2 of their own.
  const std::uint32_t w = 3, h = 2, pitch = 3 * w + 2;
  for (const std::uint32_t format : {PixelFormatRgb24, PixelFormatBgr24}) {
    // The filler 0x77 stays in the last two bytes of each 11-byte device row. A conversion that
    // ignored the pitch would carry it into the pixels or shift the second row.
    std::vector<std::uint8_t> frame(pitch * h, 0x77);
    // Row 0 holds 0 to 8 and row 1 holds 10 to 18, so no two pixel bytes are equal and a swapped
    // or misplaced one shows up.
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        for (std::uint32_t k = 0; k < 3; ++k) frame[pitch * y + 3 * x + k] = std::uint8_t(10 * y + 3 * x + k);
    std::vector<std::uint8_t> rows;
    std::string error;
    ASSERT_TRUE(ConvertFrame({w, h, format, pitch}, frame, rows, error)) << error;
    ASSERT_EQ(rows.size(), std::size_t(BgrRowStride(w)) * h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* in = &frame[pitch * y + 3 * x];
        // The stored rows are blue first, so RGB input has its outer bytes exchanged and BGR input
        // keeps its order.
        const bool swap = format == PixelFormatRgb24;
        const std::uint8_t* out = StoredPixel(rows, 0, w, h, x, y);
        EXPECT_EQ(out[0], swap ? in[2] : in[0]) << PixelFormatText(format) << " " << x << "," << y;
        EXPECT_EQ(out[1], in[1]);
        EXPECT_EQ(out[2], swap ? in[0] : in[2]);
      }
    // Stored rows are 12 bytes wide, so bytes 9 to 11 are padding and must be zero. y counts rows
    // as stored here, which makes no difference because every row is checked.
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t pad = 9; pad < BgrRowStride(w); ++pad) EXPECT_EQ(rows[BgrRowStride(w) * y + pad], 0);
  }
}

TEST(FrameConversion, RefusesOtherFormatsByNameAndIncompleteFrames) {
  std::vector<std::uint8_t> rows;
  std::string error;
  const std::uint32_t nv12 = FourCharacterCode('N', 'V', '1', '2');
  // A 2 x 2 NV12 image takes 4 luma and 2 chroma bytes, so this frame is complete and only its
  // format can be the reason for the refusal.
  EXPECT_FALSE(ConvertFrame({2, 2, nv12, 2}, std::vector<std::uint8_t>(6), rows, error));
  EXPECT_NE(error.find("NV12"), std::string::npos) << error;
  // The format can also be asked about without a frame. The answer is then the same text that
  // ConvertFrame reports, and nothing for a format it converts.
  EXPECT_EQ(UnconvertibleFormat(nv12), error);
  EXPECT_FALSE(UnconvertibleFormat(PixelFormatYuyv));

  // Cleared so that the message checked next cannot be left over from the NV12 refusal.
  error.clear();
  // Two rows of 8 bytes need 16, so this frame is a single byte short.
  EXPECT_FALSE(ConvertFrame({4, 2, PixelFormatYuyv, 8}, std::vector<std::uint8_t>(15), rows, error));
  EXPECT_EQ(error, "The camera delivered an incomplete frame");
}

#ifdef TILVAX_HAVE_TURBOJPEG
TEST(FrameConversion, MjpegFramesAreDecodedToTheirColours) {
  // 16 x 8, left half blue, right half yellow, top-down; written at the best quality without
  // chroma subsampling, so the colours come back within a few levels.
  const int w = 16, h = 8;
  // Rows are packed without padding, which matches the pitch of 0 passed to tjCompress2.
  std::vector<std::uint8_t> rgb(3 * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[std::size_t(3 * (w * y + x))];
      if (x < w / 2) p[0] = 0, p[1] = 0, p[2] = 255;
      else p[0] = 255, p[1] = 255, p[2] = 0;
    }
  tjhandle encoder = tjInitCompress();
  // A null buffer makes TurboJPEG allocate the output itself, so it has to be released with
  // tjFree, and only after the bytes are copied into frame.
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  ASSERT_EQ(tjCompress2(encoder, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_444, 100, 0), 0);
  const std::vector<std::uint8_t> frame(jpeg, jpeg + jpegSize);
  tjFree(jpeg);
  tjDestroy(encoder);

  std::vector<std::uint8_t> rows;
  std::string error;
  ASSERT_TRUE(ConvertFrame({w, h, PixelFormatMjpeg, 0}, frame, rows, error)) << error;
  ASSERT_EQ(rows.size(), std::size_t(BgrRowStride(w)) * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    // Each half is exactly one 8 x 8 JPEG block of a single colour, so no edge runs through a
    // block. Columns 1 and 14 also stay clear of the border between the halves.
    ExpectNear(StoredPixel(rows, 0, w, h, 1, y), {255, 0, 0}, 4, "blue side row " + std::to_string(y));
    ExpectNear(StoredPixel(rows, 0, w, h, 14, y), {0, 255, 255}, 4, "yellow side row " + std::to_string(y));
  }

  // The size inside the JPEG has to match the size the format announces, so 18 x 8 is refused for
  // a 16 x 8 picture.
  EXPECT_FALSE(ConvertFrame({w + 2, h, PixelFormatMjpeg, 0}, frame, rows, error)) << "another size";
  // Twenty bytes end before any picture data, so the decoder has nothing to work from.
  EXPECT_FALSE(ConvertFrame({w, h, PixelFormatMjpeg, 0}, std::vector<std::uint8_t>(frame.begin(), frame.begin() + 20),
                            rows, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}
#else
TEST(FrameConversion, MjpegIsRefusedWithAReasonWithoutTheDecoder) {
  std::vector<std::uint8_t> rows;
  std::string error;
  EXPECT_FALSE(ConvertFrame({2, 2, PixelFormatMjpeg, 0}, std::vector<std::uint8_t>(100), rows, error));
  EXPECT_NE(error.find("libjpeg-turbo"), std::string::npos) << error;
}
#endif

// Starts from the header the program makes itself and overwrites single fields by byte offset, so
// that each case can vary one of them. A negative height keeps its 32-bit pattern through the
// cast: -3 becomes 0xFFFFFFFD.
VideoFormatHeader HeaderWith(std::uint32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t image,
                             std::uint32_t headerSize = 40, std::uint32_t colours = 0) {
  VideoFormatHeader h = MakeVideoFormat(width, std::uint32_t(height));
  // Writes the low byte first whatever the host's byte order: 999 is stored as E7 03 00 00.
  auto put = [&h](std::size_t at, std::uint32_t v) {
    for (std::size_t k = 0; k < 4; ++k) h[at + k] = std::uint8_t(v >> (8 * k));
  };
  put(0, headerSize);
  h[14] = std::uint8_t(bits), h[15] = std::uint8_t(bits >> 8);
  put(20, image);
  put(32, colours);
  return h;
}

TEST(FrameBlock, SizeIsHeaderTableAndImageWithRowsPaddedWhenTheImageSizeIsZero) {
  struct Case {
    VideoFormatHeader Header;
    std::uint64_t Size;
    const char* What;
  };
  const Case cases[] = {
      {HeaderWith(5, 3, 24, 0), 40 + 3 * 16, "odd width: 15 bytes of pixels padded to 16 per row"},
      {HeaderWith(5, -3, 24, 0), 40 + 3 * 16, "top-down height"},
      {HeaderWith(4, 2, 24, 0, 0), 40 + 2 * 12, "header size 0 counts as 40"},
      {HeaderWith(3, 1, 8, 0, 40, 256), 40 + 1024 + 4, "colour table, 8-bit rows"},
      {HeaderWith(5, 3, 24, 999), 40 + 999, "the image size field is trusted when set"},
      {HeaderWith(0, 3, 24, 0), 0, "no image"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameBlockSize(c.Header), c.Size) << c.What;
  // The converted frames' own header agrees with what the loader expects of the rows.
  const VideoFormatHeader own = MakeVideoFormat(5, 3);
  // For 5 x 3 the block is 40 + 3 * 16 = 88 bytes. Only the header is filled in, because the
  // loader's checks here concern sizes and not pixel values.
  std::vector<std::uint8_t> block(FrameBlockSize(own), 0);
  std::memcpy(block.data(), own.data(), own.size());
  BitmapLayout layout;
  EXPECT_FALSE(CheckInfoHeader(block));
  EXPECT_FALSE(LocatePixelRows(block, layout)) << "the loader takes a block of exactly this size";
}

TEST(FrameBlock, CopyCutsALongFrameFillsOnlyAShortOneAndRefusesAHeaderLargerThanTheBlock) {
  const VideoFormatHeader header = MakeVideoFormat(2, 2);  // 40-byte header, 16 bytes of rows
  struct Case {
    std::size_t BlockSize, FrameSize, Copied;
    const char* What;
  };
  const Case cases[] = {
      {56, 16, 16, "exact"},
      {56, 30, 16, "a longer frame is cut to the room"},
      {56, 7, 7, "a shorter frame fills only its length"},
      {40, 16, 0, "no room after the header"},
  };
  for (const Case& c : cases) {
    // 0xEE marks untouched block bytes. The frame counts up from 1 to at most 30, so a copied byte
    // cannot be mistaken for the marker.
    std::vector<std::uint8_t> block(c.BlockSize, 0xEE), frame(c.FrameSize);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint8_t(i + 1);
    // The count covers frame bytes only, without the header: a 56-byte block leaves 56 - 40 = 16
    // bytes of room, and a 40-byte block leaves none but still receives its header.
    ASSERT_EQ(CopyFrameIntoBlock(block, header, frame), c.Copied) << c.What;
    EXPECT_TRUE(std::equal(header.begin(), header.end(), block.begin())) << c.What;
    for (std::size_t i = 40; i < block.size(); ++i)
      EXPECT_EQ(block[i], i - 40 < c.Copied ? frame[i - 40] : 0xEE) << c.What << " byte " << i;
  }
  // A header that claims more than the block holds: nothing is written.
  for (const VideoFormatHeader& big : {HeaderWith(2, 2, 24, 0, 4000), HeaderWith(2, 2, 24, 0, 40, 10)}) {
    // The first header claims 4000 bytes for itself. The second claims 40 plus 10 colours of 4
    // bytes, 80 in all, which also exceeds 56.
    std::vector<std::uint8_t> block(56, 0xEE);
    EXPECT_FALSE(CopyFrameIntoBlock(block, big, std::vector<std::uint8_t>(16, 1)));
    EXPECT_EQ(block, std::vector<std::uint8_t>(56, 0xEE));
  }
  std::vector<std::uint8_t> tiny(30, 0xEE);
  EXPECT_FALSE(CopyFrameIntoBlock(tiny, header, std::vector<std::uint8_t>(16, 1))) << "shorter than a header";
}

}  // namespace
