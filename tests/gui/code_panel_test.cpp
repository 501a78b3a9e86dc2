// The HTML/SVG Code panel on real widgets: its controls, the code box it fills, the block it
// highlights, and the code following the link edit as it is typed.
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <functional>

#include "codegen/code_generator.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/mouse_modes.h"
#include "operations/select_panel.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/code_panel_qt.h"
#include "ui/command_ids.h"
#include "ui/slider_action_panel_qt.h"

namespace {

// Drives the code panel through real clicks, keys and drags and compares three things after each
// step: the generator's state, the text in the code box and, in places, the clipboard or the saved
// file. The helpers find the panel and its controls by their visible text and turn image pixels
// into view positions. Tests share the program's generator and settings, so the order of steps
// within a test matters. CodeGenerationCount lets them check that code is made once for a whole
// gesture and not for each part of it.
class CodePanelGui : public GuiTest {
 protected:
  // Looked up afresh on each call, since closing the panel empties its slot. The result is null
  // while no panel is open.
  CCodePanel* Panel() const { return dynamic_cast<CCodePanel*>(App().Panel(PanelKind::HtmlSvgCode)); }
  // Pending events are processed so that the panel is fully shown and filled before it is
  // returned.
  CCodePanel* OpenCodePanelWindow() {
    EXPECT_TRUE(App().OnCommand(CmdHtml));
    QApplication::processEvents();
    return Panel();
  }
  // Returns the first control of this kind whose text matches exactly, or null. Texts that occur
  // twice, such as "-", give only the first, and the panel must be open.
  template <typename Widget>
  Widget* Control(const QString& text) const {
    for (Widget* w : Panel()->findChildren<Widget*>())
      if (w->text() == text) return w;
    return nullptr;
  }
  // The client point over the centre of image pixel (x, y).
  static QPoint Over(const CTilvaxView* view, int x, int y) {
    // Image rows count upwards and client rows downwards, so y is taken from the display height.
    // With a source rectangle at 0, magnification 2 and a display height of 80, pixel (15, 15)
    // gives x = 15.5 * 2 = 31 and y = 80 - 31 = 49. The added half aims at the pixel's centre, so
    // rounding cannot slip to its neighbour.
    const ViewState& v = view->State();
    return {int((x - v.SourceRect.X + 0.5) * v.Magnification), int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification)};
  }
  // The text the code box highlights, with the box's paragraph breaks as line feeds.
  QString Highlighted() const {
    // Qt returns line breaks in a selection as paragraph separators, which would never equal the
    // line feeds of the generated code.
    return Panel()->CodeBox()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  }
  // The code as the box holds it: one line break per CR LF.
  static QString AsShown(const std::string& code) { return QString::fromStdString(code).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
};

TEST_F(CodePanelGui, TheHtmlCommandOpensThePanelWithEveryControlAndClosingEndsCodeOutput) {
  ASSERT_NE(Open(SquaresImage("code_open.bmp", 60, 40)), nullptr);
  CCodePanel* panel = OpenCodePanelWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("HTML/SVG Code"));
  EXPECT_TRUE(CodeOutputActive());
  // The proposed name comes from the image's name, with the extension of the current code type.
  EXPECT_TRUE(TheCodeGenerator().OutputFileName.ends_with("code_open.svg")) << TheCodeGenerator().OutputFileName;
  EXPECT_EQ(panel->FileNameEdit()->text(), QString::fromStdString(TheCodeGenerator().OutputFileName));

  for (const char* text : {"Save code to file"}) EXPECT_NE(Control<QCheckBox>(QString::fromUtf8(text)), nullptr) << text;
  for (const char* text : {"Reset File Name", "-", "+"}) EXPECT_NE(Control<QPushButton>(QString::fromUtf8(text)), nullptr) << text;
  for (const char* text : {"Circle", "Rectangle", "Polygon", "Auto Choice", "HTML", "SVG"})
    EXPECT_NE(Control<QRadioButton>(QString::fromUtf8(text)), nullptr) << text;
  for (const char* text : {"Image Source Path ", "Poly Points", "Link Adress", "Target (Name of frame)", "Alt Text"})
    EXPECT_NE(Control<QLabel>(QString::fromUtf8(text)), nullptr) << text;
  QStringList groups;
  for (QGroupBox* box : panel->findChildren<QGroupBox*>()) groups << box->title();
  EXPECT_EQ(groups, (QStringList{QStringLiteral("Area Type"), QStringLiteral("Type of code")}));
  // The box with OK and Cancel exists in the panel but must be neither seen nor usable.
  QDialogButtonBox* okCancel = panel->findChild<QDialogButtonBox*>();
  ASSERT_NE(okCancel, nullptr);
  EXPECT_FALSE(okCancel->isVisible());
  EXPECT_FALSE(okCancel->isEnabled());

  EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("SVG"))->isChecked());
  EXPECT_FALSE(panel->FileNameEdit()->isEnabled()) << "enabled only while saving";
  EXPECT_FALSE(Control<QLabel>(QStringLiteral("Image Source Path "))->isEnabled()) << "HTML only";
  // Switching the type changes the mode, the extension of the file name and which controls are
  // enabled.
  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);
  EXPECT_EQ(TheCodeGenerator().SvgMode, 0);
  EXPECT_TRUE(TheCodeGenerator().OutputFileName.ends_with("code_open.htm"));
  EXPECT_TRUE(Control<QLabel>(QStringLiteral("Image Source Path "))->isEnabled());
  QTest::mouseClick(Control<QCheckBox>(QStringLiteral("Save code to file")), Qt::LeftButton);
  EXPECT_TRUE(panel->FileNameEdit()->isEnabled());
  // The file holds the code followed by one tab, so the tab is part of the expected text.
  EXPECT_EQ(ReadWholeFile(TheCodeGenerator().OutputFileName), TheCodeGenerator().Code + "\t") << "saved at once";
  std::remove(TheCodeGenerator().OutputFileName.c_str());

  panel->close();
  // Closing takes effect through the event loop, so the slot is only checked after the events have
  // run.
  QApplication::processEvents();
  EXPECT_EQ(Panel(), nullptr) << "the slot is free again";
  EXPECT_FALSE(CodeOutputActive());
  ASSERT_NE(OpenCodePanelWindow(), nullptr) << "the next Html command makes a new panel";
  EXPECT_TRUE(CodeOutputActive());
}

TEST_F(CodePanelGui, TheCodeBoxShowsTheCodeHighlightsTheSegmentAndFollowsTheLinkEdit) {
  CChildFrame* frame = Open(SquaresImage("code_box.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  Segmenter& s = frame->Document()->Seg;
  // More than four segments, so that the second to last one is neither the background nor the
  // last.
  ASSERT_GT(s.SegmentCount, 4u);
  ASSERT_LT(s.SegmentCount, 100u);
  CCodePanel* panel = OpenCodePanelWindow();
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(TheCodeGenerator().Code.empty()) << "opening generates the code";
  EXPECT_EQ(panel->CodeBox()->toPlainText(), AsShown(TheCodeGenerator().Code));
  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);

  // The second to last segment, so that another area follows it and marks where its block ends.
  const std::uint32_t current = s.SegmentCount - 2;
  // Set before the selection, because it is the selection that generates the code and moves the
  // highlight.
  s.CurrentSegment = current;
  SelectPanelAll();  // generates and refreshes the panel
  // A copy, since typing into the link edit further down generates new code.
  const std::string code = TheCodeGenerator().Code;
  ASSERT_NE(code.find("<MAP"), std::string::npos);
  EXPECT_EQ(panel->CodeBox()->toPlainText(), AsShown(code));
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(code));

  // Everything is selected, so the block runs from the current segment's area to the next
  // segment's: exactly the current segment's area and the blank line after it.
  const std::string link = "Ref#" + std::to_string(current);
  // The closing quote belongs to the search: without it, Ref#1 would also match Ref#10.
  const std::size_t area = code.find("HREF=\"" + link + "\"");
  ASSERT_NE(area, std::string::npos);
  // The link stands inside its tag, so the block's start is found by searching backwards and its
  // end by searching forwards.
  const std::size_t begin = code.rfind("<AREA", area), end = code.find("<AREA", area);
  ASSERT_NE(end, std::string::npos);
  const QString selected = panel->CodeBox()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  EXPECT_EQ(selected, AsShown(code.substr(begin, end - begin)));

  QLineEdit* linkEdit = panel->SegmentTextEdit(SegmentTextKind::Link);
  EXPECT_EQ(linkEdit->text(), QString::fromStdString(link));
  linkEdit->setFocus();
  // Puts the caret at the end without selecting anything, so that typed letters are added and do
  // not replace the link.
  linkEdit->end(false);
  // Each key is checked by itself: for segment 3 the link becomes Ref#3x and then Ref#3xy. If the
  // refresh moved the caret or reset the text, the second letter would land in the wrong place.
  for (const char typed : std::string("xy")) {
    QTest::keyClick(linkEdit, typed);
    const std::string now = link + (typed == 'x' ? "x" : "xy");
    EXPECT_EQ(TheCodeGenerator().Links[current], now);
    EXPECT_TRUE(panel->CodeBox()->toPlainText().contains(QString::fromStdString("HREF=\"" + now + "\""))) << now;
    EXPECT_EQ(linkEdit->text(), QString::fromStdString(now)) << "typing is not disturbed by the refresh";
  }
  // Messages gathers what the program would have told the user, so an empty list means that no
  // step raised a complaint.
  EXPECT_TRUE(Messages.empty());
}

// "Links in SVG" belongs to the SVG: enabled only there, it wraps every path in its link at
// once, and unticked takes the links away again.
TEST_F(CodePanelGui, LinksInSvgWrapsThePathsInTheirLinks) {
  CChildFrame* frame = Open(SquaresImage("code_links.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  CCodePanel* panel = OpenCodePanelWindow();
  ASSERT_NE(panel, nullptr);
  QCheckBox* links = panel->SvgLinksCheck();
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->text(), QStringLiteral("Links in SVG"));
  EXPECT_TRUE(links->isEnabled());
  EXPECT_FALSE(links->isChecked());
  // Without a selection there would be no paths to wrap, and the counts below would compare zero
  // with zero.
  SelectPanelAll();
  ASSERT_TRUE(panel->CodeBox()->toPlainText().contains(QStringLiteral("<path"))) << "SVG code shown";
  EXPECT_FALSE(panel->CodeBox()->toPlainText().contains(QStringLiteral("<a href")));

  QTest::mouseClick(links, Qt::LeftButton);
  EXPECT_EQ(TheCodeGenerator().SvgLinks, 1);
  EXPECT_TRUE(links->isChecked());
  const QString linked = panel->CodeBox()->toPlainText();
  // Equal counts show that no path was left out and none was wrapped twice.
  EXPECT_EQ(linked.count(QStringLiteral("<a href=\"Ref#")), linked.count(QStringLiteral("<path"))) << "every path linked";
  EXPECT_TRUE(linked.contains(QStringLiteral("<title>Text")));
  QTest::mouseClick(links, Qt::LeftButton);
  EXPECT_EQ(TheCodeGenerator().SvgLinks, 0);
  EXPECT_FALSE(panel->CodeBox()->toPlainText().contains(QStringLiteral("<a href")));

  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);
  EXPECT_FALSE(links->isEnabled()) << "an image map has its links anyway";
  EXPECT_TRUE(Messages.empty());
}

// Picking a segment in the view makes the panel's per-segment controls and the highlight
// follow it: the link edit must never show one segment's link while it edits another's.
TEST_F(CodePanelGui, ClickingASegmentInTheViewShowsItsSettingsInEveryMouseModeThatPicks) {
  CChildFrame* frame = Open(SquaresImage("code_pick.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  CTilvaxView* view = frame->View();
  Segmenter& s = frame->Document()->Seg;
  ASSERT_NE(OpenCodePanelWindow(), nullptr);
  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);
  SelectPanelAll();
  ASSERT_EQ(s.CurrentSegment, 0u);
  // Two bright squares, each its own segment.
  const std::uint32_t a = LabelAt(s, 15 + 60 * 15), b = LabelAt(s, 35 + 60 * 15);
  // Segment 0 is current already, so a square that carried that number could not show that the
  // click did anything.
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(a, b);
  // Only b becomes a circle while a keeps the polygon, so the checked radio button tells which
  // segment's settings the panel shows.
  TheCodeGenerator().AreaType[b] = AreaCircle;
  QLineEdit* link = Panel()->SegmentTextEdit(SegmentTextKind::Link);

  struct Case {
    MouseModeKind Mode;
    std::uint32_t Segment;
    QPoint Pixel;
    const char* Radio;
  };
  // Each mode picks a and then b, so that each click has to change the current segment.
  const Case cases[] = {
      {MouseModeKind::Info, a, {15, 15}, "Polygon"},
      {MouseModeKind::Info, b, {35, 15}, "Circle"},
      // A click on a segment that is already selected changes no flag, only the current one.
      {MouseModeKind::Select, a, {15, 15}, "Polygon"},
      {MouseModeKind::Select, b, {35, 15}, "Circle"},
  };
  for (const Case& c : cases) {
    // The mode is set directly and read when the click arrives, so no mode panel is needed.
    AppSettings().MouseMode = c.Mode;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, c.Pixel.x(), c.Pixel.y()));
    QApplication::processEvents();
    const std::string ref = "Ref#" + std::to_string(c.Segment);
    ASSERT_EQ(s.CurrentSegment, c.Segment) << "mode " << int(c.Mode);
    EXPECT_EQ(link->text().toStdString(), ref) << "mode " << int(c.Mode);
    EXPECT_TRUE(Control<QRadioButton>(QString::fromUtf8(c.Radio))->isChecked()) << "mode " << int(c.Mode) << " " << c.Radio;
    EXPECT_TRUE(Highlighted().contains(QString::fromStdString("HREF=\"" + ref + "\""))) << "mode " << int(c.Mode);
  }
  // All segments were selected at the start, and the clicks must neither add to nor take from
  // that.
  EXPECT_EQ(s.SelectedCount, s.SegmentCount) << "the clicks selected nothing new";

  link->setFocus();
  link->end(false);
  // The last case picked b, so the letter must go to b's link and leave a's alone.
  QTest::keyClick(link, 'x');
  EXPECT_EQ(TheCodeGenerator().Links[b], "Ref#" + std::to_string(b) + "x");
  EXPECT_EQ(TheCodeGenerator().Links[a], "Ref#" + std::to_string(a)) << "the segment picked before keeps its link";
}

// While the trackbar sets a selection threshold, every drag step reselects; the code follows
// once, at the release, and the code box and the clipboard always show the code there is.
TEST_F(CodePanelGui, DraggingTheTrackbarForASelectionThresholdKeepsTheCodeBoxCurrent) {
  CChildFrame* frame = Open(WriteGreyBitmap("code_route.bmp", 80, 40, [](int x, int y) {
    // Bright squares 4, 8 and 12 pixels wide: three areas for the threshold to separate.
    const int cell = x / 20, size = 4 * (cell + 1);
    // The image has four cells of 20 columns. The first three hold squares at columns 0 to 3, 20
    // to 27 and 40 to 51, with areas of 16, 64 and 144 pixels; the fourth stays dark.
    return cell < 3 && x % 20 < size && y >= 10 && y < 10 + size ? 220 : 30;
  }));
  ASSERT_NE(frame, nullptr);
  Segmenter& s = frame->Document()->Seg;
  ASSERT_NE(OpenCodePanelWindow(), nullptr);
  SelectPanelToggle(CriterionArea);
  // With the threshold at 0, "over" holds for each segment, so the drag starts from a full
  // selection and can only take segments away.
  SelectPanelSetOver(CriterionArea, true);
  const std::string before = TheCodeGenerator().Code;
  ASSERT_EQ(Panel()->CodeBox()->toPlainText().toStdString(), AsShown(before).toStdString());
  ASSERT_EQ(s.SelectedCount, s.SegmentCount) << "threshold 0: every segment";

  // Hands the trackbar over to the area threshold until the next release, as the setting checked
  // below shows.
  SelectPanelSet(3);  // Area
  ASSERT_TRUE(AppSettings().SliderSetsSelection);
  auto* slider = dynamic_cast<CSliderActionPanel*>(App().Panel(PanelKind::SliderAction));
  ASSERT_NE(slider, nullptr);
  QSlider* bar = slider->Trackbar();
  // Tells Qt that the thumb is held, which is what makes the position changes below a drag and not
  // separate settings.
  bar->setSliderDown(true);
  // Read after the press, so that only the drag and the release are counted.
  const std::uint64_t generations = CodeGenerationCount();
  std::uint32_t lastCount = s.SelectedCount;
  bool changed = false;
  for (const int position : {2, 4, 6, 8}) {
    bar->setSliderPosition(position);
    QApplication::processEvents();
    // Not each step has to cross one of the areas, so a change at any step is enough.
    changed = changed || s.SelectedCount != lastCount;
    lastCount = s.SelectedCount;
    EXPECT_EQ(Panel()->CodeBox()->toPlainText().toStdString(), AsShown(TheCodeGenerator().Code).toStdString()) << "position " << position;
    // Box and clipboard are compared with the generator's present code, which must still be the
    // old one during the drag.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), TheCodeGenerator().Code) << "position " << position;
  }
  EXPECT_EQ(CodeGenerationCount(), generations) << "no code while the thumb is dragged";
  bar->setSliderDown(false);
  QApplication::processEvents();
  EXPECT_EQ(CodeGenerationCount(), generations + 1) << "once, at the release";
  EXPECT_TRUE(changed) << "the drag must change the selection for the case to mean anything";
  EXPECT_NE(TheCodeGenerator().Code, before);
  // The release ends the threshold setting, so a later drag goes back to the trackbar's usual use.
  EXPECT_FALSE(AppSettings().SliderSetsSelection);
  EXPECT_EQ(Panel()->CodeBox()->toPlainText().toStdString(), AsShown(TheCodeGenerator().Code).toStdString());
  EXPECT_TRUE(Messages.empty());
}

// Three squares painted into the selection with one stroke: the code follows once, at the
// release, and "Save code to file" writes that code; switching the type writes the other
// type's code under its own extension at once.
TEST_F(CodePanelGui, AStrokeInSelectModeGivesTheCodeOfItsSegmentsOnceAndTheFileHoldsIt) {
  CChildFrame* frame = Open(SquaresImage("code_stroke.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  CTilvaxView* view = frame->View();
  Segmenter& s = frame->Document()->Seg;
  ASSERT_NE(OpenCodePanelWindow(), nullptr);
  ASSERT_EQ(s.SelectedCount, 0u);
  // Set after the panel is open, so the stroke is the first thing to change the selection.
  AppSettings().MouseMode = MouseModeKind::Select;

  const std::uint64_t generations = CodeGenerationCount();
  // Presses on the first square. The moves then go in steps of two pixels across the second square
  // at 35 to the third at 55, so no square is skipped.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 15, 15));
  for (int x = 17; x <= 55; x += 2) QTest::mouseMove(view, Over(view, x, 15));
  EXPECT_EQ(CodeGenerationCount(), generations) << "nothing while the stroke goes on";
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 55, 15));
  QApplication::processEvents();
  // The background between the squares is crossed too.
  ASSERT_EQ(s.SelectedCount, 4u);
  EXPECT_EQ(CodeGenerationCount(), generations + 1) << "one stroke, one generation";
  const std::string svg = TheCodeGenerator().Code;
  EXPECT_EQ(Panel()->CodeBox()->toPlainText(), AsShown(svg));
  std::size_t paths = 0;
  // Starting again one character further on counts each tag once.
  for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
  EXPECT_EQ(paths, 4u);

  QTest::mouseClick(Control<QCheckBox>(QStringLiteral("Save code to file")), Qt::LeftButton);
  // Copied, because switching the type below changes the generator's file name and both files have
  // to be removed at the end.
  const std::string svgFile = TheCodeGenerator().OutputFileName;
  ASSERT_TRUE(svgFile.ends_with("code_stroke.svg")) << svgFile;
  EXPECT_EQ(ReadWholeFile(svgFile), svg + "\t");
  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);
  const std::string htmFile = TheCodeGenerator().OutputFileName;
  ASSERT_TRUE(htmFile.ends_with("code_stroke.htm")) << htmFile;
  const std::string html = ReadWholeFile(htmFile);
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // file begins with the tag.
  EXPECT_EQ(html.rfind("<IMG SRC=", 0), 0u) << html;
  EXPECT_EQ(html, TheCodeGenerator().Code + "\t");
  EXPECT_EQ(Panel()->CodeBox()->toPlainText(), AsShown(TheCodeGenerator().Code));
  std::remove(svgFile.c_str());
  std::remove(htmFile.c_str());
}

// Every kind of change that alters what the code shows generates it exactly once while the
// panel is open, and the box shows the result.
TEST_F(CodePanelGui, EveryChangeOfSegmentsSelectionOrCodeSettingsGeneratesTheCodeOnce) {
  CChildFrame* frame = Open(SquaresImage("code_changes.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  CTilvaxView* view = frame->View();
  Segmenter& s = frame->Document()->Seg;
  ASSERT_NE(OpenCodePanelWindow(), nullptr);
  auto* slider = dynamic_cast<CSliderActionPanel*>(App().Panel(PanelKind::SliderAction));
  ASSERT_NE(slider, nullptr);
  // Presses, moves in steps of two pixels and releases along row 15. The mouse mode stays as set,
  // so later changes run in the mode of the last stroke.
  const auto stroke = [&](MouseModeKind mode, int fromX, int toX) {
    AppSettings().MouseMode = mode;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, fromX, 15));
    for (int x = fromX + 2; x <= toX; x += 2) QTest::mouseMove(view, Over(view, x, 15));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, toX, 15));
  };
  struct Change {
    const char* Name;
    std::function<void()> Make;
  };
  // The order matters, as each change starts from the state the one before left: None clears the
  // criterion's selection, the Select stroke makes a new one, and key A then uses it up. The
  // lambdas refer to locals of this test and run before it ends.
  const Change changes[] = {
      {"a criterion on the Select panel", [] { SelectPanelToggle(CriterionArea); }},
      {"None", [] { SelectPanelNone(); }},
      {"a Select stroke", [&] { stroke(MouseModeKind::Select, 15, 35); }},
      {"key A adds a group and clears the selection", [&] { QTest::keyClick(view, Qt::Key_A); }},
      {"a Merge stroke", [&] { stroke(MouseModeKind::Merge, 15, 35); }},
      {"Connect", [&] { QTest::mouseClick(App().Panel(PanelKind::Connect)->findChildren<QPushButton*>().front(), Qt::LeftButton); }},
      // On its indicator: the radio is wider than what it shows, and only that takes clicks.
      {"an area type", [&] {
         QRadioButton* circle = Control<QRadioButton>(QStringLiteral("Circle"));
         QTest::mouseClick(circle, Qt::LeftButton, {}, QPoint(8, circle->height() / 2));
       }},
      // The second "-": the first is the image path's.
      {"Poly Points", [&] {
         QList<QPushButton*> minus;
         for (QPushButton* b : Panel()->findChildren<QPushButton*>())
           if (b->text() == QStringLiteral("-")) minus.append(b);
         // The count guards the choice of the last button. A failure here leaves only this lambda,
         // and the missing generation then fails the check below as well.
         ASSERT_EQ(minus.size(), 2);
         QTest::mouseClick(minus.back(), Qt::LeftButton);
       }},
      {"the trackbar dragged and released", [&] {
         QSlider* bar = slider->Trackbar();
         bar->setSliderDown(true);
         // Three positions within one press, so code generated at each step would raise the count
         // by more than one.
         for (const int position : {10, 20, 30}) bar->setSliderPosition(position);
         bar->setSliderDown(false);
       }},
  };
  for (const Change& c : changes) {
    const std::uint64_t before = CodeGenerationCount();
    c.Make();
    // Lets work that waits in the event loop finish, so that a late second generation is counted
    // as well.
    QApplication::processEvents();
    EXPECT_EQ(CodeGenerationCount(), before + 1) << c.Name;
    EXPECT_EQ(Panel()->CodeBox()->toPlainText(), AsShown(TheCodeGenerator().Code)) << c.Name;
    // Merging, connecting and the trackbar change the segments themselves, and an empty result
    // would make the comparison above worthless.
    EXPECT_GT(s.SegmentCount, 0u) << c.Name;
  }
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
