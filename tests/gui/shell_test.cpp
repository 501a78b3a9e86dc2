// The application shell on real widgets: menus, commands, the panel registry, opening files.
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include "tests/gui/gui_fixture.h"
#include "ui/command_ids.h"
#include "ui/panel_registry.h"

namespace {

// Drives the application's main window with real Qt events, menu actions and routed commands, then
// checks what a user would see: titles, menu texts, panels, document windows, the recent files and
// the messages shown. The cases get their windows from the fixture's Open, which returns null when
// no window results, and read the outcome through Frame(), App(), Messages and the global
// CurrentDocument. Where a result may arrive through queued events, the event loop is run before
// the check. The two helpers turn a menu into a list of texts, so that one comparison covers both
// its entries and their order.
QStringList MenuTexts(const QList<QAction*>& actions) {
  QStringList texts;
  // Separators are left out, so the expected lists hold only real entries and an index into them
  // counts no dividers.
  for (const QAction* action : actions)
    if (!action->isSeparator()) texts.append(action->text());
  return texts;
}

// The title must match exactly, mnemonic ampersand included: "&File" finds the menu, "File" does
// not. The result is null if no title matches, or if the matching action has no submenu.
QMenu* MenuNamed(QMenuBar* bar, const QString& title) {
  for (QAction* action : bar->actions())
    if (action->text() == title) return action->menu();
  return nullptr;
}

TEST_F(GuiTest, MainWindowStartsWithTheMenuWithoutDocumentAndTheStatusBar) {
  EXPECT_EQ(Frame()->windowTitle(), "Tilvax");
  EXPECT_TRUE(Frame()->isMaximized());
  EXPECT_TRUE(Frame()->acceptDrops());
  EXPECT_EQ(MenuTexts(Frame()->menuBar()->actions()), (QStringList{"&File", "&View", "&Help"}));
  // The text after a tab is what Qt shows in the shortcut column. As the list is compared whole,
  // the case needs an empty recent list: the single entry "Recent File" stands where numbered
  // files would be.
  EXPECT_EQ(MenuTexts(MenuNamed(Frame()->menuBar(), "&File")->actions()),
            (QStringList{"&New\tCtrl+N", "&Open...\tCtrl+O", "Recent File", "E&xit"}));
  EXPECT_EQ(MenuTexts(MenuNamed(Frame()->menuBar(), "&View")->actions()), (QStringList{"&Toolbar", "&Status Bar"}));
  EXPECT_FALSE(Frame()->CommandAction(CmdToolbar)->isEnabled());
  QStringList status;
  // The labels come in the order of the status bar's children, so the expected list also fixes the
  // order in which they are created.
  for (const QLabel* label : Frame()->statusBar()->findChildren<QLabel*>()) status.append(label->text());
  EXPECT_EQ(status, (QStringList{"Ready", "CAP", "NUM", "SCRL"}));
}

TEST_F(GuiTest, ADocumentWindowBringsItsMenuAndTitle) {
  ASSERT_NE(Open(SquaresImage("menu.bmp", 60, 40)), nullptr);
  // The fixture puts "tilvax_gui_" before the name it is given, so "menu.bmp" appears in the title
  // as "tilvax_gui_menu.bmp".
  EXPECT_EQ(Frame()->windowTitle(), "Tilvax - tilvax_gui_menu.bmp");
  QMenuBar* bar = Frame()->menuBar();
  EXPECT_EQ(MenuTexts(bar->actions()), (QStringList{"&File", "Edit", "Mouse", "&Segment", "&Connect", "Se&lect", "&Inspect",
                                                    "&Display", "Dis&tance", "Unit", "&Window", "Html", "Perspective"}));
  const QStringList file = MenuTexts(MenuNamed(bar, "&File")->actions());
  // The File menu is checked in three pieces, because its middle depends on the recent files: ten
  // fixed entries from the front, then the first recent file, then the last two entries counted
  // from the end.
  EXPECT_EQ(file.mid(0, 10), (QStringList{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Reload...\tCtrl+R", "A&quire\tCtrl+A",
                                         "Aquire &Repeat", "&Close", "&Save\tCtrl+S", "Save &As...", "&Export View...",
                                         "Export Se&gments..."}));
  // Index 10 is the first entry after the ten fixed ones. Only its number is compared, since the
  // path after it depends on the machine; the whole text is printed on failure.
  EXPECT_TRUE(file[10].startsWith("&1 ")) << file[10].toStdString();
  EXPECT_EQ(file.mid(file.size() - 2), (QStringList{"E&xit", "&About Tilvax..."}));
  EXPECT_EQ(MenuTexts(MenuNamed(bar, "Edit")->actions()),
            (QStringList{"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "Copy \tCtrl+C", "Paste\tCtrl+V"}));
  EXPECT_EQ(MenuTexts(MenuNamed(bar, "&Window")->actions()),
            (QStringList{"&New Window", "&Cascade", "Tile &Horizontal", "Tile &Vertical", "&Arrange Icons", "Arrange &Panels"}));
  for (int disabled : {CmdNew, CmdSave, CmdSaveAs, CmdNewWindow})
    EXPECT_FALSE(Frame()->CommandAction(disabled)->isEnabled()) << disabled;
  EXPECT_EQ(Frame()->CommandAction(CmdAquire)->statusTip(), "Aquire new image from camera");
}

// Tries the commands first with no document and then with one open, by key and by routed command,
// as the two may take different ways through the program.
TEST_F(GuiTest, NewSaveAndCtrlSDoNothing) {
  QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
  Frame()->RouteCommand(CmdNew);
  EXPECT_EQ(WindowCount(), 0);
  const std::string path = SquaresImage("save.bmp", 40, 30);
  QFile before(QString::fromStdString(path));
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  // The bytes are read before the program opens the file, so that a write at any later point, even
  // during opening, would show in the last comparison.
  const QByteArray original = before.readAll();
  before.close();
  ASSERT_NE(Open(path), nullptr);
  QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
  Frame()->RouteCommand(CmdSave);
  Frame()->RouteCommand(CmdSaveAs);
  QApplication::processEvents();
  // Still one window: neither New nor Save As has opened another.
  EXPECT_EQ(WindowCount(), 1);
  QFile after(QString::fromStdString(path));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), original) << "the image file is never written";
}

// Checks first which panels come with an image, then the exact place of one of them. The loops
// over all panels rely on PanelKind counting up from 0 with Count as its last value.
TEST_F(GuiTest, OpeningAnImageOpensTheStandardPanelsAtTheirPlacements) {
  ASSERT_NE(Open(SquaresImage("panels.bmp", 60, 40)), nullptr);
  for (PanelKind kind : {PanelKind::Mouse, PanelKind::Segment, PanelKind::SliderAction, PanelKind::DisplayOptions, PanelKind::Select,
                         PanelKind::Connect}) {
    CPanel* panel = App().Panel(kind);
    ASSERT_NE(panel, nullptr) << PanelRegistry(kind).Caption;
    EXPECT_TRUE(panel->isVisible()) << PanelRegistry(kind).Caption;
    EXPECT_EQ(panel->windowTitle().toStdString(), PanelRegistry(kind).Caption);
  }
  // These two do not come with an image, and a panel that is not open has a null slot.
  for (PanelKind kind : {PanelKind::Distance, PanelKind::Inspect}) EXPECT_EQ(App().Panel(kind), nullptr);
  // Alone on the screen, Connect stands at its registry column, moved only as far as the
  // screen's edge asks, and right below the menu bar, which its registry place would cover.
  for (int k = 0; k < int(PanelKind::Count); ++k) App().ClosePanel(PanelKind(k));
  QApplication::processEvents();
  Frame()->RouteCommand(CmdConnect);
  CPanel* connect = App().Panel(PanelKind::Connect);
  ASSERT_NE(connect, nullptr);
  // The rectangle Connect would have from its registry column alone: 575 dialog units right of the
  // main window's corner, with the size of the framed panel. KeepInside then shifts it as the
  // screen requires.
  const QRect registry(Frame()->geometry().topLeft() + DialogUnitsToPixels(575, 0), connect->FrameRect().size());
  const QRect available = connect->screen()->availableGeometry();
  // Placed with a frame estimated before the platform frames it: within what the estimate
  // adds beyond the frame that came.
  const int slack = connect->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2;
  EXPECT_NEAR(connect->pos().x(), KeepInside(registry, available).x(), slack);
  EXPECT_LE(connect->frameGeometry().right(), available.right());
  // Asserted, not just expected, because the last check takes the first rectangle of this list.
  ASSERT_FALSE(Frame()->KeepClear().isEmpty());
  // QRect::bottom() is the last row inside the rectangle, hence the added 1: a bar with top 0 and
  // height 20 has bottom 19, and the panel starts at 20.
  EXPECT_EQ(connect->pos().y(), Frame()->KeepClear().front().bottom() + 1);
}

TEST_F(GuiTest, ASecondImageLeavesMovedPanelsWhereTheyAre) {
  ASSERT_NE(Open(SquaresImage("first.bmp", 60, 40)), nullptr);
  CPanel* mouse = App().Panel(PanelKind::Mouse);
  CPanel* select = App().Panel(PanelKind::Select);
  // Both panels are moved by hand before the second image opens; if opening placed them anew, they
  // would leave these positions.
  mouse->move(37, 41);
  select->move(300, 5);
  ASSERT_NE(Open(SquaresImage("second.bmp", 50, 30)), nullptr);
  EXPECT_EQ(WindowCount(), 2);
  // The same pointer shows that the panel was kept, not closed and built again.
  EXPECT_EQ(App().Panel(PanelKind::Mouse), mouse);
  EXPECT_EQ(mouse->pos(), QPoint(37, 41));
  EXPECT_EQ(select->pos(), QPoint(300, 5));
}

TEST_F(GuiTest, APanelCommandTwiceOpensOnePanelAndAfterClosingAFreshOne) {
  ASSERT_NE(Open(SquaresImage("distance.bmp", 60, 40)), nullptr);
  // Alone, so that its place depends on nothing else that is open.
  for (int k = 0; k < int(PanelKind::Count); ++k) App().ClosePanel(PanelKind(k));
  QApplication::processEvents();
  Frame()->CommandAction(CmdDistance)->trigger();
  CPanel* first = App().Panel(PanelKind::Distance);
  ASSERT_NE(first, nullptr);
  // The initial place is remembered before the panel is moved, as the fresh panel at the end is
  // measured against it.
  const QPoint placed = first->pos();
  // The shift makes a second placement visible: without it, a panel put back at its initial place
  // would look untouched.
  first->move(placed + QPoint(25, 25));
  Frame()->CommandAction(CmdDistance)->trigger();
  EXPECT_EQ(App().Panel(PanelKind::Distance), first);
  EXPECT_EQ(first->pos(), placed + QPoint(25, 25)) << "an open panel is not moved or shown again";
  // Looks among the main window's children by object name, so a second panel would be found even
  // if the registry slot still pointed to the first.
  EXPECT_EQ(Frame()->findChildren<CPanel*>(QStringLiteral("Distance")).size(), 1);
  first->close();
  // No events are processed after close(), so the slot must already be empty when close() returns.
  EXPECT_EQ(App().Panel(PanelKind::Distance), nullptr) << "closing clears the slot";
  Frame()->CommandAction(CmdDisplay)->trigger();  // already open: nothing
  Frame()->CommandAction(CmdDistance)->trigger();
  CPanel* second = App().Panel(PanelKind::Distance);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->pos(), placed) << "a fresh panel at its initial placement";
}

// The Mouse panel is opened by its command with no document open. An empty slot afterwards means
// that Escape closed the panel and did not merely hide it.
TEST_F(GuiTest, EscapeClosesAPanelForGood) {
  Frame()->RouteCommand(CmdMouse);
  CPanel* mouse = App().Panel(PanelKind::Mouse);
  ASSERT_NE(mouse, nullptr);
  QTest::keyClick(mouse, Qt::Key_Escape);
  EXPECT_EQ(App().Panel(PanelKind::Mouse), nullptr);
}

// Escape ends the Connect panel also right after one of its buttons was used, the focus
// still on that button (Enter there presses the button again, as on every panel).
TEST_F(GuiTest, EscapeClosesTheConnectPanelAfterItsButtonWasUsed) {
  ASSERT_NE(Open(SquaresImage("connect_keys.bmp", 40, 30)), nullptr);
  Frame()->RouteCommand(CmdConnect);
  CPanel* panel = App().Panel(PanelKind::Connect);
  ASSERT_NE(panel, nullptr);
  QPushButton* full = panel->findChildren<QPushButton*>().front();
  QTest::mouseClick(full, Qt::LeftButton);
  // Focus is set explicitly because not every platform gives it to a button that is clicked.
  full->setFocus();
  // The key is sent to the button, not to the panel, so it has to travel from the focused child up
  // to the panel to close it.
  QTest::keyClick(full, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(App().Panel(PanelKind::Connect), nullptr);
}

TEST_F(GuiTest, DroppingTwoFilesOpensTwoWindows) {
  // Both events below keep only a pointer to this object, so it has to outlive them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(SquaresImage("drop1.bmp", 40, 30))),
                QUrl::fromLocalFile(QString::fromStdString(SquaresImage("drop2.bmp", 30, 40)))});
  // A drop reaches a window only after its drag has entered it.
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame(), &enter);
  // Without an accepted drag there would be no drop in real use, so the case stops here if the
  // files are refused.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame(), &drop);
  QApplication::processEvents();
  ASSERT_EQ(WindowCount(), 2);
  QStringList titles;
  for (CChildFrame* child : Frame()->DocumentWindows()) titles.append(child->windowTitle());
  // Sorted so that the check does not depend on the order in which the windows are opened or
  // listed.
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"tilvax_gui_drop1.bmp", "tilvax_gui_drop2.bmp"}));
}

TEST_F(GuiTest, ClosingADocumentWindowNeverLeavesTheClosedDocumentCurrent) {
  CChildFrame* first = Open(SquaresImage("close1.bmp", 40, 30));
  CChildFrame* second = Open(SquaresImage("close2.bmp", 30, 40));
  ASSERT_TRUE(first && second);
  // Set by hand, so that the document about to go is the current one whichever window was
  // activated last.
  CurrentDocument = second->Document();
  delete second;
  // Lets the remaining window receive its activation, which is what makes its document current.
  QApplication::processEvents();
  EXPECT_EQ(CurrentDocument, first->Document()) << "the window left is activated";
  delete first;
  QApplication::processEvents();
  EXPECT_EQ(CurrentDocument, nullptr);
}

TEST_F(GuiTest, ARefusedFileShowsItsMessageAndOpensNoWindow) {
  EXPECT_EQ(Open(WriteNonBitmap("refused.png")), nullptr);
  EXPECT_EQ(WindowCount(), 0);
  // Stops the case unless there is exactly one message, since the next checks index the list.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Caption, "Unsupported format");
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text and leaves the rest free.
  EXPECT_EQ(Messages[0].Text.rfind("Tilvax reads BMP, PNG, JPEG, TIFF, WebP, GIF and HEIF files \n", 0), 0u);
  EXPECT_EQ(Frame()->windowTitle(), "Tilvax");
  // Emptied so that the second half sees only messages of its own.
  Messages.clear();
  EXPECT_EQ(Open(testing::TempDir() + "no_such_file.bmp"), nullptr);
  EXPECT_TRUE(Messages.empty()) << "a file that cannot be opened fails silently";
}

TEST_F(GuiTest, AnOpenFileIsOnlyActivatedAndRecentFilesKeepFour) {
  const std::string first = SquaresImage("recent0.bmp", 20, 20);
  CChildFrame* window = Open(first);
  ASSERT_NE(window, nullptr);
  // Opening the same path again must return the window that is already there.
  EXPECT_EQ(Open(first), window);
  EXPECT_EQ(WindowCount(), 1);
  // With recent0 this makes five files for four places. The newest comes first, so the list ends
  // as recent4, recent3, recent2, recent1 and recent0 has dropped out.
  for (int k = 1; k <= 4; ++k) ASSERT_NE(Open(SquaresImage("recent" + std::to_string(k) + ".bmp", 20, 20)), nullptr);
  const QStringList recent = App().RecentFiles();
  ASSERT_EQ(recent.size(), 4);
  EXPECT_TRUE(recent[0].endsWith("tilvax_gui_recent4.bmp"));
  EXPECT_TRUE(recent[3].endsWith("tilvax_gui_recent1.bmp"));
  // The list is kept in the per-user settings, so it outlives the run.
  QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Tilvax"));
  // The stored keys count from 1 and the list from 0, so File1 is recent[0].
  EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString(), recent[0]);
}

TEST_F(GuiTest, ARecentFileThatCannotBeOpenedLeavesTheList) {
  const std::string kept = SquaresImage("recentkept.bmp", 20, 20);
  const std::string gone = SquaresImage("recentgone.bmp", 20, 20);
  ASSERT_NE(Open(kept), nullptr);
  ASSERT_NE(Open(gone), nullptr);
  // With its window still open, the file would only be activated and never read, so all documents
  // are closed first.
  Frame()->CloseAllDocuments();
  ASSERT_EQ(App().RecentFiles().size(), 2);
  // The file opened last stands first, which makes it the one that CmdRecentFile1 opens.
  ASSERT_TRUE(App().RecentFiles()[0].endsWith("tilvax_gui_recentgone.bmp"));
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
  Frame()->RouteCommand(CmdRecentFile1);
  EXPECT_EQ(WindowCount(), 0);
  const QStringList recent = App().RecentFiles();
  ASSERT_EQ(recent.size(), 1) << "the dead entry is dropped";
  EXPECT_TRUE(recent[0].endsWith("tilvax_gui_recentkept.bmp"));
  QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Tilvax"));
  // The list has shrunk from two entries to one, so the second stored key has to go too, or it
  // could bring an entry back at the next start.
  EXPECT_FALSE(settings.contains(QStringLiteral("Recent File List/File2")));
  // The same command as before now reaches the kept file, which has moved up to first place.
  Frame()->RouteCommand(CmdRecentFile1);
  EXPECT_EQ(WindowCount(), 1) << "the remaining entry still opens";
}

TEST_F(GuiTest, CloseCommandClosesTheActiveDocumentWindow) {
  ASSERT_NE(Open(SquaresImage("close.bmp", 30, 30)), nullptr);
  Frame()->RouteCommand(CmdClose);
  QApplication::processEvents();
  // processEvents() does not by itself carry out deleteLater() requests here, so they are sent
  // explicitly. The pass after it handles what the destruction has queued.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(CurrentDocument, nullptr);
  EXPECT_EQ(Frame()->windowTitle(), "Tilvax");
  EXPECT_FALSE(Frame()->HasDocumentMenu());
}

}  // namespace
