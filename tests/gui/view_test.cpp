// The image view on real widgets: initial zoom and window size, Zoom clicks, Select strokes,
// Info picks, Copy and Paste.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWheelEvent>
#include <functional>

#include "display/render.h"
#include "display/view_layout.h"
#include "operations/mouse_modes.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "tests/gui/gui_fixture.h"
#include "ui/command_ids.h"

namespace {

// Replaces the document's segmentation by vertical stripes 50 pixels wide, one segment each,
// with areas, pixel lists and empty outlines, so the mouse modes have segments to act on.
void StripeSegmentation(Segmenter& s) {
  const std::uint32_t count = (s.Width + 49) / 50;
  s.SegmentCount = count;
  s.LabelMap.assign(s.PixelCount, 0);
  s.SegmentPixelStart.assign(count + 1, 0);
  s.SegmentPixels.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t p = 0; p < s.PixelCount; ++p)
      if ((p % s.Width) / 50 == i) s.LabelMap[p] = i, s.SegmentPixels.push_back(p);
    s.SegmentPixelStart[i + 1] = std::uint32_t(s.SegmentPixels.size());
  }
  s.BoundaryPixelStart.assign(count + 1, 0);
  s.BoundaryPixels.clear();
  s.OuterContourStart.assign(count + 1, 0);
  s.OuterContourVertices.clear();
  s.Features.assign(count, SegmentFeatures{});
  for (std::uint32_t i = 0; i < count; ++i) s.Features[i][FeatureArea] = float(s.SegmentPixelStart[i + 1] - s.SegmentPixelStart[i]);
  s.Selected.assign(count, 0);
  s.SelectedCount = 0;
  s.SelectedArea = 0;
  s.CurrentSegment = 0;
}

class ViewTest : public GuiTest {
 protected:
  CTilvaxView* OpenView(const std::string& name, int width, int height) {
    CChildFrame* frame = Open(SquaresImage(name, width, height));
    if (!frame) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    return frame->View();
  }
  // The client point over the centre of image pixel (x, y).
  static QPoint Over(const CTilvaxView* view, int x, int y) {
    const ViewState& v = view->State();
    return {int((x - v.SourceRect.X + 0.5) * v.Magnification), int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification)};
  }
  static void Click(CTilvaxView* view, Qt::MouseButton button, QPoint at = {50, 50}) {
    QTest::mouseClick(view, button, Qt::NoModifier, at);
    QApplication::processEvents();
  }
};

TEST_F(ViewTest, TheOffscreenScreenFitsTheTestImagesAsTheCasesNeed) {
  // The cases below rest on the screen fitting 300x200 twice and 600x500 once.
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(ScreenFit(300, 200, screen.width(), screen.height()), 2.0);
  EXPECT_EQ(ScreenFit(600, 500, screen.width(), screen.height()), 1.0);
}

TEST_F(ViewTest, A300By200ImageOpensAtLevelOneWithTwiceItsSize) {
  CTilvaxView* view = OpenView("zoom300.bmp", 300, 200);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->State().ZoomLevel, 1);
  EXPECT_DOUBLE_EQ(view->State().Magnification, 2.0);
  EXPECT_EQ(view->size(), QSize(600, 400)) << "the client area is the drawn image";
  EXPECT_EQ(view->parentWidget()->pos(), QPoint(0, 0)) << "the window starts at the workspace's top-left corner";
  EXPECT_EQ(CurrentDocument, view->Document());
}

TEST_F(ViewTest, ZoomClicksChangeTheMagnificationButTheScreenFitCapsTheSize) {
  CTilvaxView* view = OpenView("zoomclicks.bmp", 300, 200);
  ASSERT_NE(view, nullptr);
  AppSettings().MouseMode = MouseModeKind::Zoom;
  Click(view, Qt::LeftButton, Over(view, 250, 150));
  EXPECT_EQ(view->State().ZoomLevel, 2);
  EXPECT_DOUBLE_EQ(view->State().Magnification, 3.0);
  EXPECT_EQ(view->size(), QSize(600, 400)) << "capped by the screen fit";
  EXPECT_EQ(view->State().SourceRect.Width, 200);
  EXPECT_EQ(view->State().SourceRect.X, 100) << "centred on x 250, pushed inside at the right";
  Click(view, Qt::RightButton);
  Click(view, Qt::RightButton);
  EXPECT_EQ(view->State().ZoomLevel, 0);
  EXPECT_EQ(view->size(), QSize(300, 200));
}

// Turns the wheel over the view by `eighths` of a degree (120 to a notch, up positive).
void Wheel(CTilvaxView* view, QPoint at, int eighths) {
  QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &event);
  QApplication::processEvents();
}

TEST_F(ViewTest, TheWheelZoomsAtTheCursorAsZoomClicksDoInEveryMouseMode) {
  for (const MouseModeKind kind : {MouseModeKind::Info, MouseModeKind::Select, MouseModeKind::Zoom, MouseModeKind::Rotate,
                                   MouseModeKind::Merge, MouseModeKind::PickGroups}) {
    AppSettings().MouseMode = kind;
    const int mode = int(kind);  // for the file name and the messages
    CTilvaxView* view = OpenView("wheel" + std::to_string(mode) + ".bmp", 300, 200);
    ASSERT_NE(view, nullptr);
    Segmenter& s = view->Document()->Seg;
    const std::uint32_t selected = s.SelectedCount;
    Wheel(view, Over(view, 250, 150), 120);
    EXPECT_EQ(view->State().ZoomLevel, 2) << "mode " << mode;
    EXPECT_EQ(view->State().SourceRect.X, 100) << "centred on x 250, pushed inside at the right; mode " << mode;
    EXPECT_EQ(s.CurrentSegment, LabelAt(s, 150 * 300 + 250)) << "mode " << mode;
    EXPECT_FALSE(view->State().LeftHeld) << "no button is left held; mode " << mode;
    Wheel(view, Over(view, 10, 10), -60);
    EXPECT_EQ(view->State().ZoomLevel, 2) << "half a notch waits for the rest; mode " << mode;
    Wheel(view, Over(view, 10, 10), -60);
    EXPECT_EQ(view->State().ZoomLevel, 1) << "mode " << mode;
    Wheel(view, Over(view, 10, 10), -240);
    EXPECT_EQ(view->State().ZoomLevel, -1) << "two notches, two steps; mode " << mode;
    EXPECT_EQ(s.SelectedCount, selected) << "the wheel selects nothing; mode " << mode;
    Frame()->CloseAllDocuments();
  }
}

TEST_F(ViewTest, A600By500ImageOpensAtHalfSizeAndZoomOutStopsAtAHundredPixels) {
  CTilvaxView* view = OpenView("zoom600.bmp", 600, 500);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->State().ZoomLevel, -1);
  EXPECT_EQ(view->size(), QSize(300, 250));
  AppSettings().MouseMode = MouseModeKind::Zoom;
  const int widths[] = {200, 150, 120, 100, 100, 100};
  for (int expected : widths) {
    Click(view, Qt::RightButton);
    EXPECT_EQ(view->width(), expected);
  }
  EXPECT_EQ(view->State().ZoomLevel, -5);
}

TEST_F(ViewTest, SelectStrokesSelectEachCrossedSegmentOnce) {
  CTilvaxView* view = OpenView("strokes.bmp", 300, 200);
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  StripeSegmentation(s);
  AppSettings().MouseMode = MouseModeKind::Select;
  // Left stroke from stripe 0 to stripe 5 and back to stripe 2: all six, each once.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 25, 100));
  QTest::mouseMove(view, Over(view, 275, 110));
  QTest::mouseMove(view, Over(view, 125, 90));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 125, 90));
  EXPECT_EQ(s.SelectedCount, 6u);
  EXPECT_FLOAT_EQ(s.SelectedArea, 60000.0f);
  EXPECT_EQ(s.CurrentSegment, 2u);
  // A click on a selected segment changes nothing; a right stroke over stripes 3 and 4
  // deselects exactly those.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, 225, 50));
  EXPECT_EQ(s.SelectedCount, 6u);
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, Over(view, 175, 50));
  QTest::mouseMove(view, Over(view, 240, 60));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, Over(view, 240, 60));
  EXPECT_EQ(s.SelectedCount, 4u);
  EXPECT_FLOAT_EQ(s.SelectedArea, 40000.0f);
  EXPECT_EQ(s.Selected, (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 1}));
}

TEST_F(ViewTest, MergeDragsJoinTheCrossedSegmentsAndALeftReleaseTakesInTheEnclosedOnes) {
  CTilvaxView* view = OpenView("merge.bmp", 300, 200);
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  ASSERT_EQ(s.SegmentCount, 151u) << "the dark ground and its 150 squares";
  ASSERT_NE(App().Panel(PanelKind::Mouse), nullptr);
  for (QRadioButton* radio : App().Panel(PanelKind::Mouse)->findChildren<QRadioButton*>())
    // On its indicator: the radio is as wide as the panel, but only the indicator and the text
    // take clicks.
    if (radio->text() == QStringLiteral("&Merge")) QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
  ASSERT_EQ(AppSettings().MouseMode, MouseModeKind::Merge);
  // Right: the ground and the square crossed become one; the other squares stay.
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, Over(view, 5, 5));
  QTest::mouseMove(view, Over(view, 15, 15));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, Over(view, 15, 15));
  EXPECT_EQ(s.SegmentCount, 150u);
  EXPECT_EQ(s.CurrentSegment, LabelAt(s, 15 + 300 * 15));
  EXPECT_EQ(s.CurrentSegment, LabelAt(s, 5 + 300 * 5));
  EXPECT_EQ(s.Selected[s.CurrentSegment], 1);
  // Left, over the ground alone: every square it encloses is taken in; the 24 squares on the
  // right and top edges reach the image border, so nothing encloses them.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 5, 5));
  QTest::mouseMove(view, Over(view, 8, 40));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 8, 40));
  EXPECT_EQ(s.SegmentCount, 25u);
  EXPECT_EQ(s.SelectedCount, 1u);
}

TEST_F(ViewTest, InfoPicksTheSegmentUnderTheHeldLeftButtonAndIgnoresOthers) {
  CTilvaxView* view = OpenView("info.bmp", 300, 200);
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  StripeSegmentation(s);
  AppSettings().MouseMode = MouseModeKind::Info;
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 165, 35));
  EXPECT_EQ(s.CurrentSegment, 3u);
  EXPECT_EQ(Session().HoverSegment, 3u);
  EXPECT_EQ(s.PickedPixel, 165u + 300u * 35u);
  QTest::mouseMove(view, Over(view, 70, 35));
  EXPECT_EQ(s.CurrentSegment, 1u) << "the held button keeps picking";
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 70, 35));
  QTest::mouseMove(view, Over(view, 260, 35));
  EXPECT_EQ(s.CurrentSegment, 1u) << "a move without a button picks nothing";
  EXPECT_EQ(s.SelectedCount, 0u);
}

TEST_F(ViewTest, CopyPutsThePictureOnTheClipboardAndPasteReplacesTheImage) {
  CTilvaxView* view = OpenView("copy.bmp", 300, 200);
  ASSERT_NE(view, nullptr);
  Frame()->RouteCommand(CmdCopy);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), view->size());
  // The squares image is dark at the bottom-left pixel and bright at pixel (15, 15).
  const QPoint bright = Over(view, 15, 15), dark = Over(view, 2, 2);
  EXPECT_GT(qGray(copied.pixel(bright)), 200);
  EXPECT_LT(qGray(copied.pixel(dark)), 50);

  QImage pasted(70, 50, QImage::Format_RGB32);
  pasted.fill(QColor(10, 200, 30));
  pasted.setPixel(0, 49, qRgb(255, 0, 0));  // the bottom-left pixel of the picture
  QGuiApplication::clipboard()->setImage(pasted);
  Frame()->RouteCommand(CmdPaste);
  QApplication::processEvents();
  const Segmenter& s = view->Document()->Seg;
  ASSERT_EQ(s.Width, 70u);
  ASSERT_EQ(s.Height, 50u);
  EXPECT_EQ(s.PackedImage[0], 0);    // blue
  EXPECT_EQ(s.PackedImage[2], 255);  // red: stored row 0 is the bottom row
  EXPECT_EQ(s.PackedImage[3 + 1], 200);
  EXPECT_TRUE(Messages.empty());

  QGuiApplication::clipboard()->clear();
  Frame()->RouteCommand(CmdPaste);
  EXPECT_EQ(s.Width, 70u) << "an empty clipboard changes nothing";
  EXPECT_TRUE(Messages.empty()) << "and shows nothing";
}

}  // namespace

namespace {

int CountPixels(const QImage& picture, const std::function<bool(QRgb)>& test) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  return count;
}

bool Blue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool Red(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60 && qGreen(c) < 60; }

TEST_F(ViewTest, TheSampleShowsRejectedOutlinesInBlueAndSelectedOnesInRed) {
  CChildFrame* frame = Open(TILVAX_SAMPLES "/sample.bmp");
  ASSERT_NE(frame, nullptr);
  CTilvaxView* view = frame->View();
  ASSERT_GT(view->Document()->Seg.SegmentCount, 1u);
  // Zoomed in, so one image pixel covers whole screen pixels and the smooth scaling keeps
  // the outline colours.
  AppSettings().MouseMode = MouseModeKind::Zoom;
  Click(view, Qt::LeftButton);
  Click(view, Qt::LeftButton);
  ASSERT_GE(view->State().Magnification, 2.0);
  const QImage before = view->Picture();
  EXPECT_GT(CountPixels(before, Blue), 0);
  EXPECT_EQ(CountPixels(before, Red), 0) << "nothing is selected at start";
  Frame()->RouteCommand(CmdSelect);
  QPushButton* all = nullptr;
  for (QPushButton* button : App().Panel(PanelKind::Select)->findChildren<QPushButton*>())
    if (button->text() == "&All") all = button;
  ASSERT_NE(all, nullptr);
  QTest::mouseClick(all, Qt::LeftButton);
  QApplication::processEvents();
  const QImage after = view->Picture();
  EXPECT_GT(CountPixels(after, Red), 0);
  EXPECT_EQ(CountPixels(after, Blue), 0);
}

}  // namespace

namespace {

TEST_F(ViewTest, ATinyImageMagnifiedBeyondTheFitShowsThePixelItsClicksPick) {
  // 5x5 opens at magnification 198 but the screen fit draws it 85 pixels wide: the view
  // shows a part of one pixel, and every point of it must show the pixel ImagePos names.
  CChildFrame* frame = Open(WriteGreyBitmap("tiny5.bmp", 5, 5, [](int x, int y) { return 10 * (x + 5 * y) + 5; }));
  ASSERT_NE(frame, nullptr);
  CTilvaxView* view = frame->View();
  Segmenter& s = view->Document()->Seg;
  // Outlines off, so every pixel keeps its own grey.
  AppSettings().SelectedContourStyle = AppSettings().RejectedContourStyle = ContourStyle::None;
  AppSettings().HighlightStyle = ContourStyle::NoContour;
  ShowDisplay(s);
  const QImage picture = view->Picture();
  const ViewState& v = view->State();
  ASSERT_GT(v.Magnification, v.DisplayScale) << "the case needs the screen fit to cap the scale";
  for (const QPoint at : {QPoint(v.DisplayWidth / 2, v.DisplayHeight / 2), QPoint(v.DisplayWidth - 1, 0), QPoint(0, v.DisplayHeight - 1)}) {
    const ImagePoint p = ImagePos(v, s.Width, s.Height, at.x(), at.y());
    ASSERT_TRUE(p.Inside);
    const int expected = s.DisplayBuffer[DisplayOffset(s, 3 * std::uint32_t(p.X + 5 * p.Y))];
    EXPECT_EQ(qGray(picture.pixel(at)), expected) << "at " << at.x() << "," << at.y() << " over pixel " << p.X << "," << p.Y;
  }
}

}  // namespace
