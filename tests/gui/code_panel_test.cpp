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

#include "analysis/select_panel.h"
#include "app/command_ids.h"
#include "codegen/code_generator.h"
#include "codegen/code_panel_qt.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"

namespace {

class CodePanelGui : public GuiTest {
 protected:
  void SetUp() override {
    ResetCodeGenerator();
    GuiTest::SetUp();
  }
  void TearDown() override {
    GuiTest::TearDown();
    ResetCodeGenerator();
  }
  CCodePanel* Panel() const { return dynamic_cast<CCodePanel*>(App().Panel(PanelKind::HtmlSvgCode)); }
  CCodePanel* OpenCodePanelWindow() {
    EXPECT_TRUE(App().OnCommand(CmdHtml));
    QApplication::processEvents();
    return Panel();
  }
  template <typename Widget>
  Widget* Control(const QString& text) const {
    for (Widget* w : Panel()->findChildren<Widget*>())
      if (w->text() == text) return w;
    return nullptr;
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
  QDialogButtonBox* okCancel = panel->findChild<QDialogButtonBox*>();
  ASSERT_NE(okCancel, nullptr);
  EXPECT_FALSE(okCancel->isVisible());
  EXPECT_FALSE(okCancel->isEnabled());

  EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("SVG"))->isChecked());
  EXPECT_FALSE(panel->FileNameEdit()->isEnabled()) << "enabled only while saving";
  EXPECT_FALSE(Control<QLabel>(QStringLiteral("Image Source Path "))->isEnabled()) << "HTML only";
  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);
  EXPECT_EQ(TheCodeGenerator().SvgMode, 0);
  EXPECT_TRUE(TheCodeGenerator().OutputFileName.ends_with("code_open.htm"));
  EXPECT_TRUE(Control<QLabel>(QStringLiteral("Image Source Path "))->isEnabled());
  QTest::mouseClick(Control<QCheckBox>(QStringLiteral("Save code to file")), Qt::LeftButton);
  EXPECT_TRUE(panel->FileNameEdit()->isEnabled());
  EXPECT_EQ(ReadWholeFile(TheCodeGenerator().OutputFileName), TheCodeGenerator().Code + "\t") << "saved at once";
  std::remove(TheCodeGenerator().OutputFileName.c_str());

  panel->close();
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
  ASSERT_GT(s.SegmentCount, 4u);
  ASSERT_LT(s.SegmentCount, 100u);
  CCodePanel* panel = OpenCodePanelWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->CodeBox()->toPlainText().isEmpty()) << "nothing generated yet";
  QTest::mouseClick(Control<QRadioButton>(QStringLiteral("HTML")), Qt::LeftButton);

  const std::uint32_t current = s.SegmentCount - 2;
  s.CurrentSegment = current;
  SelectPanelAll();  // generates and refreshes the panel
  const std::string code = TheCodeGenerator().Code;
  ASSERT_NE(code.find("<MAP"), std::string::npos);
  EXPECT_EQ(panel->CodeBox()->toPlainText(), AsShown(code));
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(code));

  // Everything is selected, so the block runs from the current segment's area to the next
  // segment's: exactly the current segment's area and the blank line after it.
  const std::string link = "Ref#" + std::to_string(current);
  const std::size_t area = code.find("HREF=\"" + link + "\"");
  ASSERT_NE(area, std::string::npos);
  const std::size_t begin = code.rfind("<AREA", area), end = code.find("<AREA", area);
  ASSERT_NE(end, std::string::npos);
  const QString selected = panel->CodeBox()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  EXPECT_EQ(selected, AsShown(code.substr(begin, end - begin)));

  QLineEdit* linkEdit = panel->SegmentTextEdit(SegmentTextKind::Link);
  EXPECT_EQ(linkEdit->text(), QString::fromStdString(link));
  linkEdit->setFocus();
  linkEdit->end(false);
  for (const char typed : std::string("xy")) {
    QTest::keyClick(linkEdit, typed);
    const std::string now = link + (typed == 'x' ? "x" : "xy");
    EXPECT_EQ(TheCodeGenerator().Links[current], now);
    EXPECT_TRUE(panel->CodeBox()->toPlainText().contains(QString::fromStdString("HREF=\"" + now + "\""))) << now;
    EXPECT_EQ(linkEdit->text(), QString::fromStdString(now)) << "typing is not disturbed by the refresh";
  }
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
