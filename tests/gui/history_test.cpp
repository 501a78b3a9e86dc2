// Undo and Redo in the window: the keys after a Merge stroke in the view, the Edit menu
// naming the step, and a crop undone and redone with the view following.
#include <QMenu>
#include <QMenuBar>

#include "operations/mouse_modes.h"
#include "operations/session.h"
#include "tests/gui/gui_fixture.h"
#include "ui/command_ids.h"

namespace {

// Drives Undo and Redo through the real window and compares the document's state before and after.
// Look copies the state of a Segmenter into a Shown, so a snapshot stays fixed while the document
// goes on changing, and the defaulted comparison covers sizes, labels, selection, areas and
// displayed pixels at once. The fixture opens an image of squares, turns image pixels into client
// points for the mouse and reads the Edit menu as text. The tests set the mouse mode before their
// mouse input and take their reference values before the step they undo.
struct Shown {
  std::uint32_t Width = 0, Height = 0, SegmentCount = 0, CurrentSegment = 0;
  std::vector<std::uint8_t> Image, Selected, Display;
  std::vector<std::uint32_t> Labels;
  std::vector<float> Areas;
  bool operator==(const Shown&) const = default;
};

Shown Look(const Segmenter& s) {
  // The values follow the member order of Shown, so a member added or moved there must be matched
  // here. The two empty braces are Display and Areas, which are filled below.
  Shown seen{s.Width, s.Height, s.SegmentCount, s.CurrentSegment, s.PackedImage, s.Selected, {}, s.LabelMap, {}};
  // DisplayBuffer is a bare pointer, so its length has to be worked out: RowStride bytes for each
  // of the Height rows, with padding at the row ends included.
  seen.Display.assign(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
  for (const SegmentFeatures& f : s.Features) seen.Areas.push_back(f[FeatureArea]);
  return seen;
}

class HistoryGuiTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Comes after the base class's set-up, so the reset has the last word on the session the test
    // starts from.
    ResetSession();
  }
  void TearDown() override {
    GuiTest::TearDown();
    ResetSession();
  }
  CTilvaxView* OpenSquares() {
    CChildFrame* frame = Open(SquaresImage("undo.bmp", 120, 80));
    if (!frame) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    return frame->View();
  }
  // The client point over the centre of image pixel (x, y).
  static QPoint Over(const CTilvaxView* view, int x, int y) {
    const ViewState& v = view->State();
    // Image rows count from the bottom and client rows from the top, hence the subtraction. With
    // SourceRect at 0, 0, Magnification 2 and DisplayHeight 160, pixel (15, 15) gives x = 15.5 * 2
    // = 31 and y = 160 - 31 = 129.
    return {int((x - v.SourceRect.X + 0.5) * v.Magnification), int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification)};
  }
  // The Edit menu as it shows when opened.
  QStringList EditMenu() const {
    QMenu* edit = nullptr;
    for (QAction* action : Frame()->menuBar()->actions())
      if (action->text() == "Edit") edit = action->menu();
    if (!edit) return {};
    // Stands in for opening the menu, since a real popup would wait for input. The texts are read
    // after the signal so that its handlers have run.
    emit edit->aboutToShow();
    QStringList texts;
    for (const QAction* action : edit->actions())
      if (!action->isSeparator()) texts.append(action->text() + (action->isEnabled() ? "" : " (off)"));
    return texts;
  }
};

TEST_F(HistoryGuiTest, CtrlZUndoesAMergeStrokeAndCtrlShiftZAndCtrlYRedoIt) {
  CTilvaxView* view = OpenSquares();
  ASSERT_NE(view, nullptr);
  const Segmenter& s = view->Document()->Seg;
  ASSERT_GT(s.SegmentCount, 4u);
  EXPECT_EQ(EditMenu(), (QStringList{"Undo\tCtrl+Z (off)", "Redo\tCtrl+Shift+Z (off)", "Copy \tCtrl+C", "Paste\tCtrl+V"}));
  const Shown before = Look(s);

  // A left stroke from one bright square across the ground to the next one.
  AppSettings().MouseMode = MouseModeKind::Merge;
  // The moves at 20 and 25 touch the ground between the squares, so the stroke crosses it instead
  // of jumping from square to square.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 15, 15));
  for (int x : {20, 25, 30, 35}) QTest::mouseMove(view, Over(view, x, 15));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 35, 15));
  QApplication::processEvents();
  // Kept as the state that both ways of redoing must bring back exactly.
  const Shown merged = Look(s);
  ASSERT_LT(merged.SegmentCount, before.SegmentCount) << "the stroke merged";
  EXPECT_EQ(EditMenu().mid(0, 2), (QStringList{"Undo Merge\tCtrl+Z", "Redo\tCtrl+Shift+Z (off)"}));

  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Look(s) == before) << "Ctrl+Z";
  EXPECT_EQ(EditMenu().mid(0, 2), (QStringList{"Undo\tCtrl+Z (off)", "Redo Merge\tCtrl+Shift+Z"}));

  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Look(s) == merged) << "Ctrl+Shift+Z";

  // The document is in the merged state here, so one step back and one forward must end in it
  // again.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Look(s) == merged) << "Ctrl+Z, then Ctrl+Y";
  EXPECT_TRUE(Messages.empty());
}

TEST_F(HistoryGuiTest, ACropUndoneShowsTheWholeImageThatRotatesAndRedoneIsCroppedAgain) {
  CTilvaxView* view = OpenSquares();
  ASSERT_NE(view, nullptr);
  const Segmenter& s = view->Document()->Seg;
  const int startLevel = view->State().ZoomLevel;
  AppSettings().MouseMode = MouseModeKind::Zoom;
  // Repeated clicks at one point zoom in until the view shows less than the image's 120 columns;
  // without that the crop would have nothing to cut off.
  for (int click = 0; click < 3; ++click) QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
  QApplication::processEvents();
  // Paints at once, so the state read next belongs to a view already drawn at the new zoom.
  view->repaint();
  ASSERT_LT(view->State().SourceRect.Width, 120) << "zoomed in past the screen fit";
  QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
  QApplication::processEvents();
  ASSERT_TRUE(view->State().Cropped);
  // Copied as a number because s refers to the live document, whose width changes with undo and
  // redo.
  const std::uint32_t croppedWidth = s.Width;
  ASSERT_LT(croppedWidth, 120u);

  Frame()->RouteCommand(CmdUndo);
  QApplication::processEvents();
  EXPECT_EQ(s.Width, 120u);
  EXPECT_EQ(s.Height, 80u);
  EXPECT_FALSE(view->State().Cropped);
  EXPECT_EQ(view->State().ZoomLevel, startLevel) << "the view starts again, as after Paste";

  Frame()->RouteCommand(CmdRedo);
  QApplication::processEvents();
  EXPECT_EQ(s.Width, croppedWidth);
  EXPECT_TRUE(view->State().Cropped) << "a rotation is refused again";
  AppSettings().MouseMode = MouseModeKind::Rotate;
  // Tries the refusal itself and not just the Cropped flag: the click must end in exactly one
  // message.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, "You cant rotate after cropping");
}

}  // namespace
