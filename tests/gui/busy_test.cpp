// The busy cursor and "Analysing…" while a long analysis runs, on a clock the test moves.
#include <QStatusBar>

#include "operations/pipeline.h"
#include "tests/gui/gui_fixture.h"

namespace {

class BusyTest : public GuiTest {
 protected:
  struct Seen {
    bool Showing;
    bool WaitCursor;
    QString Status;
  };

  void SetUp() override {
    GuiTest::SetUp();
    Frame()->Busy().Clock = [this] { return now_ += stepMs_; };
    original_ = Shell().AnalysisProgress;
    // What the window shows as each part of the analysis begins, before the indicator hears of it.
    Shell().AnalysisProgress = [this](AnalysisPhase phase) {
      if (phase == AnalysisPhase::Step) {
        const QCursor* cursor = QApplication::overrideCursor();
        seen_.push_back({Frame()->Busy().Showing(), cursor && cursor->shape() == Qt::WaitCursor,
                         Frame()->statusBar()->currentMessage()});
      }
      original_(phase);
    };
  }
  void TearDown() override {
    Frame()->Busy().Clock = nullptr;
    GuiTest::TearDown();
  }
  // Segments the open image again with every reading of the clock `ms` later than the last.
  std::vector<Seen> Segment(std::int64_t ms) {
    stepMs_ = ms;
    seen_.clear();
    SegmentCurrentDocument();
    return seen_;
  }
  void ExpectIdle(const char* what) {
    EXPECT_FALSE(Frame()->Busy().Showing()) << what;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << what;
    EXPECT_EQ(Frame()->statusBar()->currentMessage(), QString()) << what;
  }

 private:
  std::int64_t now_ = 0, stepMs_ = 0;
  std::vector<Seen> seen_;
  std::function<void(AnalysisPhase)> original_;
};

TEST_F(BusyTest, AQuickAnalysisShowsNothing) {
  ASSERT_NE(Open(SquaresImage("quick.bmp", 60, 40)), nullptr);
  for (const Seen& seen : Segment(10)) {
    EXPECT_FALSE(seen.Showing);
    EXPECT_FALSE(seen.WaitCursor);
  }
  ExpectIdle("after a quick analysis");
}

TEST_F(BusyTest, ALongAnalysisShowsTheBusyCursorAndAnalysingUntilItEnds) {
  ASSERT_NE(Open(SquaresImage("long.bmp", 60, 40)), nullptr);
  const std::vector<Seen> seen = Segment(200);  // past the quarter second from the second reading on
  ASSERT_GE(seen.size(), 3u);
  EXPECT_FALSE(seen.front().Showing) << "nothing before the first part has ended";
  EXPECT_TRUE(seen.back().Showing);
  EXPECT_TRUE(seen.back().WaitCursor);
  EXPECT_EQ(seen.back().Status, QStringLiteral("Analysing…"));
  ExpectIdle("after the analysis ended");
}

TEST_F(BusyTest, AKindOfAnalysisThatWasLongShowsFromItsStartNextTime) {
  ASSERT_NE(Open(SquaresImage("again.bmp", 60, 40)), nullptr);
  Segment(1000);
  const std::vector<Seen> seen = Segment(0);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front().Showing) << "shown before its first part ended";
  EXPECT_EQ(seen.front().Status, QStringLiteral("Analysing…"));
  ExpectIdle("after the analysis ended");
}

}  // namespace
