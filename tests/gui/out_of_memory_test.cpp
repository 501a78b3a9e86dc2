// The window when memory runs out during a command: a message box, the document with its
// image and no segments, and the program going on.
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <new>
#include <vector>

#include "model/shell.h"
#include "operations/memory_guard.h"
#include "operations/mouse_modes.h"
#include "operations/pipeline.h"
#include "tests/gui/gui_fixture.h"
#include "ui/tilvax_view_qt.h"

namespace {

class OutOfMemoryTest : public GuiTest {
 protected:
  // Lets the analysis fail with std::bad_alloc at its next step, as an allocation would; the
  // window's own progress hook goes on being called.
  void FailAtNextStep() {
    const auto window = Shell().AnalysisProgress;
    Shell().AnalysisProgress = [this, window](AnalysisPhase phase) {
      if (phase == AnalysisPhase::Step && failing_) throw std::bad_alloc();
      if (window) window(phase);
    };
    failing_ = true;
  }
  void StopFailing() { failing_ = false; }

  QPushButton* Button(PanelKind kind, const char* text) const {
    for (QPushButton* b : App().Panel(kind)->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
  }

  static bool DisplayShowsTheImage(const Segmenter& s) {
    const std::size_t rowBytes = 3 * std::size_t(s.Width);
    for (std::uint32_t y = 0; y < s.Height; ++y)
      if (!std::equal(s.PackedImage.begin() + std::ptrdiff_t(rowBytes * y),
                      s.PackedImage.begin() + std::ptrdiff_t(rowBytes * (y + 1)),
                      s.DisplayBuffer + std::size_t(s.RowStride) * y))
        return false;
    return true;
  }

 private:
  bool failing_ = false;
};

TEST_F(OutOfMemoryTest, ACommandThatRunsOutOfMemoryShowsABoxAndLeavesTheImageWithoutSegments) {
  CChildFrame* frame = Open(SquaresImage("out_of_memory.bmp", 80, 60));
  ASSERT_NE(frame, nullptr);
  Segmenter& s = frame->Document()->Seg;
  ASSERT_GT(s.SegmentCount, 1u);
  const struct {
    PanelKind Panel;
    const char* Control;
  } commands[] = {{PanelKind::Connect, "&Holes to Parent"}, {PanelKind::Segment, "&Watershed"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.Control);
    SegmentCurrentDocument();
    ASSERT_GT(s.SegmentCount, 1u);
    Messages.clear();
    FailAtNextStep();
    QWidget* control = Button(command.Panel, command.Control);
    if (control == nullptr)
      for (QRadioButton* radio : App().Panel(command.Panel)->findChildren<QRadioButton*>())
        if (radio->text() == QString::fromUtf8(command.Control)) control = radio;
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
    StopFailing();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, OutOfMemoryText);
    EXPECT_EQ(Messages[0].Caption, OutOfMemoryCaption);
    EXPECT_EQ(s.SegmentCount, 0u);
    EXPECT_TRUE(s.LabelMap.empty());
    EXPECT_TRUE(DisplayShowsTheImage(s));
    // The program goes on: the next segmentation is whole again.
    SegmentCurrentDocument();
    EXPECT_GT(s.SegmentCount, 1u);
    EXPECT_EQ(s.LabelMap.size(), s.PixelCount);
  }
}

// A step the free memory cannot hold is refused before it begins: the box says why, and the
// analysis is the one before.
TEST_F(OutOfMemoryTest, ARefusedStepKeepsTheAnalysisItWouldHaveReplaced) {
  CChildFrame* frame = Open(SquaresImage("refused_step.bmp", 80, 60));
  ASSERT_NE(frame, nullptr);
  Segmenter& s = frame->Document()->Seg;
  ASSERT_GT(s.SegmentCount, 1u);
  const std::uint32_t segments = s.SegmentCount;
  const std::vector<std::uint32_t> labels = s.LabelMap;
  Messages.clear();
  setenv("TILVAX_MEMORY_LIMIT", "32M", 1);  // the program's own allowance, and no more
  QTest::mouseClick(Button(PanelKind::Connect, "&Holes to Parent"), Qt::LeftButton);
  unsetenv("TILVAX_MEMORY_LIMIT");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Caption, OutOfMemoryCaption);
  EXPECT_NE(Messages[0].Text.find("The image of 80 x 60 pixels is too large to connect its segments here"),
            std::string::npos)
      << Messages[0].Text;
  EXPECT_EQ(s.SegmentCount, segments);
  EXPECT_EQ(s.LabelMap, labels);
}

// Opening an image whose first segmentation the memory cannot hold: the window opens with the
// image unsegmented, the box says why, and the other tool panels open as for any image.
TEST_F(OutOfMemoryTest, AnImageWhoseFirstSegmentationIsRefusedOpensUnsegmented) {
  const std::string path = SquaresImage("refused_open.bmp", 200, 200);
  // Enough to open 200 x 200 pixels (44.4 MB with the margin), not to segment them (45.6 MB).
  setenv("TILVAX_MEMORY_LIMIT", "45000000", 1);
  CChildFrame* frame = Open(path);
  unsetenv("TILVAX_MEMORY_LIMIT");
  ASSERT_NE(frame, nullptr);
  const Segmenter& s = frame->Document()->Seg;
  EXPECT_EQ(s.Width, 200u);
  EXPECT_EQ(s.SegmentCount, 0u);
  EXPECT_TRUE(DisplayShowsTheImage(s));
  ASSERT_FALSE(Messages.empty());
  EXPECT_NE(Messages[0].Text.find("too large to segment with Threshold"), std::string::npos) << Messages[0].Text;
  for (const PanelKind kind : {PanelKind::Segment, PanelKind::SliderAction, PanelKind::Select})
    EXPECT_TRUE(App().IsPanelOpen(kind)) << int(kind);
}

// A Merge release that memory runs out under ends its event as any other: the release is not
// taken again by the next stroke, which merges what it crosses at its own release.
TEST_F(OutOfMemoryTest, AFailedMergeReleaseLeavesTheViewReadyForTheNextStroke) {
  CChildFrame* frame = Open(SquaresImage("failed_merge.bmp", 80, 60));
  ASSERT_NE(frame, nullptr);
  CTilvaxView* view = frame->View();
  Segmenter& s = frame->Document()->Seg;
  AppSettings().MouseMode = MouseModeKind::Merge;
  const auto at = [view](int x, int y) {
    const ViewState& v = view->State();
    return QPoint(int((x - v.SourceRect.X + 0.5) * v.Magnification),
                  int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification));
  };
  const auto stroke = [&](int x0, int x1) {
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at(x0, 15));
    QTest::mouseMove(view, at((x0 + x1) / 2, 15));
    QTest::mouseMove(view, at(x1, 15));
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at(x1, 15));
  };
  FailAtNextStep();
  stroke(5, 35);
  StopFailing();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_FALSE(view->State().RightUp) << "the failed release is still standing";
  SegmentCurrentDocument();
  const std::uint32_t before = s.SegmentCount;
  // The ground and the squares at x 10..19 and 30..39 of row 10..19 become one.
  stroke(5, 35);
  EXPECT_EQ(s.SegmentCount, before - 2);
  EXPECT_EQ(LabelAt(s, 15 + 80 * 15), LabelAt(s, 35 + 80 * 15));
}

// An object whose own event handler runs out of memory.
class FailingReceiver : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::bad_alloc();
    return QObject::event(event);
  }
};

// What no command caught is caught where every event is delivered, with the same box.
TEST_F(OutOfMemoryTest, AnEventNoCommandGuardsIsCaughtWhereEventsAreDelivered) {
  FailingReceiver receiver;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&receiver, &event);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, OutOfMemoryText);
}

}  // namespace
