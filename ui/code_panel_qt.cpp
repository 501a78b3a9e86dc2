#include "ui/code_panel_qt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

#include "operations/code_output.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"
#include "operations/code_panel_state.h"
#include "ui/panel_controls_qt.h"

namespace {

// Showing a stored value is not an edit of it: the edit's change handler must not run, and
// an unchanged text is left alone so the caret of the user typing in it stays where it is.
void ShowText(QLineEdit* edit, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (edit->text() == shown) return;
  const QSignalBlocker quiet(edit);
  edit->setText(shown);
}

// Where line `line` of the code box starts; the end of the text past its last line. The box
// holds each CR LF of the code as one block break, so lines are its blocks.
int BlockStart(const QPlainTextEdit* box, std::int32_t line) {
  const QTextBlock block = box->document()->findBlockByNumber(line);
  return block.isValid() ? block.position() : box->document()->characterCount() - 1;
}

}  // namespace

CCodePanel::CCodePanel(QWidget* owner) : CPanel(PanelKind::HtmlSvgCode, owner) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  BuildFileRow(grid);
  BuildPathRow(grid);
  BuildSegmentSettings(grid);
  BuildCodeType(grid);
  codeBox_ = new QPlainTextEdit(this);
  codeBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(codeBox_, 1);
  // The panel is closed with its close box; OK and Cancel stay out of the way.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setEnabled(false);
  buttons->hide();
  layout->addWidget(buttons);

  OpenCodePanel();
  ShowGeneratorSwitches();
  ShowText(fileName_, TheCodeGenerator().OutputFileName);
}

CCodePanel::~CCodePanel() { CloseCodePanel(); }

void CCodePanel::BuildFileRow(QGridLayout* grid) {
  saveToFile_ = new QCheckBox(QStringLiteral("Save code to file"), this);
  fileName_ = new QLineEdit(this);
  auto* reset = MakeButton("Reset File Name", this);
  grid->addWidget(saveToFile_, 0, 0);
  grid->addWidget(fileName_, 0, 1, 1, 3);
  grid->addWidget(reset, 0, 4);
  connect(saveToFile_, &QCheckBox::clicked, this, Command([this] {
    CodePanelToggleSaveToFile();
    ShowGeneratorSwitches();
  }));
  connect(fileName_, &QLineEdit::textChanged, this, Command([](const QString& text) { CodePanelEditFileName(text.toStdString()); }));
  connect(reset, &QPushButton::clicked, this, Command([this] {
    CodePanelResetFileName();
    ShowText(fileName_, TheCodeGenerator().OutputFileName);
  }));
}

void CCodePanel::BuildPathRow(QGridLayout* grid) {
  pathLabel_ = new QLabel(QStringLiteral("Image Source Path "), this);
  imagePath_ = new QLineEdit(this);
  imagePath_->setReadOnly(true);
  stripPath_ = MakeButton("-", this);
  restorePath_ = MakeButton("+", this);
  grid->addWidget(pathLabel_, 1, 0);
  grid->addWidget(imagePath_, 1, 1, 1, 2);
  grid->addWidget(stripPath_, 1, 3);
  grid->addWidget(restorePath_, 1, 4);
  // Both ask for the refresh themselves.
  connect(stripPath_, &QPushButton::clicked, this, Command([] { CodePanelStripPathLevel(); }));
  connect(restorePath_, &QPushButton::clicked, this, Command([] { CodePanelRestorePathLevel(); }));
}

void CCodePanel::BuildSegmentSettings(QGridLayout* grid) {
  auto* areaBox = new QGroupBox(QStringLiteral("Area Type"), this);
  auto* areaLayout = new QVBoxLayout(areaBox);
  areaTypes_ = AddRadios(areaBox, areaLayout,
                         {{"Circle", AreaCircle}, {"Rectangle", AreaRectangle}, {"Polygon", AreaPolygon}, {"Auto Choice", AreaAutoChoice}});
  grid->addWidget(areaBox, 2, 0, 3, 1);
  // Like every control that refreshes, it asks for the refresh itself.
  connect(areaTypes_, &QButtonGroup::idClicked, this, Command([](int type) { CodePanelSetAreaType(type); }));

  auto* points = new QHBoxLayout;
  points->addWidget(new QLabel(QStringLiteral("Poly Points"), this));
  auto* fewerPoints = MakeButton("-", this);
  auto* morePoints = MakeButton("+", this);
  points->addWidget(fewerPoints);
  points->addWidget(morePoints);
  grid->addLayout(points, 5, 0);
  connect(fewerPoints, &QPushButton::clicked, this, Command([] { CodePanelFewerPolyPoints(); }));
  connect(morePoints, &QPushButton::clicked, this, Command([] { CodePanelMorePolyPoints(); }));

  const std::pair<const char*, SegmentTextKind> texts[] = {
      {"Link Adress", SegmentTextKind::Link},
      {"Target (Name of frame)", SegmentTextKind::Target},
      {"Alt Text", SegmentTextKind::AltText},
  };
  int row = 2;
  for (const auto& [caption, kind] : texts) {
    auto* edit = new QLineEdit(this);
    segmentTexts_[int(kind)] = edit;
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QString::fromUtf8(caption), this));
    column->addWidget(edit);
    grid->addLayout(column, row++, 1, 1, 3);
    // The edit regenerates the code; the box follows at once, without the "Protection"
    // message, which would interrupt every keystroke.
    connect(edit, &QLineEdit::textChanged, this, Command([this, k = kind](const QString& text) {
      CodePanelEditSegmentText(k, text.toStdString());
      Show(RunCodePanelRefresh(false));
    }));
  }
}

void CCodePanel::BuildCodeType(QGridLayout* grid) {
  auto* typeBox = new QGroupBox(QStringLiteral("Type of code"), this);
  auto* typeLayout = new QVBoxLayout(typeBox);
  codeTypes_ = AddRadios(typeBox, typeLayout, {{"HTML", 0}, {"SVG", 1}});
  // Beside the code type it serves: the SVG's paths as links, as the HTML areas are.
  svgLinks_ = new QCheckBox(QStringLiteral("Links in SVG"), typeBox);
  typeLayout->addWidget(svgLinks_);
  grid->addWidget(typeBox, 2, 4, 3, 1);
  connect(codeTypes_, &QButtonGroup::idClicked, this, Command([this](int svg) {
    CodePanelSetCodeType(svg == 1);
    ShowGeneratorSwitches();
  }));
  connect(svgLinks_, &QCheckBox::clicked, this, Command([this] {
    CodePanelToggleSvgLinks();
    ShowGeneratorSwitches();
  }));
}

void CCodePanel::closeEvent(QCloseEvent* event) {
  CloseCodePanel();
  CPanel::closeEvent(event);
}

void CCodePanel::ShowGeneratorSwitches() {
  const CodePanelControls states = CodePanelEnabledStates(TheCodeGenerator());
  saveToFile_->setChecked(states.SaveToFile);
  CheckRadio(codeTypes_, states.SvgMode ? 1 : 0);
  svgLinks_->setChecked(states.SvgLinks);
  svgLinks_->setEnabled(states.SvgLinksEnabled);
  fileName_->setEnabled(states.FileNameEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{pathLabel_, imagePath_, stripPath_, restorePath_})
    w->setEnabled(states.ImagePathEnabled);
}

void CCodePanel::Refresh() { Show(RunCodePanelRefresh()); }

void CCodePanel::Show(const CodePanelRefresh& shown) {
  if (shown.Kind == CodePanelRefreshKind::Nothing || shown.Kind == CodePanelRefreshKind::Protection) return;
  ShowControls(shown.Controls);
  if (shown.Kind != CodePanelRefreshKind::ControlsAndCode) return;
  codeBox_->setPlainText(QString::fromStdString(shown.Code));
  if (shown.Highlight) ShowHighlight(*shown.Highlight);
}

void CCodePanel::ShowControls(const CodePanelControls& c) {
  saveToFile_->setChecked(c.SaveToFile);
  ShowText(fileName_, c.FileName);
  CheckRadio(areaTypes_, c.AreaType);
  ShowText(segmentTexts_[int(SegmentTextKind::Link)], c.Link);
  ShowText(segmentTexts_[int(SegmentTextKind::Target)], c.Target);
  ShowText(segmentTexts_[int(SegmentTextKind::AltText)], c.AltText);
  CheckRadio(codeTypes_, c.SvgMode ? 1 : 0);
  svgLinks_->setChecked(c.SvgLinks);
  imagePath_->setText(QString::fromStdString(c.ImagePath));
}

// The caret goes to the current segment's first line, so scrolling to the caret brings the
// block's start into view; the anchor marks the other end.
void CCodePanel::ShowHighlight(const CodeHighlight& h) {
  QTextCursor cursor(codeBox_->document());
  cursor.setPosition(BlockStart(codeBox_, h.AnchorLine));
  cursor.setPosition(BlockStart(codeBox_, h.CaretLine), QTextCursor::KeepAnchor);
  codeBox_->setTextCursor(cursor);
  codeBox_->ensureCursorVisible();
}
