// The image kit the other tests stand on: its files are the program's own, its reader sees
// what Open sees, and its text rows number their classes as documented.
#include <gtest/gtest.h>

#include "document/bmp_writer.h"
#include "operations/document_commands.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

TEST(ImageKit, WrittenFilesAreThoseOfTheProgramsWriterAndReadBackInEitherRowOrder) {
  // Widths 1 .. 5 give every amount of row padding.
  for (std::uint32_t w = 1; w <= 5; ++w) {
    SCOPED_TRACE(::testing::Message() << "width " << w);
    const std::uint32_t h = 3;
    const std::string ours = TempPath("kit_ours.bmp"), program = TempPath("kit_program.bmp");
    ASSERT_TRUE(WriteColourBmp(ours, w, h, CoordinateColour));
    const std::vector<std::uint8_t> rows = BmpRows(w, h, CoordinateColour);
    ASSERT_TRUE(WriteBmp24(program, rows.data(), w, h));
    // Byte equality covers the header fields too, ImageSize included, since both writers get the
    // same pixels.
    EXPECT_EQ(ReadWholeFile(ours), ReadWholeFile(program));

    BmpLayout topDown;
    topDown.Width = std::int32_t(w), topDown.Height = -std::int32_t(h);
    // Stored row y of a top-down file is row h - 1 - y counted from the bottom, so both files hold
    // one picture and the same expectation below serves both.
    topDown.Colour = [h](std::uint32_t x, std::uint32_t y) { return CoordinateColour(x, h - 1 - y); };
    for (const std::string& path : {ours, WriteTempFile("kit_top_down.bmp", MakeBmpFile(topDown))}) {
      const BmpImage back = ReadBmp(path);
      ASSERT_EQ(back.Width, w) << path;
      ASSERT_EQ(back.Height, h) << path;
      for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) EXPECT_EQ(back.At(x, y), CoordinateColour(x, y)) << path << " " << x << "," << y;
    }
  }
  BmpLayout eightBit;
  // Only the header's bit count changes while the rows stay 3 bytes per pixel, so it is this field
  // that makes ReadBmp refuse the file.
  eightBit.BitCount = 8;
  EXPECT_EQ(ReadBmp(WriteTempFile("kit_eight_bit.bmp", MakeBmpFile(eightBit))).Width, 0u) << "only 24 bits are read";
}

TEST(ImageKit, TheReaderSeesThePhotographsAsOpenDoes) {
  for (const char* name : {"astronaut.bmp", "chelsea.bmp", "coffee.bmp"}) {
    const BmpImage bmp = ReadBmp(TestDataPath(name));
    ClosingDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(name))) << name;
    const Segmenter& s = doc.Seg;
    // Sizes are asserted first because both pixel lookups below index without a check. Differences
    // are counted, so a bad picture gives one message instead of one per pixel.
    ASSERT_EQ(bmp.Width, s.Width) << name;
    ASSERT_EQ(bmp.Height, s.Height) << name;
    std::uint32_t differing = 0;
    for (std::uint32_t y = 0; y < s.Height; ++y)
      for (std::uint32_t x = 0; x < s.Width; ++x) differing += bmp.At(x, y) == PixelAt(s, x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0u) << name;
  }
}

TEST(ImageKit, TextRowsNumberTheirClassesByFirstAppearance) {
  EXPECT_EQ(ClassesFromRows({"ba", "ac"}), (std::vector<std::uint32_t>{0, 1, 1, 2}));
  // The a pixels join through column 1 and the b pixels through column 2, so each letter is one
  // 4-connected patch.
  const Segmenter s = Traced({"aab", "cab"});
  EXPECT_EQ(s.SegmentCount, 3u) << "a, b and c, each one patch";
  EXPECT_EQ(PixelAt(s, 2, 1), CoordinateColour(2, 1));
}

}  // namespace
