/*
 * Feeds generated bitmaps, photographs, clipboard blocks and camera frames to the document and
 * checks what it stores, what it shows and what it refuses. Generated files carry a byte pattern
 * computed from row, column and channel, so the packed image can be checked byte by byte, with
 * rows turned over for top-down files. Refused input must leave the earlier image as it was, and
 * the recording shell tells whether a message appeared. The last test checks the memory estimate
 * by numbers alone, without building an image.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

#include "codegen/code_generator.h"
#include "document/camera_source.h"
#include "document/memory_check.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_panel_state.h"
#include "operations/document_commands.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class DocumentTest : public testing::Test {
 protected:
  // Takes out the grabber a test may have installed; it would otherwise stay in place and break a
  // later test that expects no camera.
  void TearDown() override { InstallCameraGrabber({}); }
  RecordingShell shell;
};

// Every packed byte is the pattern byte of its stored row (after any turning over).
void ExpectPackedPattern(const Segmenter& s, bool turnedOver, const std::string& what) {
  // The size is checked with a fatal assertion first, as the loops below index the vector without
  // a bounds check.
  ASSERT_EQ(s.PackedImage.size(), 3 * std::size_t(s.PixelCount)) << what;
  for (std::size_t y = 0; y < s.Height; ++y)
    for (std::size_t x = 0; x < s.Width; ++x)
      for (std::size_t k = 0; k < 3; ++k) {
        // In a turned image of height 5, packed row 0 must hold the pattern of file row 4 and row
        // 4 that of file row 0.
        const std::size_t stored = turnedOver ? s.Height - 1 - y : y;
        ASSERT_EQ(s.PackedImage[3 * (x + s.Width * y) + k], PatternByte(stored, x, k))
            << what << " at x " << x << " y " << y << " channel " << k;
      }
}

TEST_F(DocumentTest, RowsArePackedWithoutTheirPadding) {
  struct Case { std::int32_t Width; std::int32_t Stride; };
  // A stored row is 3 bytes per pixel rounded up to a multiple of 4: width 5 needs 15 bytes and
  // takes 16, width 4 needs 12 and has no padding.
  for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}}) {
    CurrentDoc doc;
    BmpLayout bmp;
    bmp.Width = c.Width, bmp.Height = 3;
    ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("rows.bmp", MakeBmpFile(bmp)))) << "width " << c.Width;
    EXPECT_EQ(doc.Seg.Width, std::uint32_t(c.Width));
    EXPECT_EQ(doc.Seg.Height, 3u);
    EXPECT_EQ(doc.Seg.RowStride, c.Stride) << "width " << c.Width;
    // The block holds the 40-byte info header and the three padded rows; the 14-byte file header
    // is not kept.
    EXPECT_EQ(doc.BitmapBlock.size(), 40 + 3 * std::size_t(c.Stride));
    ExpectPackedPattern(doc.Seg, false, "width " + std::to_string(c.Width));
  }
  EXPECT_TRUE(shell.Messages.empty());
}

TEST_F(DocumentTest, FirstRowFollowsTheHeaderMasksAndColourTable) {
  struct Case { std::uint32_t HeaderSize, Compression, ColoursUsed; std::ptrdiff_t Offset; };
  // The offset is the header size, plus 12 bytes of masks for compression 3 behind a 40-byte
  // header, plus 4 bytes per colour: {40, 3, 2} gives 40 + 12 + 8 = 60. The larger headers add no
  // masks, so {56, 3, 1} gives 56 + 4 = 60. A header size of 0 counts as 40.
  const Case cases[] = {
      {40, 0, 0, 40},  {40, 3, 0, 52},  {40, 0, 2, 48},  {40, 3, 2, 60}, {0, 0, 0, 40},
      {108, 0, 0, 108}, {108, 3, 0, 108}, {124, 3, 0, 124}, {124, 0, 2, 132}, {56, 3, 1, 60},
  };
  for (const Case& c : cases) {
    const std::string what = "header " + std::to_string(c.HeaderSize) + " compression " +
                             std::to_string(c.Compression) + " colours " + std::to_string(c.ColoursUsed);
    CurrentDoc doc;
    BmpLayout bmp;
    bmp.Width = 5, bmp.Height = 2, bmp.HeaderSize = c.HeaderSize;
    bmp.Compression = c.Compression, bmp.ColoursUsed = c.ColoursUsed;
    ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("offset.bmp", MakeBmpFile(bmp)))) << what;
    EXPECT_EQ(doc.Seg.DisplayBuffer - doc.BitmapBlock.data(), c.Offset) << what;
    ExpectPackedPattern(doc.Seg, false, what);
  }
}

TEST_F(DocumentTest, TopDownRowsAreTurnedOverIntoBottomUpRows) {
  // A negative height marks a file stored from the top row down. Height -1 is the smallest case,
  // where turning over changes nothing but the sign in the header.
  for (const std::int32_t height : {-1, -2, -5}) {
    CurrentDoc doc;
    BmpLayout bmp;
    bmp.Width = 3, bmp.Height = height;
    ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("topdown.bmp", MakeBmpFile(bmp)))) << height;
    EXPECT_EQ(doc.Seg.Height, std::uint32_t(-height));
    EXPECT_EQ(ReadBitmapInfo(doc.BitmapBlock)->Height, -height) << "the block's header is bottom-up too";
    ExpectPackedPattern(doc.Seg, true, "height " + std::to_string(height));
    // The display buffer shows the same picture: its padding stays behind each row.
    EXPECT_EQ(doc.Seg.DisplayBuffer[3 * 3], 0xEE);
  }
}

TEST_F(DocumentTest, DataAfterTheLastRowIsIgnored) {
  CurrentDoc doc;
  BmpLayout bmp;
  // The file is longer than its header calls for. The surplus must neither be packed nor cause a
  // message, whereas a file that is too short is refused.
  bmp.Width = 4, bmp.Height = 2, bmp.TrailingBytes = 3000;  // an appended colour profile
  ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("trailer.bmp", MakeBmpFile(bmp))));
  ExpectPackedPattern(doc.Seg, false, "with trailer");
  EXPECT_TRUE(shell.Messages.empty());
}

// File is a function, so the bytes are built when the case runs and not while the table is set up.
// The caption is compared exactly in every case; Exact concerns the text alone.
struct RefusalCase {
  const char* Name;
  std::function<std::vector<std::uint8_t>()> File;
  std::string Caption;
  std::string Text;  // the exact text, or a word the text must contain when Exact is false
  bool Exact;
};

// Starts from the default layout, so a case states just the fields in which it differs from a file
// that opens.
BmpLayout With(std::function<void(BmpLayout&)> change) {
  BmpLayout bmp;
  change(bmp);
  return bmp;
}

std::vector<RefusalCase> RefusalCases() {
  auto file = [](std::function<void(BmpLayout&)> change) {
    // The layout change is captured by value, because the returned function is called long after
    // the parameter of the outer lambda is gone.
    return [change] { return MakeBmpFile(With(change)); };
  };
  const std::string unreadable = UnreadableBitmapCaption;
  // StoredRows keeps the files small while their headers claim huge sizes. The large cases aim at
  // arithmetic that overflows 32 bits: 70000 x 70000 pixels take 14.7 billion bytes, INT_MIN has
  // no positive counterpart in an int, and 0xFFFFFFFF colours of 4 bytes wrap around. Such sizes
  // must be refused by wide arithmetic before anything is allocated or read.
  return {
      {"not BM but otherwise valid", file([](BmpLayout& s) { s.BmType = false; }), UnsupportedFormatCaption,
       UnsupportedFormatText, true},
      // 1- to 32-bit files are decoded (bmp_variants_test.cpp); other depths are refused as before.
      {"64 bits", file([](BmpLayout& s) { s.BitCount = 64; }), ColourDepthCaption, ColourDepthText, true},
      {"0 bits", file([](BmpLayout& s) { s.BitCount = 0; }), ColourDepthCaption, ColourDepthText, true},
      {"32 bits with bit fields of scattered bits", file([](BmpLayout& s) { s.BitCount = 32, s.Compression = 3; }),
       unreadable, "not runs of bits", false},
      {"run-length compression", file([](BmpLayout& s) { s.Compression = 1; }), unreadable, "compressed", false},
      {"JPEG compression", file([](BmpLayout& s) { s.Compression = 4; }), unreadable, "compressed", false},
      {"width 0", file([](BmpLayout& s) { s.Width = 0; }), unreadable, "invalid size", false},
      {"negative width", file([](BmpLayout& s) { s.Width = -3; }), unreadable, "invalid size", false},
      {"height 0", file([](BmpLayout& s) { s.Height = 0; }), unreadable, "invalid size", false},
      {"70000 x 70000", file([](BmpLayout& s) { s.Width = s.Height = 70000, s.StoredRows = 1; }), unreadable,
       "too large", false},
      {"largest width and height", file([](BmpLayout& s) { s.Width = s.Height = INT_MAX, s.StoredRows = 0; }),
       unreadable, "too large", false},
      {"most negative height", file([](BmpLayout& s) { s.Width = 1, s.Height = INT_MIN, s.StoredRows = 1; }),
       unreadable, "too large", false},
      {"rows past the end", file([](BmpLayout& s) { s.Width = 10, s.Height = 10, s.StoredRows = 5; }), unreadable,
       "damaged", false},
      {"one byte short", [] {
         auto f = MakeBmpFile(With([](BmpLayout& s) { s.Width = 5, s.Height = 3; }));
         // A row of 5 pixels is 15 bytes and one padding byte, so what is cut off is mere padding;
         // the file still counts as damaged.
         f.pop_back();
         return f;
       }, unreadable, "damaged", false},
      {"colour table past the end", file([](BmpLayout& s) { s.ColoursUsed = 0xFFFFFFFF; s.StoredRows = 0; }),
       unreadable, "damaged", false},
      {"header size past the end", file([](BmpLayout& s) { s.HeaderSize = 0x7FFFFFFF; }), unreadable, "damaged",
       false},
      {"16-byte OS/2 header", file([](BmpLayout& s) { s.HeaderSize = 16; }), unreadable, "16-byte header", false},
      {"12-byte OS/2 header of 0 bits", file([](BmpLayout& s) { s.HeaderSize = 12; }), ColourDepthCaption,
       ColourDepthText, true},
      {"ends inside the info header", [] {
         auto f = MakeBmpFile(BmpLayout{});
         // Keeps the 14-byte file header and half of the 40-byte info header, so fields in the
         // second half cannot be read.
         f.resize(14 + 20);
         return f;
       }, unreadable, "damaged", false},
      {"nothing after the file header", [] {
         auto f = MakeBmpFile(BmpLayout{});
         f.resize(14);
         return f;
       }, unreadable, "damaged", false},
  };
}

TEST_F(DocumentTest, RefusedFilesShowOneMessageAndKeepThePreviousImage) {
  CurrentDoc doc;
  BmpLayout good;
  good.Width = 3, good.Height = 2;
  ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("good.bmp", MakeBmpFile(good))));
  // Copies, so that they can be compared after each refused file; the open image itself is used
  // throughout the loop.
  const std::vector<std::uint8_t> block = doc.BitmapBlock, packed = doc.Seg.PackedImage;
  // Compared as an address: it points into BitmapBlock, so an unchanged pointer next to unchanged
  // bytes shows that the block was not swapped for an equal one elsewhere.
  const std::uint8_t* rows = doc.Seg.DisplayBuffer;
  const std::string path = doc.PathName;
  for (const RefusalCase& c : RefusalCases()) {
    // Cleared for each case, so that the count of 1 below belongs to this file alone.
    shell.Messages.clear();
    EXPECT_FALSE(OpenDocumentFile(doc, WriteTempFile("refused.bmp", c.File()))) << c.Name;
    // Fatal, because the next lines read Messages[0].
    ASSERT_EQ(shell.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(shell.Messages[0].Caption, c.Caption) << c.Name;
    if (c.Exact) EXPECT_EQ(shell.Messages[0].Text, c.Text) << c.Name;
    else EXPECT_NE(shell.Messages[0].Text.find(c.Text), std::string::npos) << c.Name << ": " << shell.Messages[0].Text;
    EXPECT_EQ(doc.BitmapBlock, block) << c.Name;
    EXPECT_EQ(doc.Seg.PackedImage, packed) << c.Name;
    EXPECT_EQ(doc.Seg.DisplayBuffer, rows) << c.Name;
    EXPECT_EQ(doc.Seg.Width, 3u) << c.Name;
    EXPECT_EQ(doc.Seg.Height, 2u) << c.Name;
    EXPECT_EQ(doc.PathName, path) << c.Name;
  }
}

TEST_F(DocumentTest, UnreadableFilesFailSilently) {
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("good.bmp", MakeBmpFile(BmpLayout{}))));
  const std::vector<std::uint8_t> block = doc.BitmapBlock;
  // One byte short of the 14-byte file header. This fails without a message, while a file of
  // exactly 14 bytes is reported as damaged.
  const std::vector<std::uint8_t> shortFile = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // 13 bytes
  // The paths cover a file that does not exist, an empty one, one that is too short, and a
  // directory in place of a file.
  for (const std::string& path : {testing::TempDir() + "tilvax_no_such_file.bmp", WriteTempFile("empty.bmp", {}),
                                  WriteTempFile("short.bmp", shortFile), testing::TempDir()}) {
    EXPECT_FALSE(OpenDocumentFile(doc, path)) << path;
    EXPECT_EQ(doc.BitmapBlock, block) << path;
  }
  EXPECT_TRUE(shell.Messages.empty());
}

TEST_F(DocumentTest, OpenAttachesTheImageAndNamesTheDocument) {
  CurrentDoc doc;
  // Every feature starts as shown, so the checks below prove that opening resets the choice and
  // does not merely add to it.
  doc.Seg.FeatureShown.assign(FeatureCount, 1);
  const std::string path = WriteTempFile("named.bmp", MakeBmpFile(BmpLayout{}));
  ASSERT_TRUE(OpenDocumentFile(doc, path));
  EXPECT_EQ(shell.ToolPanelOpenings, 1);
  const std::vector<std::uint8_t>& shown = doc.Seg.FeatureShown;
  // The flags are 0 or 1, so a sum of 3 means all three colour means are shown.
  EXPECT_EQ(shown[FeatureBlueMean] + shown[FeatureGreenMean] + shown[FeatureRedMean], 3);
  EXPECT_EQ(doc.Seg.FeatureShown[FeatureArea], 0);
  EXPECT_EQ(doc.Title, path.substr(path.rfind('/') + 1));
  EXPECT_NE(doc.Title.find("named.bmp"), std::string::npos);
  EXPECT_STREQ(doc.Seg.SourcePath, doc.PathName.c_str());
}

TEST_F(DocumentTest, PhotographsLoadAsTheirFilesStoreThem) {
  struct Photo { const char* Name; std::uint32_t Width, Height; };
  for (const Photo p : {Photo{"astronaut.bmp", 512, 512}, Photo{"coffee.bmp", 600, 400}, Photo{"chelsea.bmp", 451, 300}}) {
    CurrentDoc doc;
    const std::string path = TestDataPath(p.Name);
    ASSERT_TRUE(OpenDocumentFile(doc, path)) << p.Name;
    const Segmenter& s = doc.Seg;
    EXPECT_EQ(s.Width, p.Width) << p.Name;
    EXPECT_EQ(s.Height, p.Height) << p.Name;
    EXPECT_EQ(s.PixelCount, p.Width * p.Height) << p.Name;

    // Cross-check with the file's own row offset.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // The file stores the offset of its pixels in little-endian order from byte 10; the low three
    // bytes are enough for offsets below 16 MB.
    const std::size_t offBits = file[10] | file[11] << 8 | file[12] << 16;
    const std::size_t stride = BmpRowStride(p.Width);
    const std::size_t lastRow = offBits + stride * (p.Height - 1);
    EXPECT_EQ(0, std::memcmp(&s.PackedImage[0], &file[offBits], 3 * p.Width)) << p.Name;
    // File rows are padded and packed rows are not, so the two offsets grow apart: for width 451 a
    // row is 1356 bytes in the file and 1353 when packed. Comparing the last row would reveal a
    // stride error that the first row cannot show.
    EXPECT_EQ(0, std::memcmp(&s.PackedImage[3 * p.Width * (p.Height - 1)], &file[lastRow], 3 * p.Width)) << p.Name;

    // Right after loading, Threshold's range is the grey plane's, (B+G+R)/3, already the one
    // the next build of its planes measures; the projection (B+G+R)*sqrt(1/3) would be
    // sqrt(3) times wider.
    const float loadedMin = s.DecisionMin, loadedMax = s.DecisionMax;
    EXPECT_LE(loadedMax, 255.0f) << p.Name;
    BuildChannels(doc.Seg, CurrentAnalysisOptions());
    EXPECT_EQ(s.DecisionMax, loadedMax) << p.Name;
    EXPECT_EQ(s.DecisionMin, loadedMin) << p.Name;
    ComputeProjection(doc.Seg);
    // (B+G+R)/3 times sqrt(3) equals (B+G+R)*sqrt(1/3): a white pixel has 255 on the grey plane
    // and about 441.67 in the projection. The small tolerance allows for float rounding.
    EXPECT_NEAR(loadedMax * std::sqrt(3.0f), s.DecisionMax, 1e-3f) << p.Name;
    EXPECT_NEAR(loadedMin * std::sqrt(3.0f), s.DecisionMin, 1e-3f) << p.Name;
    EXPECT_LT(s.DecisionMin, s.DecisionMax) << p.Name;
  }
  EXPECT_TRUE(shell.Messages.empty());
}

class PasteTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    BmpLayout bmp;
    bmp.Width = 3, bmp.Height = 2;
    ASSERT_TRUE(OpenDocumentFile(doc, WriteTempFile("before_paste.bmp", MakeBmpFile(bmp))));
    block = doc.BitmapBlock;
    // Opening the first image has already counted one opening, so the counter is reset and the
    // tests see just what the paste does.
    shell.ToolPanelOpenings = 0;
  }
  void ExpectUnchanged(const char* what) {
    EXPECT_EQ(doc.BitmapBlock, block) << what;
    EXPECT_EQ(doc.Seg.Width, 3u) << what;
    EXPECT_EQ(shell.ToolPanelOpenings, 0) << what;
  }
  CurrentDoc doc;
  std::vector<std::uint8_t> block;
};

TEST_F(PasteTest, EmptyClipboardChangesNothingAndShowsNothing) {
  EXPECT_FALSE(PasteIntoDocument(doc));
  ExpectUnchanged("empty clipboard");
  EXPECT_TRUE(shell.Messages.empty());
  EXPECT_TRUE(OpenDocumentFile(doc, WriteTempFile("after_paste.bmp", MakeBmpFile(BmpLayout{})))) << "Open still reads files";
}

TEST_F(PasteTest, ClipboardBitmapsAreCheckedLikeFiles) {
  // A 32-bit bitmap is refused from the clipboard with the colour depth message, although files of
  // that depth are decoded.
  shell.Clipboard = MakeDib(With([](BmpLayout& s) { s.BitCount = 32; }));
  EXPECT_FALSE(PasteIntoDocument(doc));
  ExpectUnchanged("32-bit clipboard");
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Text, ColourDepthText);

  shell.Messages.clear();
  // The header announces 50 rows and the block holds 49, so reading by the header alone would run
  // past the end.
  shell.Clipboard = MakeDib(With([](BmpLayout& s) { s.Width = 50, s.Height = 50, s.StoredRows = 49; }));
  EXPECT_FALSE(PasteIntoDocument(doc));
  ExpectUnchanged("short clipboard");
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Caption, UnreadableBitmapCaption);
}

TEST_F(PasteTest, AcceptedClipboardBitmapReplacesTheImage) {
  shell.Clipboard = MakeDib(With([](BmpLayout& s) { s.Width = 5, s.Height = -4, s.TrailingBytes = 64; }));
  // 18 bytes are the 3 x 2 pixels of the first image at 3 bytes each.
  doc.Seg.UntransformedImage.assign(18, 1);  // as if the old image had been rotated
  ASSERT_TRUE(PasteIntoDocument(doc));
  EXPECT_TRUE(shell.Messages.empty());
  EXPECT_EQ(doc.Seg.Width, 5u);
  EXPECT_EQ(doc.Seg.Height, 4u);
  // The block therefore includes the 64 trailing bytes as well, not just header and rows.
  EXPECT_EQ(doc.BitmapBlock.size(), shell.Clipboard.size()) << "the whole data object is copied";
  ExpectPackedPattern(doc.Seg, true, "pasted top-down");
  EXPECT_TRUE(doc.Seg.UntransformedImage.empty()) << "Reload must not bring back the old image";
  EXPECT_EQ(shell.ToolPanelOpenings, 1);
}

TEST_F(PasteTest, CameraFramesNeedACameraAndAre24Bit) {
  EXPECT_FALSE(LoadImage(doc, ImageSourceKind::Camera)) << "no camera yet";
  // Returns false but leaves 100 bytes in the frame, so the result has to be judged by the return
  // value and not by whether the block is empty.
  InstallCameraGrabber([](std::vector<std::uint8_t>& frame) {
    frame.assign(100, 0);  // the block a late camera leaves behind
    return false;
  });
  EXPECT_FALSE(LoadImage(doc, ImageSourceKind::Camera)) << "no frame in time";
  InstallCameraGrabber([](std::vector<std::uint8_t>& frame) {
    frame = MakeDib(With([](BmpLayout& s) { s.BitCount = 16; }));
    return true;
  });
  EXPECT_FALSE(LoadImage(doc, ImageSourceKind::Camera)) << "16-bit frame";
  ExpectUnchanged("refused frames");
  // One message after three refusals: a missing camera and a late frame are silent, and only the
  // 16-bit frame is reported.
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Caption, ColourDepthCaption);

  InstallCameraGrabber([](std::vector<std::uint8_t>& frame) {
    frame = MakeDib(With([](BmpLayout& s) { s.Width = 6, s.Height = 2; }));
    return true;
  });
  ASSERT_TRUE(LoadImage(doc, ImageSourceKind::Camera));
  EXPECT_EQ(doc.Seg.Width, 6u);
  ExpectPackedPattern(doc.Seg, false, "camera frame");
}

TEST_F(DocumentTest, OpeningAFileNamesTheCodeFileAfterIt) {
  CurrentDoc doc;
  const std::string path = WriteTempFile("code_name.bmp", MakeBmpFile(BmpLayout{}));
  // A different name is set first, so the check cannot pass on a value left over from before.
  TheCodeGenerator().OutputFileName = "old.htm";
  ASSERT_TRUE(OpenDocumentFile(doc, path));
  EXPECT_EQ(TheCodeGenerator().OutputFileName, path);
}

// Every pixel of any image may be a segment of its own, and the check allows for that.
TEST(MemoryCheck, RefusesOnlyImagesWhoseAnalysisOutgrowsTheMemory) {
  // The result is empty when the image fits and holds the refusal otherwise, so EXPECT_FALSE means
  // accepted. For 48 million pixels, 8 GiB is about 179 bytes per pixel and is refused, 16 GiB is
  // about 358 and is accepted; the noise image's peak of 868 MB for 4 million pixels, about 217
  // bytes each, lies in between.
  constexpr std::uint64_t GiB = 1024ull * 1024 * 1024, MiB = 1024ull * 1024;
  EXPECT_FALSE(CheckAnalysisMemory(1920, 1080, 4 * GiB)) << "a camera frame";
  EXPECT_FALSE(CheckAnalysisMemory(8000, 6000, 16 * GiB)) << "a 48-megapixel photograph";
  EXPECT_TRUE(CheckAnalysisMemory(8000, 6000, 8 * GiB)) << "a 48-megapixel photograph";
  EXPECT_TRUE(CheckAnalysisMemory(2000, 2000, 600 * MiB)) << "4 megapixels of noise, which peak at 868 MB";
  EXPECT_FALSE(CheckAnalysisMemory(2000, 2000, 2 * GiB)) << "4 megapixels of noise";
  // A memory size of 0 means unknown and switches the check off; the same image is refused below
  // once a size is given.
  EXPECT_FALSE(CheckAnalysisMemory(30000, 30000, 0)) << "no limit known";
  const auto refusal = CheckAnalysisMemory(30000, 30000, 16 * GiB);
  // Fatal, because the lines after it read through the optional, which must not be done while it
  // is empty.
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->Text.find("30000 x 30000 pixels"), std::string::npos) << refusal->Text;
  EXPECT_NE(refusal->Text.find("16.0 GB"), std::string::npos) << refusal->Text;
  EXPECT_EQ(refusal->Caption, UnreadableBitmapCaption);
  EXPECT_GT(PhysicalMemoryBytes(), 0u);
}

}  // namespace
