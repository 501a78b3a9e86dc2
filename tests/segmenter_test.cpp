/*
 * Checks row packing, label lookup, unit scaling, the current document pointer and the settings
 * reset on small hand-filled objects. The current document and the settings are shared by the
 * whole test program, so the tests that change them end with a null document and the start values,
 * which later tests rely on.
 */
#include <gtest/gtest.h>

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "tests/test_support.h"

namespace {

// A display row is 3 * Width bytes rounded up to a multiple of 4: width 5 gives 15 bytes, 1 of
// padding and a stride of 16.
struct RowCase { std::uint32_t Width; std::int32_t Padding, Stride; };

TEST(MakePackedImage, RowPaddingAndStrideFollowTheWidth) {
  for (const RowCase c : {RowCase{1, 1, 4}, RowCase{4, 0, 12}, RowCase{3, 3, 12}, RowCase{5, 1, 16}}) {
    std::vector<std::uint8_t> rows(std::size_t(c.Stride) * 2, 0);
    for (std::uint32_t x = 0; x < 3 * c.Width; ++x) rows[x] = std::uint8_t(x + 1), rows[std::size_t(c.Stride) + x] = std::uint8_t(100 + x);
    Segmenter s;
    s.DisplayBuffer = rows.data();
    s.Width = c.Width;
    s.Height = 2;
    MakePackedImage(s);
    EXPECT_EQ(s.RowPadding, c.Padding) << "width " << c.Width;
    EXPECT_EQ(s.RowStride, c.Stride) << "width " << c.Width;
    ASSERT_EQ(s.PackedImage.size(), 6 * c.Width);
    EXPECT_EQ(s.PackedImage[0], 1);
    EXPECT_EQ(s.PackedImage[3 * c.Width], 100) << "second row starts after the padding";
    // Packed offsets skip the padding and display offsets count it, so the first byte of row 1
    // maps to the stride.
    EXPECT_EQ(DisplayOffset(s, 3 * c.Width), std::size_t(c.Stride));
  }
}

TEST(Segmenter, LabelAtAnswersPixelCountBeforeSegmentationAndOutside) {
  Segmenter s;
  s.Width = 2, s.Height = 2, s.PixelCount = 4;
  // With an empty map the answer is the pixel count, 4, which cannot be a label because labels
  // here run from 0 to 3.
  EXPECT_EQ(LabelAt(s, 0), 4u);
  s.LabelMap = {0, 1, 2, 3};
  EXPECT_EQ(LabelAt(s, 3), 3u);
  EXPECT_EQ(LabelAt(s, 4), 4u);
}

TEST(Segmenter, UnitFactorsFollowThePowerOfEachFeature) {
  Segmenter s;
  s.UnitLength = 2;
  RebuildUnitFactors(s);
  EXPECT_EQ(s.FeatureUnitFactors[FeatureArea], 4);
  EXPECT_EQ(s.FeatureUnitFactors[FeaturePerimeter], 2);
  EXPECT_EQ(s.FeatureUnitFactors[FeatureRowMean], 2);
  EXPECT_EQ(s.FeatureUnitFactors[FeatureBlueMean], 1);
  // These features scale with the cube of the unit length: 2 * 2 * 2 = 8.
  for (int k = 30; k < 34; ++k) EXPECT_EQ(s.FeatureUnitFactors[k], 8) << k;
}

TEST(Segmenter, ADocumentIsMadeCurrentOnlyByItsWindowOrACommand) {
  CTilvaxDoc other;
  {
    CTilvaxDoc doc;
    EXPECT_EQ(CurrentDocument, nullptr) << "a window or a document command makes a document current";
    CurrentDocument = &doc;
    EXPECT_EQ(CurrentSegmenter(), &doc.Seg);
    EXPECT_EQ(doc.Seg.OwnerDocument, &doc);
    CurrentDocument = &other;
  }
  // Documents analysed on other threads come and go without touching the panels' document.
  EXPECT_EQ(CurrentDocument, &other);
  // The pointer must not outlive the local document it points to.
  CurrentDocument = nullptr;
}

TEST(Settings, ResetRestoresTheStartValues) {
  AppSettings().SelectedContourStyle = ContourStyle::NoContour;
  AppSettings().SelectCriteria[CriterionArea].Enabled = true;
  ResetSettings();
  EXPECT_EQ(AppSettings().SelectedContourStyle, ContourStyle::Red);
  EXPECT_EQ(AppSettings().RejectedContourStyle, ContourStyle::Blue);
  EXPECT_FALSE(AppSettings().SelectCriteria[CriterionArea].Enabled);
  EXPECT_EQ(AppSettings().SelectCriteria[CriterionIsHole].Threshold, 1.0f);
  EXPECT_EQ(AppSettings().SelectCriteria[CriterionAspect].Threshold, 0.0f);
}

}  // namespace
