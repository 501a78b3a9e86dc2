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

#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"

namespace {

// The size the parent test asked this process's offscreen screen to have, "WIDTHxHEIGHT".
const char* const ScreenVariable = "TILVAX_TEST_SCREEN";

// Records, in order, the windows that are shown.
class ShowOrder : public QObject {
 public:
  // A filter on the application object sees the events of its widgets before they do, so windows
  // created later are recorded too. Recording lasts as long as this object lives.
  ShowOrder() { qApp->installEventFilter(this); }
  ~ShowOrder() override { qApp->removeEventFilter(this); }
  QList<QWidget*> Windows;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only top-level widgets count; child widgets and objects that are not widgets also receive
    // show events. A window shown twice is listed twice, and `indexOf` then finds its first
    // showing.
    if (event->type() == QEvent::Show && widget && widget->isWindow()) Windows.append(widget);
    // False passes the event on, so watching does not change how the windows behave.
    return false;
  }
};

TEST(KeepInside, MovesAFrameOnlyAsFarAsTheAreaAsks) {
  // The area covers x from 0 to 1279 and y from 20 to 799, so its top edge is not 0, as with a
  // menu bar above it.
  const QRect area(0, 20, 1280, 780);
  struct Case { const char* Name; QRect Frame, Expected; };
  // Each frame keeps its size and moves by the smallest amount that fits. Past the right edge,
  // 1280 - 200 gives x = 1080; below the bottom, 20 + 780 - 150 gives y = 650. A frame too large
  // for the area goes to its top left corner.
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

class PanelPlacementTest : public GuiTest {};

TEST_F(PanelPlacementTest, PanelsOfTheFirstImageAreShownAfterTheMainWindowAsItsToolWindows) {
  // Must exist before the restart. The windows of the instance from `SetUp` were shown earlier and
  // are therefore not in the list.
  ShowOrder order;
  ASSERT_TRUE(StartAgain({QString::fromStdString(TestDataPath("chelsea.bmp"))}));
  const int mainShown = int(order.Windows.indexOf(Frame()));
  // Without this check a main window that was never shown would give -1, and any panel that was
  // shown would count as coming after it.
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
    EXPECT_EQ(panel->windowHandle()->transientParent(), Frame()->windowHandle()) << caption.toStdString();
  }
}

// Run here at whatever size this process's screen has; the test below runs it again in
// processes whose screens have the sizes of common displays.
TEST_F(PanelPlacementTest, EveryPanelFrameLiesInsideTheAvailableScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Set by the test below for its child processes. Comparing the sizes makes the run fail if the
  // screen configuration was not taken up, instead of testing the default screen again.
  if (const char* wanted = std::getenv(ScreenVariable)) {
    const QSize size = screen->geometry().size();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QString::fromUtf8(wanted));
  }
  ASSERT_NE(Open(TestDataPath("chelsea.bmp")), nullptr);
  for (int command : {CmdMouse, CmdSegment, CmdConnect, CmdSelect, CmdInspect, CmdDisplay, CmdDistance, CmdUnit,
                      CmdHtml, CmdPerspective})
    Frame()->RouteCommand(command);
  QApplication::processEvents();
  const QRect available = screen->availableGeometry();
  int open = 0;
  for (int k = 0; k < int(PanelKind::Count); ++k) {
    CPanel* panel = App().Panel(PanelKind(k));
    // Kinds without an open panel are passed over, which is why the open ones are counted and
    // checked at the end: with none open the loop would check nothing.
    if (!panel) continue;
    ++open;
    // The frame geometry includes the title bar and borders, so a panel whose contents fit but
    // whose title bar is off the screen still fails.
    EXPECT_TRUE(available.contains(panel->frameGeometry()))
        << panel->windowTitle().toStdString() << " frame " << panel->frameGeometry().x() << ","
        << panel->frameGeometry().y() << " " << panel->frameGeometry().width() << "x"
        << panel->frameGeometry().height() << " outside " << available.width() << "x" << available.height();
  }
  EXPECT_GE(open, 7) << "the standard panels, Distance and HTML/SVG Code";
}

// The offscreen platform reads its screens when the application object is created, so each size
// needs a process of its own. The child runs only the test above.
TEST(PanelPlacementOnScreens, EveryPanelFrameLiesOnScreensOfCommonSizes) {
  // Keeps a process that was itself started for one size from starting further ones.
  if (std::getenv(ScreenVariable)) GTEST_SKIP() << "already the run at one size";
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
    // Closing writes out the buffered text before the child process reads the file.
    file.close();

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // `main` sets the platform only when the variable is absent, so the child keeps this
    // configuration.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QString::fromUtf8(ScreenVariable), name);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=PanelPlacementTest.EveryPanelFrameLiesInsideTheAvailableScreen")});
    // Allows two minutes for each size. The wait also returns false when the process could not be
    // started.
    ASSERT_TRUE(run.waitForFinished(120000)) << name.toStdString();
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << name.toStdString() << "\n" << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test can also end with 0, for
    // instance after the test is renamed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << name.toStdString();
  }
}

}  // namespace
