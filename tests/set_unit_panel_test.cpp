// The Set Unit panel's operations: calibration by typing, the refresh, the unit name, and
// the scale's reset with every new image.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

#include "analysis/number_text.h"
#include "operations/document_commands.h"
#include "operations/edit_decimal.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "operations/set_unit_panel.h"
#include "operations/statistics_output.h"
#include "tests/image_kit.h"
#include "tests/report_fixture.h"

namespace {

// A 400 x 200 image whose current segment 2 has Area 16, Width 2 and Length 8, with the
// mouse distances 10, 20 and 40 measured.
class SetUnit : public ReportTest {
 protected:
  // Runs after the base SetUp, which makes the document these lines change. PixelCount is set with
  // Width and Height because tests also use it as the index meaning no current segment.
  void SetUp() override {
    ReportTest::SetUp();
    Segmenter& s = Seg();
    s.Width = 400, s.Height = 200, s.PixelCount = 80000;
    s.CurrentSegment = 2;
    SegmentFeatures& f = s.Features[2];
    f[FeatureArea] = 16, f[FeatureWidth] = 2, f[FeatureLength] = 8;
    LastMouseDistances() = {10, 20, 40};
    shell.OpenPanels = {PanelKind::Inspect, PanelKind::SetUnit};
  }
  const std::string& Text(UnitField field) { return SetUnitReadouts().Fields[std::size_t(field)]; }
};

// A typed length is divided by its size in pixels: 100 for the width of 400 gives 0.25, and 5 for
// the second distance of 20 gives 0.25. An area takes the square root, so 64 over 16 gives 2.
// Pixels per unit is the reciprocal, so 4 gives 0.25. Text after the number is ignored.
TEST_F(SetUnit, TypingSetsTheScaleByEachEdit) {
  const struct {
    UnitField Field;
    const char* Typed;
    float Scale;
  } cases[] = {
      {UnitField::UnitsPerPixel, "2", 2},      {UnitField::PixelsPerUnit, "4", 0.25f},
      {UnitField::ImageWidth, "100", 0.25f},   {UnitField::ImageHeight, "100", 0.5f},
      {UnitField::Point2Point, "5", 0.5f},     {UnitField::Seg2SegC, "5", 0.25f},
      {UnitField::Seg2SegM, "10", 0.25f},      {UnitField::SegmentArea, "64", 2},
      {UnitField::SegmentWidth, "1", 0.5f},    {UnitField::SegmentLength, "2", 0.25f},
      {UnitField::UnitsPerPixel, "2.5mm", 2.5f}, {UnitField::UnitsPerPixel, " +3e-1", 0.3f},
  };
  for (const auto& c : cases) {
    // Neighbouring rows can expect the same scale, such as the two that give 0.25. Starting each
    // row at 1, which no row expects, keeps an ignored edit from passing on the result of the row
    // before.
    SetUnitLength(1);
    TypeUnitField(c.Field, c.Typed);
    EXPECT_FLOAT_EQ(Seg().UnitLength, c.Scale) << UnitFieldTexts[std::size_t(c.Field)].Label << " " << c.Typed;
    EXPECT_EQ(Text(c.Field), c.Typed) << "the edit keeps the text as typed";
    // Had typing rebuilt the factors, the row with scale 2 would leave an area factor of 4 here.
    EXPECT_EQ(Seg().FeatureUnitFactors[FeatureArea], 1) << "the factors wait for the refresh";
  }
}

// Zero, empty text and words all read as 0, and so does "inf". As pixels per unit, 0 has no finite
// reciprocal. 1e99 is an ordinary double but too large for a float, while 1e-99 becomes 0 as one,
// and its reciprocal is too large again. A width of -100 would give -0.25.
TEST_F(SetUnit, OnlyAFiniteScaleAboveZeroIsApplied) {
  const struct {
    UnitField Field;
    const char* Typed;
  } cases[] = {
      {UnitField::PixelsPerUnit, "0"},   {UnitField::PixelsPerUnit, ""},     {UnitField::PixelsPerUnit, "-3"},
      {UnitField::PixelsPerUnit, "abc"}, {UnitField::UnitsPerPixel, "0"},    {UnitField::UnitsPerPixel, ""},
      {UnitField::UnitsPerPixel, "-3"},  {UnitField::UnitsPerPixel, "abc"},  {UnitField::UnitsPerPixel, "inf"},
      {UnitField::UnitsPerPixel, "1e99"}, {UnitField::UnitsPerPixel, "1e-99"}, {UnitField::PixelsPerUnit, "1e-99"},
      // Only the first 10 characters count: "0.00000000" is 0.
      {UnitField::UnitsPerPixel, "0.000000005"}, {UnitField::ImageWidth, "-100"},
  };
  // Set once, before the loop: a row that wrongly applies its value fails at its own text, and the
  // scale of 3 must survive all the rows together.
  SetUnitLength(3);
  for (const auto& c : cases) {
    TypeUnitField(c.Field, c.Typed);
    EXPECT_EQ(Seg().UnitLength, 3) << UnitFieldTexts[std::size_t(c.Field)].Label << " \"" << c.Typed << "\"";
  }
}

// These edits divide the typed number by a measured pixel length, so a length of 0 would give an
// infinite scale. The edit must then change nothing.
TEST_F(SetUnit, AZeroDivisorOrNoCurrentSegmentLeavesTheScale) {
  SetUnitLength(3);
  // A thin bar has no width, a tiny segment no length; no distance was measured yet.
  Seg().Features[2][FeatureWidth] = 0;
  Seg().Features[2][FeatureLength] = 0;
  // The empty braces set the three distances back to 0, the state before any measurement.
  LastMouseDistances() = {};
  for (UnitField field : {UnitField::SegmentWidth, UnitField::SegmentLength, UnitField::Point2Point,
                          UnitField::Seg2SegC, UnitField::Seg2SegM}) {
    TypeUnitField(field, "5");
    EXPECT_EQ(Seg().UnitLength, 3) << UnitFieldTexts[std::size_t(field)].Label;
  }
  // PixelCount is one past the last possible segment index and stands for no current segment.
  // Segment 2 still has Area 16, so using it by mistake would turn the typed 5 into a scale of
  // about 0.56 and fail the test.
  Seg().CurrentSegment = Seg().PixelCount;
  TypeUnitField(UnitField::SegmentArea, "5");
  EXPECT_EQ(Seg().UnitLength, 3);
}

// The scale applies once to lengths and twice to areas: 100 * 2 * 2 is 400, 12 * 2 is 24 and 40 *
// 2 is 80. Aspect is a ratio and the blue mean a colour value, so both keep their numbers.
TEST_F(SetUnit, UnitsPerPixelTwoMakesAnAreaOfAHundredReadFourHundred) {
  SegmentFeatures& f = Seg().Features[2];
  f[FeatureArea] = 100, f[FeaturePerimeter] = 40, f[FeatureLength] = 12, f[FeatureAspect] = 1.5f, f[FeatureBlueMean] = 50;
  Seg().FeatureShown.assign(FeatureCount, 0);
  for (int k : {FeatureArea, FeatureBlueMean, FeatureLength, FeatureAspect, FeaturePerimeter}) Seg().FeatureShown[std::size_t(k)] = 1;
  TypeUnitField(UnitField::UnitsPerPixel, "2");
  // Typing has only set the scale. The refresh rebuilds the factors and then the texts of both
  // this panel and the Inspect panel, so the checks below depend on it.
  RefreshSetUnit();
  const std::vector<std::string> expected = {
      "400   " + std::string(FeatureNames[FeatureArea]), "50   " + std::string(FeatureNames[FeatureBlueMean]),
      "24   " + std::string(FeatureNames[FeatureLength]), "1.5   " + std::string(FeatureNames[FeatureAspect]),
      "80   " + std::string(FeatureNames[FeaturePerimeter])};
  EXPECT_EQ(InspectReadouts().FeatureLines, expected);
  // The Set Unit panel's own edits must agree with the Inspect lines, since both show the same
  // segment in the same units.
  EXPECT_EQ(Text(UnitField::SegmentArea), "400");
  EXPECT_EQ(Text(UnitField::SegmentLength), "24");
}

// Typing 100 for 400 pixels gives 0.25, and the rest follows from it: the height 200 reads 50, the
// distances 10, 20 and 40 read 2.5, 5 and 10, Width 2 reads 0.5 and Length 8 reads 2. Area 16 is
// multiplied by 0.0625 and reads 1.
TEST_F(SetUnit, TheRefreshShowsEveryQuantityWithFourDigits) {
  TypeUnitField(UnitField::ImageWidth, "100");
  EXPECT_EQ(Seg().UnitLength, 0.25f);
  RefreshSetUnit();
  const std::pair<UnitField, const char*> shown[] = {
      {UnitField::UnitsPerPixel, "0.25"}, {UnitField::PixelsPerUnit, "4"}, {UnitField::ImageWidth, "100"},
      {UnitField::ImageHeight, "50"},     {UnitField::Point2Point, "2.5"}, {UnitField::Seg2SegC, "5"},
      {UnitField::Seg2SegM, "10"},        {UnitField::SegmentArea, "1"},   {UnitField::SegmentWidth, "0.5"},
      {UnitField::SegmentLength, "2"}};
  for (const auto& [field, text] : shown) EXPECT_EQ(Text(field), text) << UnitFieldTexts[std::size_t(field)].Label;
  // The area factor is the scale squared, 0.25 * 0.25.
  EXPECT_EQ(Seg().FeatureUnitFactors[FeatureArea], 0.0625f);
  EXPECT_EQ(InspectReadouts().Point2Point, "2.5");
  EXPECT_EQ(InspectReadouts().Seg2SegMax, "10");

  // Parsing stops at the slash, so "1/3" means 1 and not a third. The refresh therefore shows 1
  // pixel per unit, not 3.
  TypeUnitField(UnitField::UnitsPerPixel, "1/3");
  RefreshSetUnit();
  EXPECT_EQ(Text(UnitField::PixelsPerUnit), "1");
  // A real third is set directly, since no typed decimal gives it exactly. It shows the rounding
  // to four significant digits: 0.33333 reads 0.3333, and the width 400 / 3 reads 133.3.
  SetUnitLength(1.0f / 3.0f);
  RefreshSetUnit();
  EXPECT_EQ(Text(UnitField::UnitsPerPixel), "0.3333");
  EXPECT_EQ(Text(UnitField::ImageWidth), "133.3");
}

// The refresh has no segment to compute these three edits from, so it leaves them alone: the typed
// 7 stays and the area edit, never filled, stays empty. The edits that need no segment still
// follow the scale, with 2 units per pixel giving 0.5 pixels per unit.
TEST_F(SetUnit, WithoutACurrentSegmentTheSegmentEditsKeepTheirText) {
  Seg().CurrentSegment = Seg().PixelCount;
  TypeUnitField(UnitField::SegmentWidth, "7");
  TypeUnitField(UnitField::UnitsPerPixel, "2");
  RefreshSetUnit();
  EXPECT_EQ(Text(UnitField::SegmentWidth), "7");
  EXPECT_EQ(Text(UnitField::SegmentArea), "");
  EXPECT_EQ(Text(UnitField::UnitsPerPixel), "2");
  EXPECT_EQ(Text(UnitField::PixelsPerUnit), "0.5");
}

TEST_F(SetUnit, TheRefreshRewritesTheReportInTheNewUnits) {
  doc.PathName = TempPath("set_unit_cells.bmp");
  const std::string report = doc.PathName + ".txt";
  // A report left by an earlier run must not be mistaken for one written here.
  std::remove(report.c_str());
  Seg().FeatureShown.assign(FeatureCount, 0);
  Seg().FeatureShown[FeatureArea] = 1;
  // The fixture gives feature k of segment n the value 10 * n + k. Area is feature 0, so segment 3
  // has 30 square pixels, and 30 * 2 * 2 = 120 after the refresh.
  Select({3});
  SetOutputFile(true);
  EXPECT_EQ(ReadWholeFile(report), "#\t\t" + std::string(FeatureNames[FeatureArea]) + "\t\n3\t\t3.000000e+01\t\n");
  TypeUnitField(UnitField::UnitsPerPixel, "2");
  EXPECT_NE(ReadWholeFile(report).find("3.000000e+01"), std::string::npos) << "typing alone writes nothing";
  RefreshSetUnit();
  EXPECT_EQ(ReadWholeFile(report), "#\t\t" + std::string(FeatureNames[FeatureArea]) + "\t\n3\t\t1.200000e+02\t\n");
  std::remove(report.c_str());
}

TEST_F(SetUnit, WithoutADocumentThePanelShowsNothingAndChangesNothing) {
  // Fills the edits first, so that finding them empty further down proves they were cleared and
  // not merely never written.
  RefreshSetUnit();
  ASSERT_FALSE(Text(UnitField::PixelsPerUnit).empty());
  // Seg() still reaches the fixture's segmenter, so the checks below can see whether an operation
  // changed the document although none was current.
  CurrentDocument = nullptr;
  SetUnitPanelOpened();
  for (const std::string& text : SetUnitReadouts().Fields) EXPECT_EQ(text, "");
  TypeUnitField(UnitField::UnitsPerPixel, "2");
  TypeUnitName("mm");
  RefreshSetUnit();
  EXPECT_EQ(Seg().UnitLength, 1);
  EXPECT_EQ(Seg().UnitName, "");
  EXPECT_EQ(Text(UnitField::UnitsPerPixel), "");
}

// The name is cut to length when typed and stored with the segmenter. The readouts take it at the
// refresh, plain for lengths, with a superscript two for areas and a superscript three for third
// moments.
TEST_F(SetUnit, TheUnitNameIsKeptPerDocumentAndShownBesideTheReadouts) {
  TypeUnitName("millimetre");
  EXPECT_EQ(Seg().UnitName, "milli") << "at most 5 characters";
  TypeUnitName("\xc2\xb5m");  // µm: two characters in three bytes
  EXPECT_EQ(Seg().UnitName, "\xc2\xb5m");
  TypeUnitName("mm");
  Select({1});
  TypeUnitField(UnitField::UnitsPerPixel, "0.5");
  RefreshSetUnit();
  const InspectTexts& t = InspectReadouts();
  EXPECT_EQ(t.LengthUnit, "mm");
  EXPECT_EQ(t.AreaUnit, "mm\xc2\xb2");
  // Shown: the three colour means, which have no unit.
  EXPECT_EQ(t.FeatureUnits, (std::vector<std::string>{"", "", ""}));
  // FeatureUnits has one entry for each shown feature, in feature order. The moment comes after
  // the colour means, so its unit is the last entry.
  Seg().FeatureShown[FeatureMomentXXX] = 1;
  RefreshSetUnit();
  EXPECT_EQ(InspectReadouts().FeatureUnits.back(), "mm\xc2\xb3");

  // A second document starts without a name, so the one typed above belongs to its own document
  // and is not shared.
  CurrentDoc other;
  EXPECT_EQ(other.Seg.UnitName, "");
  CurrentDocument = &doc;
  EXPECT_EQ(Seg().UnitName, "mm");
}

// The scale belongs to one image. Analysing a new frame again keeps it, while a reload or an open
// goes back to 1 with no name, even when the path is the same.
TEST(UnitScale, EveryNewImageAndReloadMeasureInPixelsAndACameraFrameKeepsTheScale) {
  RecordingShell shell;
  const std::string path = TempPath("unit_scale.bmp");
  // A bright strip over the first four pixels of row 0.
  ASSERT_TRUE(WriteGreyBmp(path, 8, 4, [](std::uint32_t x, std::uint32_t y) { return std::uint8_t(x < 4 && y == 0 ? 200 : 30); }));
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, path));
  Segmenter& s = doc.Seg;
  ASSERT_GT(s.SegmentCount, 0u);
  // Assigning UnitLength does not touch the factors, so they are rebuilt here. The area factor
  // becomes 9 and that of the third moment 27, both easy to tell from the 1 expected after a
  // reset.
  const auto calibrate = [&s] {
    s.UnitLength = 3;
    s.UnitName = "mm";
    RebuildUnitFactors(s);
  };
  calibrate();
  Retrace(doc, CurrentAnalysisOptions());
  EXPECT_EQ(s.UnitLength, 3) << "a camera frame keeps the calibration";
  EXPECT_EQ(s.FeatureUnitFactors[FeatureArea], 9);
  EXPECT_EQ(s.UnitName, "mm");
  ASSERT_TRUE(ReloadDocument(doc));
  EXPECT_EQ(s.UnitLength, 1);
  EXPECT_EQ(s.FeatureUnitFactors[FeatureArea], 1);
  EXPECT_EQ(s.UnitName, "");
  // The reload has just reset everything. Without calibrating again, the open below would start
  // from a scale of 1 and its checks would pass whatever it did.
  calibrate();
  ASSERT_TRUE(OpenDocumentFile(doc, path));
  EXPECT_EQ(s.UnitLength, 1);
  EXPECT_EQ(s.FeatureUnitFactors[FeatureMomentXXX], 1);
  EXPECT_EQ(s.UnitName, "");
  std::remove(path.c_str());
}

// The longest valid start of the text counts. An exponent without digits is dropped, so "1e+"
// reads 1, and a comma ends the number, so "12,5" reads 12. Hexadecimal, "inf" and "nan" are not
// recognised and give 0, as does text with no digits.
TEST(ParseLeadingDecimal, ReadsTheNumberAtTheStartOfTheText) {
  const struct {
    const char* Text;
    double Value;
  } cases[] = {{"2.5mm", 2.5}, {"", 0},      {"abc", 0},   {"-3", -3},   {" 1e2", 100}, {".5", 0.5},
               {"4.", 4},      {"1e", 1},    {"1e+", 1},   {"2E-1x", 0.2}, {"inf", 0}, {"nan", 0},
               {"0x10", 0},    {"-", 0},     {"+.", 0},    {"1e-999", 0}, {"12,5", 12}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseLeadingDecimal(c.Text, 10), c.Value) << '"' << c.Text << '"';
  // A number too large for a double gives NaN rather than infinity, while one too small, 1e-999
  // above, gives 0. Callers must test the result for being finite.
  EXPECT_TRUE(std::isnan(ParseLeadingDecimal("1e999", 10)));
  // The second argument limits how many characters are read, and the rest are ignored rather than
  // rejected: 13 digits are cut to the first 10.
  EXPECT_DOUBLE_EQ(ParseLeadingDecimal("1234567890123", 10), 1234567890);
  EXPECT_DOUBLE_EQ(ParseLeadingDecimal("12345", 3), 123);
}

}  // namespace
