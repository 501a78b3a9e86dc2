// The Inspect read-outs and the Properties choice, without windows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

#include "analysis/features.h"
#include "operations/inspect_panel.h"
#include "operations/properties_panel.h"
#include "tests/report_fixture.h"

namespace {

// Leaves Inspect as the one open panel, since the show functions write nothing while it is closed.
// The panel list is set after the base SetUp so that this choice is the one the test sees.
class Inspect : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    shell.OpenPanels = {PanelKind::Inspect};
  }
};

// A selection and a position are supplied, so the texts can stay empty only because the panel is
// closed. No refresh may be requested from the shell either.
TEST_F(Inspect, EveryShowDoesNothingWhileThePanelIsClosed) {
  shell.OpenPanels.clear();
  Select({1});
  RefreshInspect();
  ShowPosition(3, 4);
  ShowDistances();
  ShowFeatureList();
  const InspectTexts& t = InspectReadouts();
  EXPECT_TRUE(t.Total.empty() && t.Selected.empty() && t.AreaSum.empty() && t.X.empty() && t.FeatureLines.empty());
  EXPECT_TRUE(shell.Refreshes.empty());
}

TEST_F(Inspect, RefreshShowsTheCountsTheGroupTheAreaSumTheDistancesAndTheList) {
  // The sum is 1234 + 1 = 1235, which rounds to 1.24e+03. Segment 2 alone would read 1.23e+03, so
  // the text proves that both selected areas were added.
  Seg().Features[2][FeatureArea] = 1234;
  Seg().Features[5][FeatureArea] = 1;
  Select({2, 5});
  Seg().CurrentSegment = 5;
  RefreshInspect();
  const InspectTexts& t = InspectReadouts();
  EXPECT_EQ(t.Total, "8");
  EXPECT_EQ(t.Selected, "2");
  EXPECT_EQ(t.AreaSum, "1.24e+03") << "3 significant digits";
  EXPECT_EQ(t.GroupNr, "0");
  EXPECT_EQ(t.Point2Point, "0");
  EXPECT_EQ(t.Seg2SegMax, "0");
  // Each line holds the value padded to 5 columns, then the feature name padded to 18. The
  // trailing blanks are part of the expected text.
  EXPECT_EQ(t.FeatureLines, (std::vector<std::string>{"56   Blue mean         ", "57   Green mean        ", "58   Red mean          "}));
  EXPECT_TRUE(t.X.empty()) << "the position comes only from the mouse";
}

// The total stays empty here; it does not become "0".
TEST_F(Inspect, WithoutSegmentsRefreshShowsNothing) {
  MakeSegments(0);
  RefreshInspect();
  EXPECT_TRUE(InspectReadouts().Total.empty());
}

TEST_F(Inspect, PositionAndDistancesAreInUnitsWithTenDigits) {
  SetUnitLength(2.5f);
  // Stored distances are in pixels and get the unit length when shown: 1.5 * 2.5 = 3.75. The row
  // 123456789 * 2.5 = 308641972.5 needs all ten digits, so a shorter format would fail.
  LastMouseDistances() = {1.5, 1234.5678, 0.1};
  ShowPosition(3, 123456789);
  ShowDistances();
  const InspectTexts& t = InspectReadouts();
  EXPECT_EQ(t.X, "7.5");
  EXPECT_EQ(t.Y, "308641972.5");
  EXPECT_EQ(t.Point2Point, "3.75");
  EXPECT_EQ(t.Seg2SegC, "3086.4195");
  EXPECT_EQ(t.Seg2SegMax, "0.25");
}

// An area scales with the square of the unit length: 10 * 2 * 2 = 40.
TEST_F(Inspect, AreaSumTakesTheAreaFactor) {
  SetUnitLength(2);
  Select({1});  // area 10
  ShowAreaSum();
  EXPECT_EQ(InspectReadouts().AreaSum, "40");
}

TEST_F(Inspect, ANoSegmentCurrentSegmentKeepsTheListAndClassifiesNothing) {
  // Being static, the counter can be changed by a lambda without captures. It is set to 0
  // separately so that a repeated run in the same process starts afresh.
  static int calls = 0;
  calls = 0;
  SetGroupClassifier([](Segmenter&, std::uint32_t segment) {
    ++calls;
    return segment + 1;
  });
  Seg().CurrentSegment = 4;
  ShowFeatureList();
  ShowGroup();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(InspectReadouts().GroupNr, "5");
  const std::vector<std::string> lines = InspectReadouts().FeatureLines;
  ASSERT_EQ(lines.size(), 3u);
  Seg().CurrentSegment = Seg().PixelCount;  // a pick outside the image
  ShowFeatureList();
  ShowGroup();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(InspectReadouts().GroupNr, "5") << "the previous answer stays";
  EXPECT_EQ(InspectReadouts().FeatureLines, lines);
}

TEST_F(Inspect, TheListWritesTheReportWithOutputFileOn) {
  doc.PathName = TempPath("inspect_list.bmp");
  const std::string report = doc.PathName + ".txt";
  // A report left by an earlier run would make the check for its absence fail.
  std::remove(report.c_str());
  Select({1});
  ShowFeatureList();
  EXPECT_FALSE(std::filesystem::exists(report));
  AppSettings().OutputFile = true;
  ShowFeatureList();
  EXPECT_TRUE(std::filesystem::exists(report));
  std::remove(report.c_str());
}

TEST_F(Inspect, OpeningEmptiesTheTextsAndRefreshesFromTheDocument) {
  // Puts a text into X first, so that its being empty afterwards shows that opening cleared it.
  ShowPosition(1, 2);
  MakeSegments(3);
  InspectPanelOpened();
  EXPECT_TRUE(InspectReadouts().X.empty());
  EXPECT_EQ(InspectReadouts().Total, "3");
}

TEST_F(Inspect, PropertiesShowAndApplyTheShownFeatures) {
  std::vector<bool> chosen = PropertiesChoice();
  ASSERT_EQ(chosen.size(), std::size_t(FeatureCount));
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), true), 3);
  EXPECT_TRUE(chosen[FeatureBlueMean] && chosen[FeatureGreenMean] && chosen[FeatureRedMean]);
  // Set before the choice is applied, because applying it rebuilds the open panel's list from the
  // current segment, with no call to ShowFeatureList here.
  Seg().CurrentSegment = 2;
  chosen.assign(FeatureCount, false);
  chosen[FeatureArea] = chosen[FeatureDepth] = true;
  ApplyPropertiesChoice(chosen);
  EXPECT_EQ(PropertiesChoice(), chosen);
  EXPECT_EQ(InspectReadouts().FeatureLines, (std::vector<std::string>{"20   Area              ", "49   Depth             "}));
  ApplyPropertiesChoice(std::vector<bool>(FeatureCount, false));
  EXPECT_TRUE(InspectReadouts().FeatureLines.empty()) << "nothing chosen empties the list";
}

TEST(InspectWithoutDocument, PropertiesOkChangesNothingAndTheReadoutsStayEmpty) {
  RecordingShell shell;
  // The panel is open, so the empty texts below come from the missing document and not from a
  // closed panel.
  shell.OpenPanels = {PanelKind::Inspect};
  // The current document is global, so this test also depends on earlier ones having reset it.
  ASSERT_EQ(CurrentDocument, nullptr);
  EXPECT_EQ(PropertiesChoice(), std::vector<bool>(FeatureCount, false));
  ApplyPropertiesChoice(std::vector<bool>(FeatureCount, true));
  InspectPanelOpened();
  ShowPosition(1, 1);
  EXPECT_TRUE(InspectReadouts().Total.empty());
  EXPECT_TRUE(InspectReadouts().X.empty());
  EXPECT_TRUE(shell.Messages.empty());
}

}  // namespace
