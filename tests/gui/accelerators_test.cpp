// The keys the menus show: every one of them runs its entry's command, in an image window too,
// where the bare letters are the view's own key commands.
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

#include "document/camera_capture.h"
#include "model/example_groups.h"
#include "operations/acquire.h"
#include "operations/select_panel.h"
#include "tests/camera_test_support.h"
#include "tests/gui/gui_fixture.h"
#include "ui/command_ids.h"

namespace {

// Sends real key events to an image window and checks which command each one reaches. The fixture
// replaces the camera with a fake one and opens a small image, so that commands such as acquiring
// a frame can run without hardware. One test reads the keys out of the menu texts and compares
// them with the main window's actions; the other follows the effects of keys that share a letter.
constexpr int Side = 40;

class AcceleratorTest : public GuiTest {
 protected:
  void SetUp() override {
    // The driver list and the camera factory outlive a test, so the old list is dropped and the
    // fake put in place before the base fixture sets up the window.
    ForgetCameraDriverList();
    fake->Devices = {{0, "cam"}};
    // Four frames with different offsets, 0, 60, 120 and 180.
    for (int i = 0; i < 4; ++i) fake->Frames.push_back(PatternFrame(Side, Side, std::uint8_t(60 * i)));
    SetCameraBackendFactory(MakeFakeCameraFactory(fake));
    GuiTest::SetUp();
    // The example groups are shared by the whole program, so a group left by another test would
    // spoil the counts below.
    ExampleGroups() = ExampleGroupTable{};
    frame = Open(SquaresImage("keys.bmp", Side, Side));
    ASSERT_TRUE(frame);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    // Keys go to the focused widget of the active window, so both activation and focus are needed
    // before a test types.
    frame->View()->setFocus();
  }
  void TearDown() override {
    // The window goes first, while the fake camera it may use is still installed.
    GuiTest::TearDown();
    ExampleGroups() = ExampleGroupTable{};
    SetCameraBackendFactory({});
    ForgetCameraDriverList();
  }
  // The main window's accelerator actions bound to `keys`.
  QList<QAction*> AcceleratorsOf(const QKeySequence& keys) const {
    QList<QAction*> found;
    for (QAction* action : Frame()->actions())
      if (action->shortcuts().contains(keys)) found.append(action);
    return found;
  }

  // Created with the fixture and shared with the factory, so SetUp can fill it in before any
  // camera is opened.
  std::shared_ptr<FakeCameraState> fake = std::make_shared<FakeCameraState>();
  CChildFrame* frame = nullptr;
};

TEST_F(AcceleratorTest, EveryKeyAMenuEntryShowsRunsThatEntrysCommand) {
  int shown = 0;
  for (QAction* entry : Frame()->menuBar()->actions()) {
    // An entry of the menu bar without a submenu is treated as its own single item.
    QList<QAction*> items = entry->menu() ? entry->menu()->actions() : QList<QAction*>{entry};
    for (QAction* item : items) {
      // Qt shows the text after a tab as the key but binds nothing to it, so the real binding has
      // to be looked up separately.
      const qsizetype tab = item->text().indexOf(QLatin1Char('\t'));
      if (tab < 0) continue;
      ++shown;
      const QString text = item->text();
      const QKeySequence keys(item->text().mid(tab + 1).trimmed());
      ASSERT_FALSE(keys.isEmpty()) << text.toStdString();
      const QList<QAction*> accelerators = AcceleratorsOf(keys);
      // Exactly one, because Qt treats a key bound to two enabled actions as ambiguous and
      // triggers neither.
      ASSERT_EQ(accelerators.size(), 1) << text.toStdString() << ": no key behind what the menu shows";
      EXPECT_EQ(accelerators.front()->data(), item->data()) << text.toStdString() << ": the key runs another command";
      QSignalSpy ran(accelerators.front(), &QAction::triggered);
      // Open's file dialog is modal: it is closed as soon as it shows.
      QTimer::singleShot(0, [] {
        // A modal dialog blocks the key event below until it closes. The timer fires inside the
        // dialog's own event loop, which is why it is set beforehand.
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
      });
      // The dialog before may have taken the activation away.
      Frame()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
      QTest::keySequence(frame->View(), keys);
      QApplication::processEvents();
      EXPECT_EQ(ran.count(), 1) << text.toStdString();
    }
  }
  EXPECT_GE(shown, 7) << "New, Open, Reload, Aquire, Save, Copy, Paste";
}

TEST_F(AcceleratorTest, CtrlAAcquiresCtrlRReloadsAndTheBareAStillAddsAGroup) {
  CTilvaxView* view = frame->View();
  Segmenter& s = frame->Document()->Seg;
  // A copy, because acquiring replaces the image in the document it comes from.
  const std::vector<std::uint8_t> opened = s.PackedImage;
  SelectPanelAll();
  ASSERT_GT(s.SelectedCount, 0u);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(ExampleGroups().GroupCount, 0u) << "Ctrl+A is not the A key";
  EXPECT_NE(s.PackedImage, opened) << "a camera frame came in";

  // Any value but 1 would do, so that the reset by Reload can be seen.
  s.UnitLength = 2;
  QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(s.UnitLength, 1) << "Reload measures in pixels again";

  // Selects again because the image has been replaced since the first selection, and the bare A
  // needs one to learn from.
  SelectPanelAll();
  QTest::keyClick(view, Qt::Key_A);
  QApplication::processEvents();
  EXPECT_EQ(ExampleGroups().GroupCount, 1u);
  EXPECT_EQ(s.SelectedCount, 0u) << "the group took the selection";
}

}  // namespace
