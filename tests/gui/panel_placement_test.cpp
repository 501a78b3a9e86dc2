// Where the tool panels appear: after the main window, as its tool windows, and with every
// frame on the screen whatever its size.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"
#include "ui/panel_arrangement.h"

namespace {

// The size the parent test asked this process's offscreen screen to have, "WIDTHxHEIGHT".
const char* const ScreenVariable = "TILVAX_TEST_SCREEN";

// Records, in order, the windows that are shown.
class ShowOrder : public QObject {
 public:
  // Sits on the application object, so it also sees windows created later and must exist before
  // the windows it is to record.
  ShowOrder() { qApp->installEventFilter(this); }
  ~ShowOrder() override { qApp->removeEventFilter(this); }
  // The pointers are not owned and may outlive their windows, so use them for comparison alone. A
  // window shown twice is listed twice, and indexOf finds its first showing.
  QList<QWidget*> Windows;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The cast gives null for objects that are not widgets, such as a QWindow, and isWindow leaves
    // out child widgets, which get show events too.
    if (event->type() == QEvent::Show && widget && widget->isWindow()) Windows.append(widget);
    // False passes the event on, so recording changes nothing in how windows are shown.
    return false;
  }
};

TEST(KeepInside, MovesAFrameOnlyAsFarAsTheAreaAsks) {
  // The area spans x 0 to 1280 and y 20 to 800. A frame at x 1200 and 200 wide ends at 1400, 120
  // too far, so it moves to 1080; one at y 700 and 150 high ends at 850 and moves up to 650. A
  // frame that is too large keeps its size and gets the area's top left corner.
  const QRect area(0, 20, 1280, 780);
  struct Case { const char* Name; QRect Frame, Expected; };
  const Case cases[] = {
      {"inside stays", QRect(100, 100, 200, 150), QRect(100, 100, 200, 150)},
      {"past the right edge", QRect(1200, 100, 200, 150), QRect(1080, 100, 200, 150)},
      {"below the bottom", QRect(100, 700, 200, 150), QRect(100, 650, 200, 150)},
      {"above the top", QRect(100, 0, 200, 150), QRect(100, 20, 200, 150)},
      {"past a corner", QRect(-50, 900, 200, 150), QRect(0, 650, 200, 150)},
      {"larger than the area keeps its title bar on it", QRect(300, 300, 1500, 900), QRect(0, 20, 1500, 900)},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepInside(c.Frame, area), c.Expected) << c.Name;
}

// No two shown panels' frames meet, none covers the main window's menu or status bar, and
// each is as wide as its caption needs.
void ExpectNoPanelCoversAnotherOrTheBars(CTilvaxApp& app) {
  std::vector<CPanel*> shown;
  // Panel kinds without an open panel give null and are passed over, as are hidden panels.
  for (int k = 0; k < int(PanelKind::Count); ++k)
    if (CPanel* panel = app.Panel(PanelKind(k)); panel && panel->isVisible()) shown.push_back(panel);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string caption = shown[i]->windowTitle().toStdString();
    // Starting at i + 1 takes each pair once and never compares a panel with itself.
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i]->frameGeometry().intersects(shown[j]->frameGeometry()))
          << caption << " and " << shown[j]->windowTitle().toStdString() << " overlap";
    for (const QRect& bar : app.MainFrame()->KeepClear())
      EXPECT_FALSE(shown[i]->frameGeometry().intersects(bar)) << caption << " covers the menu or status bar";
    EXPECT_GE(shown[i]->width(), shown[i]->CaptionWidth()) << caption << ": the caption is cut";
  }
}

TEST(FreePlace, TakesThePreferredPlaceWhenFreeElseTheNearestFreeOne) {
  const QRect area(0, 0, 100, 100);
  // Together these leave a free space 60 wide and 70 high with its corner at (40, 30). A 70 x 20
  // frame would fit into the empty area but not into that space.
  const QRect left(0, 0, 40, 100), top(40, 0, 60, 30);
  struct Case { const char* Name; QSize Size; QRect Preferred; QList<QRect> Occupied; std::optional<QRect> Expected; };
  const Case cases[] = {
      {"free", QSize(20, 20), QRect(50, 50, 20, 20), {left, top}, QRect(50, 50, 20, 20)},
      {"pushed off a neighbour to the right", QSize(20, 20), QRect(30, 50, 20, 20), {left, top}, QRect(40, 50, 20, 20)},
      {"pushed down below the top bar", QSize(20, 20), QRect(60, 10, 20, 20), {left, top}, QRect(60, 30, 20, 20)},
      {"kept inside the area", QSize(20, 20), QRect(95, 95, 20, 20), {left, top}, QRect(80, 80, 20, 20)},
      {"too big for what is left", QSize(70, 20), QRect(30, 50, 70, 20), {left, top}, std::nullopt},
      {"larger than the area", QSize(120, 20), QRect(0, 0, 120, 20), {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FreePlace(c.Size, c.Preferred, area, c.Occupied), c.Expected) << c.Name;
}

TEST(PackFrames, PacksTallestFirstFromTheTopRightAndFailsWhenTheyDoNotFit) {
  const QRect area(0, 10, 100, 90);  // below a bar 10 high
  const QList<QRect> bar{QRect(0, 0, 100, 10)};
  // A 40 x 90 column at the right, then the 60 x 50 and 60 x 40 stacked beside it.
  const std::vector<QRect> packed = PackFrames({QSize(60, 40), QSize(40, 90), QSize(60, 50)}, area, bar);
  // The results stand in the order of the sizes given, not in the order of placing. The 90 high
  // column goes to x = 100 - 40 = 60, the 50 high frame to the top at y = 10, and the 40 high one
  // below it at y = 60, which ends exactly at 100.
  EXPECT_EQ(packed, (std::vector<QRect>{QRect(0, 60, 60, 40), QRect(60, 10, 40, 90), QRect(0, 10, 60, 50)}));
  EXPECT_TRUE(NoneOverlap(packed));
  // Side by side the two need a width of 120 out of 100, and stacked a height of 120 out of 90.
  EXPECT_TRUE(PackFrames({QSize(60, 60), QSize(60, 60)}, area, bar).empty()) << "no room for both";
  // Arranging keeps a free preferred place and packs only when one finds no room.
  const std::vector<QRect> arranged =
      ArrangeFrames({{QRect(0, 10, 30, 30), QSize(30, 30)}, {QRect(10, 10, 30, 30), QSize(30, 30)}}, area, bar);
  // The second frame wants x 10 to 39, which meets the first one at 0 to 29, so it is pushed right
  // to 30.
  EXPECT_EQ(arranged, (std::vector<QRect>{QRect(0, 10, 30, 30), QRect(30, 10, 30, 30)}));
  const std::vector<QRect> squeezed =
      ArrangeFrames({{QRect(0, 10, 60, 60), QSize(50, 40)}, {QRect(0, 10, 60, 60), QSize(50, 40)}}, area, bar);
  // Each entry is a preferred frame and a minimum size. Two frames of 60 x 60 have no room, but
  // two that are 50 wide just fill the width of 100.
  ASSERT_EQ(squeezed.size(), 2u) << "at their minimum sizes they fit";
  EXPECT_TRUE(NoneOverlap(squeezed));
  for (const QRect& r : squeezed) EXPECT_TRUE(area.contains(r));
}

// The test that starts child processes selects a test by this class's name, so renaming the class
// means changing that filter too.
class PanelPlacementTest : public GuiTest {};

TEST_F(PanelPlacementTest, PanelsOfTheFirstImageAreShownAfterTheMainWindowAsItsToolWindows) {
  // Made before the application starts again, because the order in which that start shows its
  // windows is what is tested.
  ShowOrder order;
  ASSERT_TRUE(StartAgain({QString::fromStdString(TestDataPath("chelsea.bmp"))}));
  const int mainShown = int(order.Windows.indexOf(Frame()));
  // indexOf gives -1 for a window that was never shown. The main window must have a real place, or
  // a panel that was never shown could not be told from one shown too early.
  ASSERT_GE(mainShown, 0);
  const PanelKind standard[] = {PanelKind::Mouse, PanelKind::Segment, PanelKind::SliderAction,
                                PanelKind::Select, PanelKind::DisplayOptions};
  for (PanelKind kind : standard) {
    CPanel* panel = App().Panel(kind);
    ASSERT_NE(panel, nullptr) << int(kind);
    const QString caption = panel->windowTitle();
    EXPECT_TRUE(panel->isVisible()) << caption.toStdString();
    EXPECT_GT(order.Windows.indexOf(panel), mainShown) << caption.toStdString() << " shown before the main window";
    EXPECT_EQ(panel->windowType(), Qt::Tool) << caption.toStdString();
    ASSERT_NE(panel->windowHandle(), nullptr);
    // The transient parent is what ties a panel to the main window for the window system, beyond
    // the Qt::Tool type alone.
    EXPECT_EQ(panel->windowHandle()->transientParent(), Frame()->windowHandle()) << caption.toStdString();
  }
}

// Run here at whatever size this process's screen has; the test below runs it again in
// processes whose screens have the sizes of common displays.
TEST_F(PanelPlacementTest, EveryPanelFrameLiesInsideTheAvailableScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (const char* wanted = std::getenv(ScreenVariable)) {
    const QSize size = screen->geometry().size();
    // If the platform ignored the configured screen, the test would pass at the wrong size; this
    // stops it first.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QString::fromUtf8(wanted));
  }
  // Opening the image brings up the standard panels; the commands that follow ask for further
  // ones.
  ASSERT_NE(Open(TestDataPath("chelsea.bmp")), nullptr);
  for (int command : {CmdMouse, CmdSegment, CmdConnect, CmdSelect, CmdInspect, CmdDisplay, CmdDistance, CmdUnit,
                      CmdHtml, CmdPerspective})
    Frame()->RouteCommand(command);
  QApplication::processEvents();
  const QRect available = screen->availableGeometry();
  int open = 0;
  for (int k = 0; k < int(PanelKind::Count); ++k) {
    CPanel* panel = App().Panel(PanelKind(k));
    if (!panel) continue;
    ++open;
    EXPECT_TRUE(available.contains(panel->frameGeometry()))
        << panel->windowTitle().toStdString() << " frame " << panel->frameGeometry().x() << ","
        << panel->frameGeometry().y() << " " << panel->frameGeometry().width() << "x"
        << panel->frameGeometry().height() << " outside " << available.width() << "x" << available.height();
  }
  // Five standard panels and two more make 7. The lower limit keeps the loop above from passing
  // because few panels were open.
  EXPECT_GE(open, 7) << "the standard panels, Distance and HTML/SVG Code";
  // The panels need more room than the offscreen platform's own small screen has; the
  // screens of common displays, below, must hold them all side by side.
  if (!std::getenv(ScreenVariable)) return;
  ExpectNoPanelCoversAnotherOrTheBars(App());

  // Piled up, then put back.
  for (int k = 0; k < int(PanelKind::Count); ++k)
    if (CPanel* panel = App().Panel(PanelKind(k))) panel->move(available.topLeft() + QPoint(40, 40));
  // The panels were just moved onto one spot, so being apart afterwards has to be the work of this
  // command.
  Frame()->RouteCommand(CmdArrangePanels);
  QApplication::processEvents();
  ExpectNoPanelCoversAnotherOrTheBars(App());
  for (int k = 0; k < int(PanelKind::Count); ++k)
    if (CPanel* panel = App().Panel(PanelKind(k))) {
      EXPECT_TRUE(available.contains(panel->frameGeometry())) << "arranged: " << panel->windowTitle().toStdString();
    }
}

TEST(PanelPlacementOnScreens, EveryPanelFrameLiesOnScreensOfCommonSizes) {
  // A process started by this test has the variable set, so it cannot start further processes in
  // turn.
  if (std::getenv(ScreenVariable)) GTEST_SKIP() << "already the run at one size";
  // Removed with its contents at the end of the test, so the screen files last as long as the
  // processes that read them.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(1920, 1080)}) {
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QJsonObject screen{{"name", "screen"}, {"x", 0}, {"y", 0}, {"width", size.width()},
                             {"height", size.height()}, {"logicalDpi", 96}};
    const QString config = dir.filePath(name + QStringLiteral(".json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    // Closing writes out what is still buffered, so the child process finds the whole file.
    file.close();

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test program sets this variable itself only when it is unset, so the value given here
    // reaches the child's application.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // Tells the child which size to expect and switches on its stricter checks.
    environment.insert(QString::fromUtf8(ScreenVariable), name);
    run.setProcessEnvironment(environment);
    // Joins the two output channels, so a failure message below holds what the child wrote to
    // either.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=PanelPlacementTest.EveryPanelFrameLiesInsideTheAvailableScreen")});
    // Waits up to two minutes for each size, so a child that hangs fails the test instead of
    // blocking it.
    ASSERT_TRUE(run.waitForFinished(120000)) << name.toStdString();
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << name.toStdString() << "\n" << output.toStdString();
    // A filter that matches no test also ends with exit code 0, so the output must show that one
    // test ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << name.toStdString();
  }
}

}  // namespace
