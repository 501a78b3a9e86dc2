// The generator object: per-segment settings, when code is produced, file names and saving,
// and the marks it leaves in the display buffer.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "codegen/code_generator.h"
#include "codegen/code_marks.h"
#include "codegen/polygon_reduction.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "tests/code_fixture.h"
#include "tests/test_support.h"

namespace {

// Checks the generator through the one shared object TheCodeGenerator() returns. A test builds a
// CodeFixture, which becomes the current document, fills in segments by hand, and then runs
// GenerateCode, SyncCodeSegments or WriteCurrentHtml, or draws marks directly. What it reads back
// is the text in Code, the saved file, the messages and repaints a RecordingShell caught, or the
// bytes in Pixels. Settings per segment exist only once the generator has synced with the
// segmentation, so tests that write them sync first.
class Generator : public ::testing::Test {
 protected:
  CodeGenerator& Gen() { return TheCodeGenerator(); }
};

// Reads in binary mode, so CR LF pairs and the trailing tab compare byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A scratch directory of its own per test, removed afterwards.
struct ScratchDirectory {
  std::filesystem::path Path;
  explicit ScratchDirectory(const std::string& name)
      : Path(std::filesystem::temp_directory_path() / ("tilvax_codegen_" + name + "_" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left, so a test starts with an
    // empty directory.
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  // Runs also when a failed ASSERT returns from the test early.
  ~ScratchDirectory() { std::filesystem::remove_all(Path); }
};

TEST_F(Generator, StartsWithSvgAndNothingActive) {
  const CodeGenerator& g = Gen();
  EXPECT_EQ(g.CodeOutputActive, 0);
  EXPECT_EQ(g.SaveToFile, 0);
  EXPECT_EQ(g.SvgMode, 1);
  EXPECT_TRUE(g.Code.empty());
  EXPECT_TRUE(g.OutputFileName.empty());
  EXPECT_EQ(g.PathStrip, 0);
  EXPECT_EQ(g.KnownSegmentCount, 0u);
  EXPECT_TRUE(g.CodeLine.empty());
  EXPECT_TRUE(g.CreditLink.empty());
  EXPECT_FALSE(CodeOutputActive());
}

TEST_F(Generator, SyncSegmentsBuildsDefaultsAndKeepsThemWhileTheCountStays) {
  SyncCodeSegments(Gen());
  EXPECT_TRUE(Gen().CodeLine.empty()) << "no document: nothing to sync with";

  CodeFixture fx(8, 8);
  for (std::uint32_t k = 0; k < 3; ++k) fx.AddBlock(2 * k, 0, 1, 1);
  SyncCodeSegments(Gen());
  CodeGenerator& g = Gen();
  EXPECT_EQ(g.KnownSegmentCount, 3u);
  EXPECT_EQ(g.AreaType, (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(g.PolyReduction, (std::vector<std::uint32_t>{0, 0, 0}));
  // CodeLine has one entry more than there are segments: 3 segments give 4 entries here, 4 give 5
  // below.
  EXPECT_EQ(g.CodeLine, (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(g.Links, (std::vector<std::string>{"Ref#0", "Ref#1", "Ref#2"}));
  EXPECT_EQ(g.Targets, (std::vector<std::string>{" ", " ", " "}));
  EXPECT_EQ(g.AltTexts, (std::vector<std::string>{"Text0", "Text1", "Text2"}));
  EXPECT_TRUE(HasSegmentSettings(g, 2));
  EXPECT_FALSE(HasSegmentSettings(g, 3));

  g.AreaType[1] = AreaCircle, g.PolyReduction[1] = 4, g.Links[1] = "x.htm";
  SyncCodeSegments(g);
  EXPECT_EQ(g.AreaType[1], AreaCircle) << "same count: every segment keeps its settings";
  EXPECT_EQ(g.PolyReduction[1], 4u);
  EXPECT_EQ(g.Links[1], "x.htm");

  // Going from 3 to 4 segments throws away the edits to segment 1 as well, though that segment
  // itself did not change.
  fx.AddBlock(7, 7, 1, 1);
  SyncCodeSegments(g);
  EXPECT_EQ(g.KnownSegmentCount, 4u);
  EXPECT_EQ(g.AreaType[1], AreaPolygon) << "another count: all settings start again";
  EXPECT_EQ(g.Links[1], "Ref#1");
  EXPECT_EQ(g.CodeLine.size(), 5u);
}

TEST_F(Generator, GenerateNeedsACompleteAnalysisOfTheCurrentDocument) {
  RecordingShell shell;
  Gen().Code = "old";
  GenerateCode();
  EXPECT_EQ(Gen().Code, "old") << "no document";

  CodeFixture fx(4, 4);
  GenerateCode();
  EXPECT_EQ(Gen().Code, "old") << "no segmentation yet";
  fx.AddBlock(0, 0, 2, 2);
  fx.Seg().Features.clear();  // traced, but the features are not there (a drag preview)
  GenerateCode();
  EXPECT_EQ(Gen().Code, "old");
  EXPECT_EQ(shell.Repaints, 0);

  // One zeroed record for the one segment is enough: generation goes ahead with features that are
  // there but all zero.
  fx.Seg().Features.assign(1, SegmentFeatures{});
  GenerateCode();
  EXPECT_EQ(Gen().Code.rfind("<svg width=\"4\" height=\"4\"", 0), 0u);
  EXPECT_EQ(shell.Repaints, 1);
  Gen().SvgMode = 0;
  GenerateCode();
  EXPECT_EQ(Gen().Code.rfind("<IMG SRC=", 0), 0u);
  EXPECT_EQ(shell.Repaints, 2);
}

TEST_F(Generator, RegenerateCodeActsOnlyWhileCodeOutputIsActive) {
  CodeFixture fx(4, 4);
  fx.AddBlock(0, 0, 2, 2);
  RegenerateCode();
  EXPECT_TRUE(Gen().Code.empty());
  Gen().CodeOutputActive = 1;
  EXPECT_TRUE(CodeOutputActive());
  RegenerateCode();
  // Web rows count down from the top, so contour row r becomes 4 - r: the corners (0, 0), (2, 0),
  // (2, 2), (0, 2) print as 0 4, 2 4, 2 2, 0 2.
  EXPECT_NE(Gen().Code.find("<path d=\"M0 4 2 4 2 2 \r\n0 2 z\""), std::string::npos) << Gen().Code;
}

TEST_F(Generator, PathStripDropsLeadingDirectoriesAndStopsAtTheFileName) {
  struct StripCase { const char* Path; std::int32_t Strip; const char* Source; std::int32_t StripAfter; };
  // The leading slash counts as a level of its own: /web/img/pic.bmp has three to drop,
  // img/pic.bmp one. A larger count is cut back to that, so 5 becomes 3 or 1.
  const StripCase cases[] = {
      {"/web/img/pic.bmp", 0, "/web/img/pic.bmp", 0},
      {"/web/img/pic.bmp", 1, "web/img/pic.bmp", 1},
      {"/web/img/pic.bmp", 2, "img/pic.bmp", 2},
      {"/web/img/pic.bmp", 3, "pic.bmp", 3},
      {"/web/img/pic.bmp", 5, "pic.bmp", 3},
      {"img/pic.bmp", 5, "pic.bmp", 1},
      {"pic.bmp", 1, "pic.bmp", 0},
  };
  for (const StripCase& c : cases) {
    CodeFixture fx(2, 2);
    fx.Doc.PathName = c.Path;
    Gen().PathStrip = c.Strip;
    // Must come before the check of PathStrip, because this call is what writes the reduced count
    // back.
    EXPECT_EQ(Gen().ImageSourceText(DocumentFilePath(CurrentDocument)), c.Source) << c.Path << " strip " << c.Strip;
    EXPECT_EQ(Gen().PathStrip, c.StripAfter) << c.Path << " strip " << c.Strip;
  }
  CodeFixture fx(2, 2);
  fx.AddBlock(0, 0, 1, 1);
  Gen().SvgMode = 0;
  Gen().PathStrip = 1;
  GenerateCode();
  EXPECT_EQ(CodeLines(Gen().Code)[0], "<IMG SRC=\"web/img/pic.bmp\" USEMAP=\"#pic\">");
}

TEST_F(Generator, MapNameIsTheFileNameWithoutItsExtension) {
  EXPECT_EQ(MapName("/web/img/pic.bmp"), "pic");
  EXPECT_EQ(MapName("/web/img.old/pic"), "pic");
  EXPECT_EQ(MapName("x.tar.gz"), "x.tar");
  EXPECT_EQ(MapName(""), "");
}

TEST_F(Generator, ExtensionFollowsTheCodeType) {
  Gen().OutputFileName = "/web/img/pic.htm";
  Gen().SvgMode = 1;
  Gen().SetExtension();
  EXPECT_EQ(Gen().OutputFileName, "/web/img/pic.svg");
  Gen().SvgMode = 0;
  Gen().SetExtension();
  EXPECT_EQ(Gen().OutputFileName, "/web/img/pic.htm");

  EXPECT_EQ(WithExtension("/web/img.old/pic", "svg"), "/web/img.old/pic.svg") << "a dot in a directory is no extension";
  EXPECT_EQ(WithExtension("pic", "htm"), "pic.htm");
  // A final dot counts as an empty extension, so no second dot is added.
  EXPECT_EQ(WithExtension("pic.", "htm"), "pic.htm");
  EXPECT_EQ(WithExtension("", "htm"), "");

  CodeFixture fx(2, 2);
  // SvgMode is still 0 from above, which is why the name derived from the picture's path ends in
  // htm.
  Gen().ResetFileName(DocumentFilePath(CurrentDocument));
  EXPECT_EQ(Gen().OutputFileName, "/web/img/pic.htm");
}

TEST_F(Generator, SaveCodeWritesTheCodeAndATabUnchanged) {
  RecordingShell shell;
  ScratchDirectory dir("save");
  const std::string file = (dir.Path / "pic.htm").string();
  // An empty line and CR LF breaks, so that a translation of line ends or trimming on the way to
  // the file would show.
  const std::string code = "<svg>\r\n\r\n</svg>\r\n";
  EXPECT_TRUE(SaveCode(file, code));
  EXPECT_EQ(ReadFile(file), code + "\t");
  EXPECT_TRUE(SaveCode(file, "x"));
  EXPECT_EQ(ReadFile(file), "x\t") << "the file is truncated first";
  EXPECT_TRUE(shell.Messages.empty());
}

TEST_F(Generator, SaveCodeReportsAFileThatCannotBeOpened) {
  RecordingShell shell;
  ScratchDirectory dir("unwritable");
  // A directory component that is a plain file cannot be written into, not even by root.
  std::ofstream(dir.Path / "plain").put('x');
  const std::string file = (dir.Path / "plain" / "pic.htm").string();
  EXPECT_FALSE(SaveCode(file, "code"));
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Text, "\nThe file : \n\n" + file + "\n\ncould not be opened for saving of code   \n\n");
  EXPECT_EQ(shell.Messages[0].Caption, "File Open error !");
}

TEST_F(Generator, SaveCodeReportsAShortWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  RecordingShell shell;
  // /dev/full opens normally and then refuses each write for lack of space, which leads to the
  // short-write message rather than the open error.
  EXPECT_FALSE(SaveCode("/dev/full", std::string(100000, 'x')));
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Text, "\nNot all Code was written to the file : \n\n/dev/full\n\n");
  EXPECT_EQ(shell.Messages[0].Caption, "File write error !");
}

TEST_F(Generator, GenerateWithAnUnwritableFileKeepsTheNewCode) {
  RecordingShell shell;
  ScratchDirectory dir("generate");
  CodeFixture fx(4, 4);
  fx.AddBlock(0, 0, 2, 2);
  Gen().SvgMode = 0;
  GenerateCode();
  // Taken from a run that saves nothing, then Code is cleared, so the match further down proves
  // that the failing run produced the code anew.
  const std::string expected = Gen().Code;
  Gen().Code.clear();

  std::ofstream(dir.Path / "plain").put('x');
  Gen().SaveToFile = 1;
  Gen().OutputFileName = (dir.Path / "plain" / "pic.htm").string();
  GenerateCode();
  EXPECT_EQ(Gen().Code, expected);
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Caption, "File Open error !");

  Gen().OutputFileName = (dir.Path / "pic.htm").string();
  GenerateCode();
  EXPECT_EQ(ReadFile(dir.Path / "pic.htm"), expected + "\t");
  EXPECT_EQ(shell.Messages.size(), 1u);
}

// Marks are clipped to the picture: the padding bytes at the end of each row (width 5 gives
// one) and everything outside the rows stay as they were, however far a shape reaches.
TEST_F(Generator, MarksStayInsideThePicture) {
  CodeFixture fx(5, 4);
  // Width 5 gives a stride of 3 * 5 + 1 = 16, so byte 15 of each row is the padding. The nonzero
  // mark shows even a write of 0.
  for (std::size_t row = 0; row < 4; ++row) fx.Pixels[row * 16 + 15] = 0xAB;
  const std::uint32_t circle = fx.AddBlock(0, 0, 1, 1);
  fx.Seg().Features[circle][FeatureRadius] = 400;  // radius 20
  const std::uint32_t rect = fx.AddBlock(4, 3, 1, 1);
  {
    SegmentFeatures& r = fx.Seg().Features[rect];  // before the next block moves the records
    r[FeatureLength] = 30, r[FeatureWidth] = 12, r[FeatureAngle] = 0.6f;
    r[FeatureKCirc] = r[FeatureKRect] = 1;
  }
  // Its contour runs to column 5 and row 4, one past the last pixel (4, 3). A mark at column 5
  // would start at byte 3 * 5 = 15, right on the padding.
  fx.AddBlock(0, 0, 5, 4);  // a polygon along the whole frame
  Gen().SvgMode = 0;
  // Sync only after the last AddBlock: it sizes AreaType for the two writes below, and a later
  // change of the count would set them back to polygon.
  SyncCodeSegments(Gen());
  Gen().AreaType[circle] = AreaCircle;
  Gen().AreaType[rect] = AreaRectangle;
  WriteCurrentHtml(Gen());
  for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(fx.Pixels[row * 16 + 15], 0xAB) << "padding of row " << row;
  EXPECT_NE(fx.PixelAt(2, 1), (std::vector<std::uint8_t>{0, 0, 0})) << "the marks were drawn";
}

// Between two corners of a block the contour runs straight, so the control point is the
// midpoint and the overlay is the edge itself; the corners get magenta discs of radius 3.
TEST_F(Generator, PolygonMarksTraceStraightEdgesAndMarkTheCorners) {
  CodeFixture fx(24, 14);
  const std::uint32_t seg = fx.AddBlock(2, 2, 16, 8);
  const std::vector<std::uint32_t> V = ReducePolygon(fx.Seg(), seg, 0);
  DrawCurveOverlay(fx.Seg(), seg, V);
  const std::vector<std::uint8_t> cyan{255, 255, 0}, magenta{255, 0, 255}, none{0, 0, 0};
  // The block covers columns 2 to 17, but its contour corner lies at 2 + 16 = 18, so the edge is
  // checked up to 18.
  for (std::uint32_t x = 2; x <= 18; ++x) EXPECT_EQ(fx.PixelAt(x, 2), cyan) << "bottom edge, column " << x;
  for (std::uint32_t r = 2; r <= 10; ++r) EXPECT_EQ(fx.PixelAt(18, r), cyan) << "right edge, row " << r;
  EXPECT_EQ(fx.PixelAt(10, 6), none) << "nothing inside";
  EXPECT_EQ(fx.PixelAt(10, 3), none);

  // Drawn after the edge checks, since the discs cover the cyan around the corners.
  DrawPolygonMarks(fx.Seg(), seg, V);
  EXPECT_EQ(fx.PixelAt(18, 10), magenta);
  EXPECT_EQ(fx.PixelAt(21, 10), magenta) << "radius 3";
  EXPECT_EQ(fx.PixelAt(10, 2), cyan);
}

TEST_F(Generator, MarksNeedADisplayBuffer) {
  CodeFixture fx(4, 4);
  fx.AddBlock(0, 0, 2, 2);
  fx.Seg().DisplayBuffer = nullptr;
  Gen().SvgMode = 0;
  SyncCodeSegments(Gen());
  WriteCurrentHtml(Gen());
  // The text does not depend on the buffer: without one the marks are skipped and the area is
  // still written.
  EXPECT_NE(Gen().Code.find("<AREA SHAPE=\"POLY\""), std::string::npos);
  EXPECT_EQ(fx.Pixels, std::vector<std::uint8_t>(fx.Pixels.size(), 0));
}

}  // namespace
