// How a BMP file is read from disk: rows where the file header says they start, when that is
// plausible, and headers checked before any row is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "document/memory_check.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class BmpFileReading : public testing::Test {
 protected:
  RecordingShell shell;
};

// The first packed pixel of each stored row, as its pattern says.
void ExpectRowsFromTheirPattern(const Segmenter& s, const std::string& what) {
  for (std::size_t y = 0; y < s.Height; ++y)
    for (std::size_t k = 0; k < 3; ++k)
      ASSERT_EQ(s.PackedImage[3 * (s.Width * y) + k], PatternByte(y, 0, k)) << what << " row " << y;
}

TEST_F(BmpFileReading, RowsStartWhereAPlausibleStoredOffsetSays) {
  struct Case {
    const char* Name;
    std::size_t Gap;
    std::int64_t StoredOffset;  // in the file, counting the 14-byte file header
    std::uint32_t ColoursUsed;
  };
  const Case cases[] = {
      {"gap of 10 bytes after the header", 10, 14 + 40 + 10, 0},
      {"gap after a colour table", 6, 14 + 40 + 8 + 6, 2},
      {"offset at the table's end", 0, 14 + 40 + 8, 2},
      // An implausible offset leaves the rows right after the header and table.
      {"offset inside the colour table", 0, 14 + 40 + 4, 2},
      {"offset into the file header", 0, 3, 0},
      {"offset leaving no room for the rows", 0, 14 + 40 + 1, 0},
      {"offset past the end of the file", 0, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    BmpLayout bmp;
    bmp.Width = 3, bmp.Height = 4, bmp.Gap = c.Gap, bmp.StoredOffset = c.StoredOffset, bmp.ColoursUsed = c.ColoursUsed;
    ClosingDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("gap.bmp", MakeBmpFile(bmp)))) << c.Name;
    ExpectRowsFromTheirPattern(doc.Seg, c.Name);
    // The block holds the header and table and then the rows: the gap stays on disk.
    EXPECT_EQ(doc.BitmapBlock.size(), 40 + 4 * std::size_t(c.ColoursUsed) + 4 * 12u) << c.Name;
  }
  EXPECT_TRUE(shell.Messages.empty());
}

TEST_F(BmpFileReading, AHugeSparseFileIsReadOnlyAsFarAsItsRows) {
  BmpLayout bmp;
  bmp.Width = 2, bmp.Height = 2;
  const std::string path = WriteTempFile("sparse.bmp", MakeBmpFile(bmp));
  ASSERT_EQ(truncate(path.c_str(), off_t{4} << 30), 0);
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, path));
  EXPECT_EQ(doc.BitmapBlock.size(), 40 + 2 * 8u);
  EXPECT_EQ(doc.BitmapBlock.capacity(), doc.BitmapBlock.size());
  ExpectRowsFromTheirPattern(doc.Seg, "sparse");
  std::remove(path.c_str());
}

// A file claiming more pixels than the free memory can analyse is refused from its header:
// its rows, a sparse hole here, are never read.
TEST_F(BmpFileReading, AnImageNeedingMoreThanTheFreeMemoryIsRefusedBeforeItsRowsAreRead) {
  const std::uint64_t pixels = AvailableMemoryBytes() / AnalysisBytesPerPixel * 3 / 2;
  const std::uint64_t width = 4096, height = pixels / width + 1;
  if (width * height > MaxBitmapPixels) GTEST_SKIP() << "more free memory than the largest image needs";
  BmpLayout bmp;
  bmp.Width = std::int32_t(width), bmp.Height = std::int32_t(height), bmp.StoredRows = 0;
  const std::string path = WriteTempFile("huge.bmp", MakeBmpFile(bmp));
  ASSERT_EQ(truncate(path.c_str(), off_t(14 + 40 + 3 * width * height)), 0);
  ClosingDoc doc;
  EXPECT_FALSE(OpenDocumentFile(doc, path));
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_NE(shell.Messages[0].Text.find("too large to analyse"), std::string::npos) << shell.Messages[0].Text;
  EXPECT_TRUE(doc.BitmapBlock.empty());
  std::remove(path.c_str());
}

TEST(MemoryCheck, FreeMemoryComesFromMemAvailable) {
  EXPECT_EQ(ParseMemAvailable("MemTotal:       24680236 kB\nMemFree:  100 kB\nMemAvailable:   16865928 kB\n"),
            16865928ull * 1024);
  EXPECT_EQ(ParseMemAvailable("MemTotal: 1 kB\n"), 0u);
  EXPECT_GT(AvailableMemoryBytes(), 0u);
  EXPECT_LE(AvailableMemoryBytes(), PhysicalMemoryBytes());
}

}  // namespace
