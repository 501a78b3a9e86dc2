// Rotate, crop, perspective and Reload on real widgets: the Rotate drag, the Zoom middle
// click, the Trans panel with Enter, and Reload after a crop.
#include <QLineEdit>

#include "operations/mouse_modes.h"
#include "operations/trans_panel.h"
#include "operations/transform_commands.h"
#include "tests/gui/gui_fixture.h"
#include "tests/transform_fixture.h"
#include "ui/command_ids.h"

namespace {

// Performs each transform as a user would, by mouse, key or command, then applies the matching
// library function to a second document and requires both images to agree byte for byte. OpenRamp
// has to run first, as it saves the opened pixels from which Original builds that second document.
// The shared MouseMode setting decides what a press does, so each mouse case sets it before
// sending events, and the events are processed before the image is read.
class TransformGuiTest : public GuiTest {
 protected:
  // A 300 x 200 ramp, every pixel different from its neighbours, shown at magnification 2.
  CTilvaxView* OpenRamp() {
    CChildFrame* frame = Open(WriteGreyBitmap("ramp.bmp", 300, 200, [](int x, int y) { return (x + 3 * y) % 256; }));
    if (!frame) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    // A copy, taken before any transform, since the document's own image is replaced later.
    original_ = frame->View()->Document()->Seg.PackedImage;
    return frame->View();
  }
  // A document holding the image as it was opened.
  std::unique_ptr<ClosingDoc> Original(const Segmenter& s) const {
    // A transform can change Width, so the width of the saved pixels is taken from
    // UntransformedWidth whenever that is set. The height follows from the byte count: 300 x 200
    // pixels take 180000 bytes, and 180000 / (3 * 300) = 200.
    const std::uint32_t w = s.UntransformedWidth ? s.UntransformedWidth : s.Width;
    const std::vector<std::uint8_t>& bytes = original_;
    return MakeDocument(w, std::uint32_t(bytes.size() / (3 * w)), [&bytes, w](std::uint32_t x, std::uint32_t y) {
      // Three bytes per pixel and no padding between rows: pixel (1, 1) of the 300 wide ramp
      // starts at 3 * (300 + 1) = 903.
      const std::size_t o = 3 * (std::size_t(y) * w + x);
      return Bgr{bytes[o], bytes[o + 1], bytes[o + 2]};
    });
  }
  std::vector<std::uint8_t> original_;
};

TEST_F(TransformGuiTest, ARotateDragTurnsThePictureAfterThePointer) {
  CTilvaxView* view = OpenRamp();
  ASSERT_NE(view, nullptr);
  AppSettings().MouseMode = MouseModeKind::Rotate;
  const ViewState& v = view->State();
  // With the ramp drawn 600 x 400, the drag runs from (300, 395), near the middle of the lower
  // edge, to (590, 240), near the right edge.
  const QPoint right(v.DisplayWidth - 10, v.DisplayHeight / 2 + 40);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(v.DisplayWidth / 2, v.DisplayHeight - 5));
  QTest::mouseMove(view, right);
  // Worked out before the release, because v refers to the live view state and the turned picture
  // may change the display size.
  const double angle = DragAngle(right.x(), right.y(), v.DisplayWidth, v.DisplayHeight);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, right);
  QApplication::processEvents();
  const Segmenter& s = view->Document()->Seg;
  auto expected = Original(s);
  RotateImage(expected->Seg, angle);
  // Guards the next check, which would also hold if neither image had been turned.
  EXPECT_NE(s.PackedImage, original_);
  EXPECT_EQ(s.PackedImage, expected->Seg.PackedImage);
  EXPECT_TRUE(DisplayShowsImage(s));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(TransformGuiTest, AMiddleClickInZoomCropsToTheShownPartAndReloadRestoresIt) {
  CTilvaxView* view = OpenRamp();
  ASSERT_NE(view, nullptr);
  AppSettings().MouseMode = MouseModeKind::Zoom;
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 150));
  QApplication::processEvents();
  // Draws the zoomed view at once, before its source rectangle is read.
  view->repaint();
  // Kept by value: the crop resets the view's own rectangle, and this one is needed afterwards for
  // the expected image.
  const ImageRect shown = view->State().SourceRect;
  // At magnification 3 a view 600 pixels wide shows 200 of the 300 columns. If all were shown, the
  // crop would cut nothing off.
  ASSERT_LT(shown.Width, 300) << "the screen fit shows only a part";
  QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
  QApplication::processEvents();
  const Segmenter& s = view->Document()->Seg;
  ASSERT_EQ(int(s.Width), shown.Width);
  ASSERT_EQ(int(s.Height), shown.Height);
  EXPECT_TRUE(view->State().Cropped);
  EXPECT_EQ(view->State().SourceRect.X, 0);
  auto expected = Original(s);
  ASSERT_TRUE(CropImage(expected->Seg, shown));
  EXPECT_EQ(s.PackedImage, expected->Seg.PackedImage);

  // A rotate drag now is refused once, however long it goes on.
  AppSettings().MouseMode = MouseModeKind::Rotate;
  // Two moves follow the press, so a refusal given on each move would leave more than one message.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  QTest::mouseMove(view, QPoint(60, 40));
  QTest::mouseMove(view, QPoint(90, 50));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(90, 50));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, "You cant rotate after cropping");
  EXPECT_EQ(Messages[0].Caption, "Unsupported !");
  // The refused drag must leave the cropped image as it was.
  EXPECT_EQ(s.PackedImage, expected->Seg.PackedImage);

  // Each new image and each segmentation takes the next serial: a probe stamped before and
  // after counts them.
  QApplication::processEvents();
  Segmenter probe;
  StampNewSegmentation(probe);
  const std::uint64_t before = probe.SegmentationSerial;
  ASSERT_TRUE(view->OnCommand(CmdReload));
  QApplication::processEvents();
  StampNewSegmentation(probe);
  // If the first stamp is n, the image takes n + 1, the segmentation n + 2 and the second stamp n
  // + 3, so the difference less 1 is 2.
  EXPECT_EQ(probe.SegmentationSerial - before - 1, 2u) << "the restored image, then one segmentation";
  EXPECT_GT(s.SegmentCount, 0u);
  EXPECT_EQ(s.Width, 300u);
  EXPECT_EQ(s.Height, 200u);
  // The reference s is still good here: Reload fills the same Segmenter again.
  EXPECT_EQ(s.PackedImage, original_);
  EXPECT_FALSE(view->State().Cropped);
  // With the image back as opened, no untransformed copy is kept.
  EXPECT_TRUE(s.UntransformedImage.empty());
}

TEST_F(TransformGuiTest, TheTransPanelWarpsWithEnter) {
  CTilvaxView* view = OpenRamp();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(App().OnCommand(CmdPerspective));
  CPanel* panel = App().Panel(PanelKind::Trans);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("Trans"));
  auto* x = panel->findChild<QLineEdit*>(QStringLiteral("X"));
  auto* y = panel->findChild<QLineEdit*>(QStringLiteral("Y"));
  auto* k = panel->findChild<QLineEdit*>(QStringLiteral("K"));
  ASSERT_TRUE(x && y && k);
  EXPECT_EQ(x->text(), QStringLiteral("0"));
  EXPECT_EQ(y->text(), QStringLiteral("200"));
  EXPECT_EQ(k->text(), QStringLiteral("1"));
  // Typed characters are added to what the field holds, so without this the 1 already there would
  // become part of the number.
  k->clear();
  QTest::keyClicks(k, QStringLiteral("1.25"));
  QTest::keyClick(k, Qt::Key_Return);
  QApplication::processEvents();
  const Segmenter& s = view->Document()->Seg;
  auto expected = Original(s);
  // X and Y keep the values the panel started with; only K was typed.
  ASSERT_TRUE(WarpPerspective(expected->Seg, {0, 200, 1.25}));
  EXPECT_NE(s.PackedImage, original_);
  EXPECT_EQ(s.PackedImage, expected->Seg.PackedImage);
  EXPECT_NE(App().Panel(PanelKind::Trans), nullptr) << "Enter applies; it does not close the panel";
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
