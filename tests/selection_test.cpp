/*
 * Checks which segments end up selected by the criteria, the buttons and the routed slider, and
 * that flags, count and area change together. The fixture tests share one hand-made document,
 * which is also the current one, so functions taking a segmenter and panel functions taking none
 * work on the same data. Criteria, routing and drag state live in the global settings, while the
 * recording shell notes repaints and panel refreshes. A typical test sets features and settings,
 * triggers one action and compares the flags with values worked out by hand.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "analysis/selection.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/inspect_panel.h"
#include "operations/select_panel.h"
#include "operations/selection_operations.h"
#include "tests/test_support.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Three segments A, B, C covering a 15-pixel image with areas 3, 5 and 7. No display
// buffer: RenderDisplay then only asks for a repaint, which the recording shell counts.
// Written by hand, not traced: the tests set feature values (NaN among them) that no
// picture gives.
void MakeThreeSegments(Segmenter& s) {
  s.Width = 5, s.Height = 3, s.PixelCount = 15;
  s.SegmentCount = 3;
  // One entry more than there are segments: the differences 3 - 0, 8 - 3 and 15 - 8 are the areas
  // set below, so the pixel ranges and the area feature agree.
  s.SegmentPixelStart = {0, 3, 8, 15};
  s.Features.assign(3, SegmentFeatures{});
  s.Features[0][FeatureArea] = 3, s.Features[1][FeatureArea] = 5, s.Features[2][FeatureArea] = 7;
  s.SegmentValue = {0, 0, 0};
  s.TouchesBorder = {0, 0, 0};
}

// Builds the byte-per-segment form of Selected from plain 0 and 1, in the order A, B, C.
std::vector<std::uint8_t> Flags(std::initializer_list<int> bits) {
  std::vector<std::uint8_t> flags;
  for (int b : bits) flags.push_back(std::uint8_t(b));
  return flags;
}

class Selection : public ::testing::Test {
 protected:
  void SetUp() override { MakeThreeSegments(doc.Seg); }
  Segmenter& Seg() { return doc.Seg; }

  // Declared before the document, so it is constructed first and still exists while the document
  // is destroyed.
  RecordingShell shell;
  CurrentDoc doc;
};

// Every criterion on A (test holds), B (test fails, at the threshold for the strict and
// the non-strict comparisons) and C (NaN feature, NaN decision value, no border pixel).
struct CriterionCase {
  int Criterion;
  int Feature;  // -1: not a feature
  float Threshold;
  float HoldsValue, FailsValue;
};

TEST_F(Selection, EveryCriterionSelectsByItsTestOverAndUnderWithNaNFailingTheTest) {
  // Columns are criterion, feature, threshold, the value for A and the value for B. Where B equals
  // the threshold, the row proves a strict comparison: an area of 4 is not over 4.
  const CriterionCase cases[] = {
      {CriterionIsHole, FeatureDepth, 1, 1, 0},  // threshold <= Depth holds at equality
      {CriterionHasHole, FeatureHoles, 2, 3, 1},
      {CriterionAspect, FeatureAspect, 1.5f, 1.6f, 1.5f},  // strict: equal fails
      {CriterionElliptic, FeatureEllipticity, 0.5f, 0.9f, 0.5f},
      {CriterionRect, FeatureRectangularity, 0.7f, 0.8f, 0.7f},
      {CriterionArea, FeatureArea, 4, 6, 4},
      {CriterionLength, FeatureLength, 3, 3.5f, 3},
      {CriterionWidth, FeatureWidth, 2, 2.25f, 2},
      {CriterionTresh, -1, 0, 50.5f, 50},  // level 0 + (200 - 0) * 0.25 = 50
      {CriterionBorder, -1, 0, 1, 0},
  };
  for (const CriterionCase& c : cases) {
    for (const bool over : {true, false}) {
      ResetSettings();
      // Clears the features, decision values and border flags of the previous pass, so only the
      // criterion under test can tell the segments apart.
      MakeThreeSegments(Seg());
      Segmenter& s = Seg();
      if (c.Feature >= 0) {
        s.Features[0][std::size_t(c.Feature)] = c.HoldsValue;
        s.Features[1][std::size_t(c.Feature)] = c.FailsValue;
        s.Features[2][std::size_t(c.Feature)] = NaN;
      } else if (c.Criterion == CriterionTresh) {
        s.DecisionMin = 0, s.DecisionMax = 200;
        AppSettings().ThresholdFraction = 0.25f;
        s.SegmentValue = {c.HoldsValue, c.FailsValue, NaN};
      } else {
        s.TouchesBorder = {1, 0, 0};
      }
      SelectCriterion& criterion = AppSettings().SelectCriteria[std::size_t(c.Criterion)];
      criterion.Enabled = true;
      criterion.Over = over;
      criterion.Threshold = c.Threshold;
      SelectByCriteria(s);
      // Under is the negation of the Over test, not a comparison of its own. NaN fails every
      // ordered comparison, so C is never selected by Over and is selected by Under.
      const auto expected = over ? Flags({1, 0, 0}) : Flags({0, 1, 1});
      EXPECT_EQ(s.Selected, expected) << "criterion " << c.Criterion << (over ? " Over" : " Under");
      EXPECT_EQ(s.SelectedCount, over ? 1u : 2u) << "criterion " << c.Criterion;
      // The areas are read back rather than assumed to be 3, 5 and 7, because the area criterion's
      // own row overwrites them with 6, 4 and NaN. Its Under pass then sums 4 + NaN.
      const float areaA = s.Features[0][FeatureArea], areaB = s.Features[1][FeatureArea];
      const float areaC = s.Features[2][FeatureArea];
      const float area = over ? areaA : areaB + areaC;
      // NaN is not equal to itself, so an equality check would fail even for the right result.
      if (std::isnan(area)) EXPECT_TRUE(std::isnan(s.SelectedArea)) << "criterion " << c.Criterion;
      else EXPECT_FLOAT_EQ(s.SelectedArea, area) << "criterion " << c.Criterion;
    }
  }
}

// With nothing enabled the result is an empty selection, although "all enabled criteria hold"
// would be true of every segment.
TEST_F(Selection, NoEnabledCriterionRejectsEverySegmentWhateverOverSays) {
  for (SelectCriterion& c : AppSettings().SelectCriteria) c.Over = true;
  SelectByCriteria(Seg());
  EXPECT_EQ(Seg().Selected, Flags({0, 0, 0}));
  EXPECT_EQ(Seg().SelectedCount, 0u);
  EXPECT_EQ(Seg().SelectedArea, 0.0f);
}

TEST_F(Selection, EnabledCriteriaAllMustHold) {
  // Area over 4 keeps B and C; Border under drops B, the one touching the border.
  Seg().TouchesBorder = {0, 1, 0};
  auto& criteria = AppSettings().SelectCriteria;
  // The fields are Enabled, Over and Threshold, in that order. A, with area 3, already fails here,
  // and the border criterion alone would have kept it.
  criteria[CriterionArea] = {true, true, 4.0f};
  criteria[CriterionBorder] = {true, false, 0.0f};
  SelectByCriteria(Seg());
  EXPECT_EQ(Seg().Selected, Flags({0, 0, 1}));
  EXPECT_EQ(Seg().SelectedCount, 1u);
  EXPECT_EQ(Seg().SelectedArea, 7.0f);
}

// Every area is above 0, so the strict test holds for all three segments: Under, its negation,
// keeps none, and Over keeps 3 + 5 + 7 = 15 pixels.
TEST_F(Selection, AreaUnderZeroSelectsNothingAndOverZeroEverything) {
  AppSettings().SelectCriteria[CriterionArea].Enabled = true;
  SelectByCriteria(Seg());
  EXPECT_EQ(Seg().SelectedCount, 0u);
  AppSettings().SelectCriteria[CriterionArea].Over = true;
  SelectByCriteria(Seg());
  EXPECT_EQ(Seg().SelectedCount, 3u);
  EXPECT_EQ(Seg().SelectedArea, 15.0f);
}

TEST_F(Selection, AllNoneAndRevertKeepCountAndAreaInStepWithTheFlags) {
  Segmenter& s = Seg();
  const auto countsMatchFlags = [&s](const char* step) {
    // The recount works on a copy, so it cannot repair a stale count or area in the segmenter
    // being checked.
    Segmenter recount = s;
    CountSelection(recount);
    EXPECT_EQ(s.SelectedCount, recount.SelectedCount) << step;
    EXPECT_EQ(s.SelectedArea, recount.SelectedArea) << step;
  };
  SelectAll(s);
  EXPECT_EQ(s.Selected, Flags({1, 1, 1}));
  EXPECT_EQ(s.SelectedCount, 3u);
  EXPECT_EQ(s.SelectedArea, 15.0f);
  countsMatchFlags("All");

  s.Selected = Flags({0, 1, 0});
  // The flags were written directly, so count and area must be brought in step before the
  // inversion. B alone has area 5; its complement, A and C, has 3 + 7 = 10.
  CountSelection(s);
  InvertSelection(s);
  EXPECT_EQ(s.Selected, Flags({1, 0, 1}));
  EXPECT_EQ(s.SelectedCount, 2u);
  EXPECT_EQ(s.SelectedArea, 10.0f);
  countsMatchFlags("Revert");
  InvertSelection(s);
  EXPECT_EQ(s.Selected, Flags({0, 1, 0}));
  EXPECT_EQ(s.SelectedCount, 1u);
  EXPECT_EQ(s.SelectedArea, 5.0f);

  SelectNone(s);
  EXPECT_EQ(s.Selected, Flags({0, 0, 0}));
  EXPECT_EQ(s.SelectedCount, 0u);
  EXPECT_EQ(s.SelectedArea, 0.0f);
  // One repaint for All, two for the two inversions and one for None; CountSelection adds none.
  EXPECT_EQ(shell.Repaints, 4) << "each button renders";
}

TEST_F(Selection, ButtonsLeaveTheCriteriaSoTheNextComputationReplacesTheirResult) {
  AppSettings().SelectCriteria[CriterionArea] = {true, true, 6.0f};
  SelectAll(Seg());
  EXPECT_TRUE(AppSettings().SelectCriteria[CriterionArea].Enabled);
  SelectByCriteria(Seg());
  // Only C, with area 7, exceeds 6, so nothing of the earlier All survives the recomputation.
  EXPECT_EQ(Seg().Selected, Flags({0, 0, 1}));
}

// An empty flag vector counts as nothing selected, so its inversion is a full vector of ones, not
// another empty one.
TEST_F(Selection, RevertBeforeAnySelectionSelectsEverySegment) {
  ASSERT_TRUE(Seg().Selected.empty());
  InvertSelection(Seg());
  EXPECT_EQ(Seg().Selected, Flags({1, 1, 1}));
  EXPECT_EQ(Seg().SelectedCount, 3u);
  EXPECT_EQ(Seg().SelectedArea, 15.0f);
}

TEST_F(Selection, AllOnAnUnsegmentedImageSelectsNoArea) {
  Segmenter& s = Seg();
  // The pixel count stays 15 and the old features remain, so an area taken from either of them
  // instead of the segments would show up here.
  s.SegmentCount = 0;
  SelectAll(s);
  EXPECT_EQ(s.SelectedCount, 0u);
  EXPECT_EQ(s.SelectedArea, 0.0f) << "no segment, no selected pixel";
}

TEST_F(Selection, ButtonsRefreshTheInspectPanelOnlyWhileItIsOpen) {
  SelectAll(Seg());
  // While the panel is closed the buttons neither refresh it nor fill its read-outs, which stay
  // empty until the next button press with the panel open.
  EXPECT_TRUE(shell.Refreshes.empty());
  EXPECT_EQ(InspectReadouts().Selected, "");
  shell.OpenPanels = {PanelKind::Inspect};
  SelectAll(Seg());
  EXPECT_FALSE(shell.Refreshes.empty());
  EXPECT_EQ(InspectReadouts().Selected, "3");
  EXPECT_EQ(InspectReadouts().AreaSum, "15");
  EXPECT_EQ(InspectReadouts().Total, "") << "the buttons show only their own read-outs";
  SelectNone(Seg());
  EXPECT_EQ(InspectReadouts().Selected, "0");
  EXPECT_EQ(InspectReadouts().AreaSum, "0");
  for (PanelKind kind : shell.Refreshes) EXPECT_EQ(kind, PanelKind::Inspect);
}

TEST_F(Selection, RefreshSelectionRecomputesReadsOutRendersAndRefreshesTheCodePanel) {
  shell.OpenPanels = {PanelKind::Inspect, PanelKind::HtmlSvgCode};
  AppSettings().SelectCriteria[CriterionArea] = {true, true, 4.0f};
  RefreshSelection();
  EXPECT_EQ(Seg().Selected, Flags({0, 1, 1}));
  EXPECT_EQ(shell.Repaints, 1);
  EXPECT_EQ(InspectReadouts().Selected, "2");
  // B and C are over 4, and their areas add up to 5 + 7 = 12.
  EXPECT_EQ(InspectReadouts().AreaSum, "12");
  ASSERT_FALSE(shell.Refreshes.empty());
  EXPECT_EQ(shell.Refreshes.front(), PanelKind::Inspect) << "the read-outs before the code panel";
  EXPECT_EQ(shell.Refreshes.back(), PanelKind::HtmlSvgCode);
}

// Uses no fixture, because the fixture would make its document current. Checkbox and radio changes
// are kept for a later document, whereas Set does not enter routing.
TEST(SelectionWithoutDocument, PanelActionsOnlyStoreTheirSetting) {
  RecordingShell shell;
  ASSERT_EQ(CurrentDocument, nullptr);
  SelectPanelToggle(CriterionArea);
  SelectPanelSetOver(CriterionArea, true);
  SelectPanelAll();
  SelectPanelSet(3);
  EXPECT_TRUE(AppSettings().SelectCriteria[CriterionArea].Enabled);
  EXPECT_TRUE(AppSettings().SelectCriteria[CriterionArea].Over);
  EXPECT_FALSE(AppSettings().SliderSetsSelection) << "Set needs a document";
  EXPECT_EQ(shell.Repaints, 0);
}

TEST_F(Selection, PanelCheckboxAndRadiosToggleAndReselect) {
  SelectPanelToggle(CriterionArea);
  EXPECT_TRUE(SelectPanelRowControlsEnabled(CriterionArea));
  EXPECT_EQ(Seg().SelectedCount, 0u) << "Area under 0";
  SelectPanelSetOver(CriterionArea, true);
  EXPECT_EQ(Seg().SelectedCount, 3u);
  SelectPanelToggle(CriterionArea);
  EXPECT_FALSE(SelectPanelRowControlsEnabled(CriterionArea));
  // Over is still set, but with the only criterion disabled the selection is empty again. Each of
  // the three panel actions repainted once.
  EXPECT_EQ(Seg().SelectedCount, 0u);
  EXPECT_EQ(shell.Repaints, 3);
}

TEST_F(Selection, PanelButtonsActOnTheCurrentDocument) {
  SelectPanelAll();
  EXPECT_EQ(Seg().SelectedCount, 3u);
  SelectPanelRevert();
  EXPECT_EQ(Seg().SelectedCount, 0u);
  // Selects everything again, so that None has something to clear; after Revert the count was
  // already 0.
  SelectPanelAll();
  SelectPanelNone();
  EXPECT_EQ(Seg().SelectedCount, 0u);
}

TEST(SelectPanelText, LeadingIntegerOfTheFirstTenCharacters) {
  struct Case { const char* Text; std::uint32_t Value; };
  // Parsing stops at the first character that is not a digit. A negative number wraps round modulo
  // 2^32, so -1 becomes 4294967295. Eleven digits are cut to the first ten, giving 1234567890,
  // while ten nines fit the length but not 32 bits and stop at the maximum.
  const Case cases[] = {
      {"12", 12}, {"", 0}, {"abc", 0}, {"7x3", 7}, {"-1", 4294967295u}, {"-2", 4294967294u},
      {"12345678901", 1234567890u}, {"9999999999", 4294967295u}, {" 5", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseThresholdText(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST_F(Selection, EditBoxStoresZeroWithoutRecomputingAndTheNextChangeAppliesIt) {
  Segmenter& s = Seg();
  s.Features[0][FeatureDepth] = 0, s.Features[1][FeatureDepth] = 1, s.Features[2][FeatureDepth] = 2;
  SelectPanelToggle(CriterionIsHole);
  SelectPanelSetOver(CriterionIsHole, true);
  EXPECT_EQ(s.Selected, Flags({0, 1, 1})) << "default threshold 1: Depth >= 1";
  EXPECT_EQ(SelectPanelThresholdText(CriterionIsHole), "1");
  const int repaints = shell.Repaints;
  SelectPanelEditThreshold(CriterionIsHole, "0");
  EXPECT_EQ(AppSettings().SelectCriteria[CriterionIsHole].Threshold, 0.0f);
  EXPECT_EQ(shell.Repaints, repaints);
  EXPECT_EQ(s.Selected, Flags({0, 1, 1})) << "not recomputed yet";
  // Over was already true; setting it again serves only to trigger the recomputation that picks up
  // the stored 0. A nonzero edit, as with 2 below, reselects at once.
  SelectPanelSetOver(CriterionIsHole, true);
  EXPECT_EQ(s.Selected, Flags({1, 1, 1}));
  SelectPanelEditThreshold(CriterionIsHole, "2");
  EXPECT_EQ(s.Selected, Flags({0, 0, 1}));
}

TEST_F(Selection, NegativeHasHoleThresholdMakesOverSelectNothingAndUnderEverything) {
  Seg().Features[0][FeatureHoles] = 3;
  SelectPanelToggle(CriterionHasHole);
  SelectPanelSetOver(CriterionHasHole, true);
  // The text wraps to the largest 32-bit value, which no hole count here reaches. Over therefore
  // fails for every segment, and Under, its negation, holds for every one.
  SelectPanelEditThreshold(CriterionHasHole, "-1");
  EXPECT_EQ(Seg().SelectedCount, 0u);
  EXPECT_EQ(SelectPanelThresholdText(CriterionHasHole), "4294967295");
  SelectPanelSetOver(CriterionHasHole, false);
  EXPECT_EQ(Seg().SelectedCount, 3u);
}

// The routed trackbar: values of the routed feature on A, B, C.
class SliderRouting : public Selection {
 protected:
  void SetUp() override {
    // Must come first: it sizes the feature table that the loop indexes, and it would reset these
    // values if it ran later.
    Selection::SetUp();
    for (std::size_t i = 0; i < 3; ++i) {
      // C has no aspect, so the routed range comes from A and B alone and runs from 1 to 161.
      Seg().Features[i][FeatureAspect] = std::array<float, 3>{1, 161, NaN}[i];
      Seg().Features[i][FeatureEllipticity] = std::array<float, 3>{0.2f, 0.6f, 1}[i];
    }
  }
};

TEST_F(SliderRouting, SetButtonEntersRoutingAndDisablesTheSliderActionControls) {
  shell.OpenPanels = {PanelKind::SliderAction};
  SelectPanelSet(2);
  EXPECT_TRUE(AppSettings().SliderSetsSelection);
  EXPECT_EQ(AppSettings().SliderCriterion, 2);
  EXPECT_EQ(shell.Refreshes, std::vector<PanelKind>{PanelKind::SliderAction});
}

TEST_F(SliderRouting, DragSetsTheRoutedThresholdAcrossTheFeatureRange) {
  struct Case { int Code; int Criterion; float X; double T; double Lo, Hi; };
  // T is 1.1 * x - 0.05, with x^4 in place of x for Aspect, and the threshold is Lo + T * (Hi -
  // Lo). The range is thus overshot by 5% at both ends: Area at x = 1 gives 3 + 1.05 * 4 = 7.2,
  // above the largest area, and Elliptic at x = 0 gives 0.2 - 0.05 * 0.8 = 0.16, below the
  // smallest value.
  const Case cases[] = {
      {2, CriterionAspect, 0.5f, 3.0 / 160.0, 1, 161},  // x^4: 1.1/16 - 0.05
      {2, CriterionAspect, 1.0f, 1.05, 1, 161},
      {0, CriterionElliptic, 0.5f, 0.5, 0.2, 1},
      {0, CriterionElliptic, 0.0f, -0.05, 0.2, 1},
      {3, CriterionArea, 1.0f, 1.05, 3, 7},
  };
  for (const Case& c : cases) {
    AppSettings().SliderCriterion = c.Code;
    AppSettings().SliderSetsSelection = true;
    // Marks the call as a step within a drag; without it the call would count as the release and
    // set no threshold.
    AppSettings().DragPreview = true;
    SetThresholdFromSlider(c.X);
    EXPECT_NEAR(AppSettings().SelectCriteria[std::size_t(c.Criterion)].Threshold, c.Lo + c.T * (c.Hi - c.Lo), 1e-5)
        << "code " << c.Code << " x " << c.X;
    EXPECT_TRUE(AppSettings().SliderSetsSelection);
  }
  // Aspect at the middle: 1 + 160 * 3/160 = 4.
  AppSettings().SliderCriterion = 2;
  // Still runs as a drag step, because the loop left DragPreview on.
  SetThresholdFromSlider(0.5f);
  EXPECT_FLOAT_EQ(AppSettings().SelectCriteria[CriterionAspect].Threshold, 4.0f);
}

TEST_F(SliderRouting, PositionZeroWithOverSelectsEverySegmentWithAValue) {
  AppSettings().SelectCriteria[CriterionElliptic] = {true, true, 0.0f};
  AppSettings().SliderCriterion = 0;
  AppSettings().DragPreview = true;
  SetThresholdFromSlider(0.0f);
  // The threshold lands at 0.16, so even A, which holds the minimum 0.2, passes the strict test.
  // For Aspect below it is 1 - 0.05 * 160 = -7.
  EXPECT_EQ(Seg().Selected, Flags({1, 1, 1}));
  AppSettings().SelectCriteria[CriterionAspect] = {true, true, 0.0f};
  // All enabled criteria must hold, so this one is switched off to let Aspect decide alone.
  AppSettings().SelectCriteria[CriterionElliptic].Enabled = false;
  AppSettings().SliderCriterion = 2;
  SetThresholdFromSlider(0.0f);
  EXPECT_EQ(Seg().Selected, Flags({1, 1, 0})) << "NaN Aspect fails Over";
  EXPECT_EQ(shell.Repaints, 2);
}

TEST_F(SliderRouting, TreshRoutingReselectsWithoutChangingAnyThreshold) {
  // A copy, taken before the changes, to compare with after the drag step.
  const auto before = AppSettings().SelectCriteria;
  AppSettings().SelectCriteria[CriterionTresh] = {true, true, 0.0f};
  Seg().SegmentValue = {10, 20, 30};
  Seg().DecisionMax = 100;
  AppSettings().ThresholdFraction = 0.15f;
  AppSettings().SliderCriterion = 6;
  AppSettings().DragPreview = true;
  // The level comes from ThresholdFraction, not from the position passed in: 0.15 of the way to
  // 100 is 15, which leaves out A with 10. A level taken from 0.9 would be 90 and select nothing.
  SetThresholdFromSlider(0.9f);
  EXPECT_EQ(Seg().Selected, Flags({0, 1, 1}));
  for (int c = 0; c < CriterionTresh; ++c)
    EXPECT_EQ(AppSettings().SelectCriteria[std::size_t(c)].Threshold, before[std::size_t(c)].Threshold) << c;
}

TEST_F(SliderRouting, ReleaseEndsRoutingWithoutSettingAThreshold) {
  shell.OpenPanels = {PanelKind::SliderAction};
  AppSettings().SliderSetsSelection = true;
  AppSettings().SliderCriterion = 3;
  AppSettings().DragPreview = false;  // the released position
  SetThresholdFromSlider(1.0f);
  EXPECT_FALSE(AppSettings().SliderSetsSelection);
  EXPECT_EQ(AppSettings().SelectCriteria[CriterionArea].Threshold, 0.0f);
  EXPECT_EQ(shell.Refreshes, std::vector<PanelKind>{PanelKind::SliderAction});
  EXPECT_EQ(shell.Repaints, 0) << "nothing was drawn differently during the drag";
  // The first release ended the routing, so it is switched on again for a second one.
  AppSettings().SliderSetsSelection = true;
  AppSettings().SelectedInsideStyle = InsideStyle::Stratify;
  SetThresholdFromSlider(1.0f);
  EXPECT_EQ(shell.Repaints, 1) << "Stratify was drawn plainly during the drag";
}

}  // namespace
