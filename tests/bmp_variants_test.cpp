// The BMP files that are not 24-bit: each built byte by byte, opened as File > Open opens
// it, and compared with the picture worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/bmp_variants.h"
#include "document/tilvax_doc.h"
#include "operations/document_commands.h"
#include "tests/image_files.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

constexpr Rgb White{255, 255, 255}, Black{0, 0, 0};

// A BMP file: file header, info header of HeaderSize bytes (12: OS/2), masks when asked for,
// the colour table as given, then the pixel bytes exactly as given.
struct VariantFile {
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 1, Height = 1;
  std::uint16_t Bits = 8;
  std::uint32_t Compression = 0;
  std::uint32_t ColoursUsed = 0;
  std::vector<std::uint32_t> Masks;         // in the header from 52 bytes on, else after it
  std::vector<Rgb> Table;                   // written as blue, green, red (and 0 but for OS/2)
  std::vector<std::uint8_t> Pixels;         // rows or run-length codes
  std::int64_t StoredOffset = -1;           // -1: where the pixels really start

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> f(14 + std::max<std::uint32_t>(HeaderSize, 12), 0);
    f[0] = 'B', f[1] = 'M';
    Put32(f, 14, HeaderSize);
    if (HeaderSize == 12) {
      Put16(f, 18, std::uint16_t(Width)), Put16(f, 20, std::uint16_t(Height)), Put16(f, 22, 1), Put16(f, 24, Bits);
    } else {
      Put32(f, 18, std::uint32_t(Width)), Put32(f, 22, std::uint32_t(Height)), Put16(f, 26, 1), Put16(f, 28, Bits);
      Put32(f, 30, Compression), Put32(f, 46, ColoursUsed);
    }
    for (std::size_t k = 0; k < Masks.size(); ++k) {
      if (HeaderSize >= 52) Put32(f, 14 + 40 + 4 * k, Masks[k]);
      else f.resize(f.size() + 4), Put32(f, f.size() - 4, Masks[k]);
    }
    for (const Rgb& c : Table) {
      f.insert(f.end(), {c.B, c.G, c.R});
      if (HeaderSize != 12) f.push_back(0);
    }
    Put32(f, 10, std::uint32_t(StoredOffset >= 0 ? std::uint64_t(StoredOffset) : f.size()));
    f.insert(f.end(), Pixels.begin(), Pixels.end());
    Put32(f, 2, std::uint32_t(f.size()));
    return f;
  }
};

constexpr Rgb Ink{10, 20, 30}, Paper{200, 100, 50}, Leaf{0, 160, 70}, Sky{90, 180, 250};

std::vector<std::uint8_t> Le16(std::initializer_list<std::uint16_t> values) {
  std::vector<std::uint8_t> b;
  for (std::uint16_t v : values) b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  return b;
}

std::vector<std::uint8_t> Le32(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> b;
  for (std::uint32_t v : values)
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  return b;
}

struct ReadCase {
  const char* Name;
  VariantFile File;
  std::vector<std::vector<Rgb>> Expected;  // top row first
};

std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases;
  {
    VariantFile f;
    f.Bits = 1, f.Width = 3, f.Height = 2, f.Table = {Ink, Paper};
    // Stored bottom row first: 1 0 1, then 0 1 1; each row padded to 4 bytes.
    f.Pixels = {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0};
    cases.push_back({"1 bit", f, {{Ink, Paper, Paper}, {Paper, Ink, Paper}}});
  }
  {
    VariantFile f;
    f.Bits = 2, f.Width = 4, f.Height = 1, f.Table = {Ink, Paper, Leaf, Sky};
    f.Pixels = {0b00011011, 0, 0, 0};
    cases.push_back({"2 bits", f, {{Ink, Paper, Leaf, Sky}}});
  }
  {
    VariantFile f;
    f.Bits = 4, f.Width = 3, f.Height = 1, f.ColoursUsed = 3, f.Table = {Ink, Paper, Leaf};
    f.Pixels = {0x21, 0x00, 0, 0};
    cases.push_back({"4 bits with a table of 3", f, {{Leaf, Paper, Ink}}});
  }
  {
    VariantFile f;
    f.Bits = 8, f.Width = 2, f.Height = -2, f.ColoursUsed = 2, f.Table = {Ink, Paper};
    f.Pixels = {1, 0, 0, 0, 0, 7, 0, 0};  // top row first; index 7 lies beyond the table
    cases.push_back({"8 bits top-down, an index past the table", f, {{Paper, Ink}, {Ink, Black}}});
  }
  {
    VariantFile f;
    f.Bits = 8, f.Width = 2, f.Height = 1, f.Table = {Ink, Paper};
    // Colours used 0 claims 256 entries; the stored offset says only two were written.
    f.Pixels = {1, 0, 0, 0};
    cases.push_back({"8 bits with a shortened table", f, {{Paper, Ink}}});
  }
  {
    VariantFile f;
    f.Bits = 8, f.Compression = 1, f.Width = 4, f.Height = 3, f.ColoursUsed = 3, f.Table = {Ink, Paper, Leaf};
    f.Pixels = {3, 1, 1, 2, 0, 0,           // bottom row: three of 1, one of 2, end of row
                0, 3, 2, 0, 1, 0, 1, 0, 0, 0,  // literal 2 0 1 (padded), one of 0, end of row
                0, 2, 1, 0, 2, 1, 0, 1};    // move right by 1, two of 1, end of picture
    cases.push_back({"8-bit run lengths", f, {{White, Paper, Paper, White}, {Leaf, Ink, Paper, Ink},
                                             {Paper, Paper, Paper, Leaf}}});
  }
  {
    VariantFile f;
    f.Bits = 4, f.Compression = 2, f.Width = 5, f.Height = 2, f.ColoursUsed = 3, f.Table = {Ink, Paper, Leaf};
    f.Pixels = {5, 0x12, 0, 0,        // bottom row: 1 2 1 2 1
                0, 3, 0x20, 0x10, 0, 1};  // literal 2 0 1 (two bytes, already even), end of picture
    cases.push_back({"4-bit run lengths, a row cut short", f, {{Leaf, Ink, Paper, White, White},
                                                             {Paper, Leaf, Paper, Leaf, Paper}}});
  }
  {
    VariantFile f;
    f.Bits = 8, f.Compression = 1, f.Width = 3, f.Height = 1, f.ColoursUsed = 1, f.Table = {Leaf};
    f.Pixels = {9, 0};  // a run past the right edge, and no end mark
    cases.push_back({"8-bit run past the edge without an end mark", f, {{Leaf, Leaf, Leaf}}});
  }
  {
    VariantFile f;
    f.Bits = 16, f.Width = 3, f.Height = 1;
    // 5-5-5: red 31; green 16 and blue 16 (16 of 31 is 132); white.
    f.Pixels = Le16({0x7C00, 0x0210, 0x7FFF});
    f.Pixels.insert(f.Pixels.end(), {0, 0});
    cases.push_back({"16 bits plain", f, {{{255, 0, 0}, {0, 132, 132}, White}}});
  }
  {
    VariantFile f;
    f.Bits = 16, f.Compression = 3, f.Width = 2, f.Height = 1, f.Masks = {0xF800, 0x07E0, 0x001F};
    // 5-6-5: red 31 and blue 1 (1 of 31 is 8); green 1 (1 of 63 is 4).
    f.Pixels = Le16({0xF801, 0x0020});
    cases.push_back({"16 bits 5-6-5", f, {{{255, 0, 8}, {0, 4, 0}}}});
  }
  {
    VariantFile f;
    f.Bits = 32, f.Width = 2, f.Height = 1;
    f.Pixels = {30, 20, 10, 0x99, 250, 180, 90, 0x00};  // the fourth byte is unused
    cases.push_back({"32 bits plain", f, {{Ink, Sky}}});
  }
  {
    VariantFile f;
    f.HeaderSize = 124, f.Bits = 32, f.Compression = 3, f.Width = 3, f.Height = 1;
    f.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Red 200, green 100, blue 0 at alpha 128 over white: (c*128 + 255*127 + 127) / 255.
    f.Pixels = Le32({0x80C86400, 0x00123456, 0xFF0A141E});
    cases.push_back({"32 bits with alpha", f, {{{227, 177, 127}, White, Ink}}});
  }
  {
    VariantFile f;
    f.HeaderSize = 108, f.Bits = 32, f.Compression = 3, f.Width = 2, f.Height = 1;
    f.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    f.Pixels = Le32({0x000A141E, 0x005AB4FA});  // an alpha channel left at 0 everywhere
    cases.push_back({"32 bits whose alpha is never set", f, {{Ink, Sky}}});
  }
  {
    VariantFile f;
    f.HeaderSize = 12, f.Bits = 8, f.Width = 2, f.Height = 1, f.Table = {Ink, Paper};
    f.Pixels = {1, 0, 0, 0};
    f.StoredOffset = 14 + 12 + 2 * 3;  // the table of 256 three-byte entries is shortened
    cases.push_back({"OS/2 8 bits", f, {{Paper, Ink}}});
  }
  {
    VariantFile f;
    f.HeaderSize = 12, f.Bits = 24, f.Width = 1, f.Height = 2;
    f.Pixels = {30, 20, 10, 0, 250, 180, 90, 0};
    cases.push_back({"OS/2 24 bits", f, {{Sky}, {Ink}}});
  }
  return cases;
}

class BmpVariantsTest : public testing::Test {
 protected:
  RecordingShell shell;
};

TEST_F(BmpVariantsTest, EachVariantOpensAsThePictureWorkedOutByHand) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.Name);
    shell.Messages.clear();
    CurrentDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("variant.bmp", c.File.Bytes())))
        << (shell.Messages.empty() ? doc.ReadFailure : shell.Messages[0].Text);
    EXPECT_TRUE(shell.Messages.empty());
    EXPECT_EQ(PictureText(Picture(doc.Seg)), PictureText(c.Expected));
    // The block is the 24-bit kind every later step reads.
    const std::optional<BitmapInfo> info = ReadBitmapInfo(doc.BitmapBlock);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->BitCount, 24);
    EXPECT_EQ(info->Height, std::int32_t(c.Expected.size()));
    EXPECT_EQ(doc.Seg.DisplayBuffer, doc.BitmapBlock.data() + 40);
  }
}

struct RefusedCase {
  const char* Name;
  VariantFile File;
  const char* Words;  // in the message
};

std::vector<RefusedCase> RefusedCases() {
  std::vector<RefusedCase> cases;
  VariantFile rle;
  rle.Bits = 8, rle.Compression = 1, rle.Width = 2, rle.Height = 2, rle.ColoursUsed = 1, rle.Table = {Leaf};
  rle.Pixels = {2, 0, 0, 0};  // the second row never comes
  cases.push_back({"run lengths that stop early", rle, "end before the picture"});
  VariantFile literal = rle;
  literal.Pixels = {0, 5, 0, 0};  // five literal indices announced, two present
  cases.push_back({"a literal run past the end", literal, "end before the picture"});
  VariantFile topDown = rle;
  topDown.Height = -2;
  cases.push_back({"top-down run lengths", topDown, "top row"});
  VariantFile mismatch = rle;
  mismatch.Compression = 2;
  cases.push_back({"4-bit run lengths in an 8-bit file", mismatch, "compression type 2 with 8 bits"});
  VariantFile masks;
  masks.Bits = 16, masks.Compression = 3, masks.Width = 1, masks.Masks = {0xF0F0, 0x0F00, 0x000F};
  masks.Pixels = {0, 0, 0, 0};
  cases.push_back({"a mask with a hole", masks, "not runs of bits"});
  VariantFile shortRows;
  shortRows.Bits = 4, shortRows.Width = 9, shortRows.Height = 2, shortRows.ColoursUsed = 1, shortRows.Table = {Ink};
  shortRows.Pixels = {0, 0, 0, 0, 0, 0, 0};  // two rows of 8 bytes are needed
  cases.push_back({"rows past the end", shortRows, "need 74 bytes, but only 65"});
  VariantFile noTable;
  noTable.Bits = 8, noTable.Width = 1, noTable.Pixels = {0, 0, 0, 0};
  cases.push_back({"a palette picture without a table", noTable, "table is empty"});
  VariantFile huge;
  huge.Bits = 8, huge.Compression = 1, huge.Width = 40000, huge.Height = 40000, huge.ColoursUsed = 1,
  huge.Table = {Ink}, huge.Pixels = {0, 1};
  cases.push_back({"a small file claiming 40000 x 40000", huge, "too large"});
  return cases;
}

TEST_F(BmpVariantsTest, DamagedVariantsShowOneMessageAndKeepThePreviousImage) {
  CurrentDoc doc;
  VariantFile good;
  good.Table = {Ink};
  good.Pixels = {0, 0, 0, 0};
  ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("good.bmp", good.Bytes())));
  const std::vector<std::uint8_t> block = doc.BitmapBlock;
  for (const RefusedCase& c : RefusedCases()) {
    SCOPED_TRACE(c.Name);
    shell.Messages.clear();
    EXPECT_FALSE(OpenDocumentFile(doc, WriteTempFile("damaged.bmp", c.File.Bytes())));
    ASSERT_EQ(shell.Messages.size(), 1u);
    EXPECT_EQ(shell.Messages[0].Caption, UnreadableBitmapCaption);
    EXPECT_NE(shell.Messages[0].Text.find(c.Words), std::string::npos) << shell.Messages[0].Text;
    EXPECT_NE(doc.ReadFailure.find(c.Words), std::string::npos) << doc.ReadFailure;
    EXPECT_EQ(doc.BitmapBlock, block);
  }
}

TEST_F(BmpVariantsTest, TheMemoryCheckComesBeforeAnyPixelIsDecoded) {
  VariantFile f;
  f.Bits = 8, f.Compression = 1, f.Width = 3000, f.Height = 2000, f.ColoursUsed = 1, f.Table = {Ink};
  f.Pixels = {0, 1};
  const std::vector<std::uint8_t> bytes = f.Bytes();
  BmpVariant variant;
  // 6 megapixels need well over 100 MB for their analysis, and well under 4 GB.
  const auto refusal = ParseBmpVariant(bytes, bytes.size(), 100'000'000, variant);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->Text.find("too large to analyse"), std::string::npos) << refusal->Text;
  EXPECT_FALSE(ParseBmpVariant(bytes, bytes.size(), 4'000'000'000, variant));
  EXPECT_EQ(variant.Width, 3000u);
}

TEST(BmpVariantRouting, OnlyFilesTheTwentyFourBitReaderRefusesComeHere) {
  const struct { std::uint32_t HeaderSize; std::uint16_t Bits; bool Variant; } cases[] = {
      {40, 24, false}, {124, 24, false}, {0, 24, false}, {40, 1, true}, {40, 2, true}, {40, 4, true},
      {40, 8, true},   {40, 16, true},   {108, 32, true}, {12, 24, true}, {40, 64, false}, {40, 0, false},
      {16, 8, false},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> head(40, 0);
    Put32(head, 0, c.HeaderSize);
    Put16(head, 14, c.Bits);
    EXPECT_EQ(IsBmpVariant(head), c.Variant) << "header " << c.HeaderSize << ", " << c.Bits << " bits";
  }
}

}  // namespace
