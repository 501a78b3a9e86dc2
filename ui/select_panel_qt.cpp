/*
 * Builds one line of controls per selection criterion from the SelectPanelRows table and keeps the
 * histogram on the criterion last used. A click or edit first records its criterion, then changes
 * the settings through the select operations, then redraws the histogram. Refresh goes from the
 * settings back to the controls, without its own writes counting as edits. The row index ties
 * everything together: rows_[r] holds the controls of SelectPanelRows[r], whose Criterion indexes
 * the settings.
 */
#include "ui/select_panel_qt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/settings.h"
#include "operations/select_histogram.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"
#include "ui/select_histogram_qt.h"

namespace {

// Which group box each row stands in; rows past the last stand below the boxes.
struct Section {
  const char* Title;
  std::size_t End;  // one past the section's last row
};
// Rows 0 and 1 go to TOPOLOGY, 2 to 4 to SHAPE, 5 to 7 to SIZE, and 8 and 9 below the boxes. The
// ends must rise, and the last must equal the number of rows: a row left out would keep null
// controls, which ShowRow dereferences.
constexpr Section Sections[] = {{"TOPOLOGY", 2}, {"SHAPE", 5}, {"SIZE", 8}, {nullptr, 10}};

}  // namespace

CSelectPanel::CSelectPanel(QWidget* owner) : CPanel(PanelKind::Select, owner) {
  // The panel's OK is hidden but still the default: Enter closes it as Escape does.
  CloseOnEnter();
  auto* layout = new QVBoxLayout(this);
  auto* headings = new QHBoxLayout;
  headings->addStretch(1);
  headings->addWidget(new QLabel(QStringLiteral("Over"), this));
  headings->addWidget(new QLabel(QStringLiteral("Under"), this));
  headings->addSpacing(60);
  layout->addLayout(headings);
  // Runs on across the sections, while line starts again at 0 in each grid.
  std::size_t r = 0;
  for (const Section& section : Sections) {
    QWidget* container = this;
    QGridLayout* grid = nullptr;
    if (section.Title) {
      auto* box = new QGroupBox(QString::fromUtf8(section.Title), this);
      grid = new QGridLayout(box);
      container = box;
      layout->addWidget(box);
    } else {
      grid = new QGridLayout;
      layout->addLayout(grid);
    }
    for (int line = 0; r < section.End; ++r, ++line) {
      const SelectPanelRow& rowInfo = SelectPanelRows[r];
      Row& row = rows_[r];
      const int c = rowInfo.Criterion;
      row.Enable = new QCheckBox(QString::fromUtf8(rowInfo.Text), container);
      row.Over = new QRadioButton(container);
      row.Under = new QRadioButton(container);
      // Radios with the same parent exclude one another by default, so without a group per row a
      // whole box would share a single choice.
      auto* pair = new QButtonGroup(container);
      pair->addButton(row.Over);
      pair->addButton(row.Under);
      grid->addWidget(row.Enable, line, 0);
      grid->addWidget(row.Over, line, 1);
      grid->addWidget(row.Under, line, 2);
      // Captures r and c by value, since r moves on with the loop. The clicked signal comes from
      // the user and not from setChecked, so ShowRow can set the box without toggling the
      // criterion again.
      connect(row.Enable, &QCheckBox::clicked, this, Command([this, r, c] {
        // Comes before ShowHistogram, which draws whichever criterion was recorded last.
        Touch(c);
        SelectPanelToggle(c);
        // The toggle also decides whether the row's other controls are enabled.
        ShowRow(r);
        ShowHistogram();
      }));
      connect(row.Over, &QAbstractButton::clicked, this, Command([this, c] {
        Touch(c);
        SelectPanelSetOver(c, true);
        ShowHistogram();
      }));
      connect(row.Under, &QAbstractButton::clicked, this, Command([this, c] {
        Touch(c);
        SelectPanelSetOver(c, false);
        ShowHistogram();
      }));
      // A negative slider code means the row has no Set button; it then gets a threshold box if
      // its edit id is not 0, and otherwise nothing in the last column.
      if (rowInfo.SliderCode >= 0) {
        auto* set = MakeButton("Set", container);
        const int code = rowInfo.SliderCode;
        connect(set, &QPushButton::clicked, this, Command([this, c, code] {
          Touch(c);
          SelectPanelSet(code);
          ShowHistogram();
        }));
        row.Extra = set;
      } else if (rowInfo.EditId != 0) {
        row.Box = new QLineEdit(container);
        row.Box->setMaximumWidth(50);
        if (rowInfo.DigitsOnly)
          row.Box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), row.Box));
        // textChanged fires for setText as well as for typing, which is why Refresh blocks the
        // box's signals when it writes.
        connect(row.Box, &QLineEdit::textChanged, this, Command([this, c](const QString& text) {
          Touch(c);
          SelectPanelEditThreshold(c, text.toStdString());
          ShowHistogram();
        }));
        row.Extra = row.Box;
      }
      if (row.Extra) grid->addWidget(row.Extra, line, 3);
    }
  }
  auto* buttons = new QHBoxLayout;
  const std::pair<const char*, void (*)()> actions[] = {
      {"&All", SelectPanelAll}, {"&None", SelectPanelNone}, {"&Revert", SelectPanelRevert}};
  for (const auto& [text, action] : actions) {
    auto* button = MakeButton(text, this);
    connect(button, &QPushButton::clicked, this, action);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  histogram_ = new CHistogramView(this);
  layout->addWidget(histogram_);
}

// A criterion without a histogram leaves the previous one on show.
void CSelectPanel::Touch(int criterion) {
  if (HasHistogram(criterion)) shownCriterion_ = criterion;
}

void CSelectPanel::ShowHistogram() { histogram_->Show(SelectPanelHistogram(shownCriterion_)); }

// Brings the check box, the radios and the extra control in line with the settings, but not the
// threshold text, which Refresh handles so that a toggle never rewrites it.
void CSelectPanel::ShowRow(std::size_t r) {
  const int c = SelectPanelRows[r].Criterion;
  const SelectCriterion& criterion = AppSettings().SelectCriteria[std::size_t(c)];
  const bool enabled = SelectPanelRowControlsEnabled(c);
  Row& row = rows_[r];
  row.Enable->setChecked(criterion.Enabled);
  row.Over->setEnabled(enabled);
  row.Under->setEnabled(enabled);
  (criterion.Over ? row.Over : row.Under)->setChecked(true);
  // Null for a row with neither a Set button nor a box.
  if (row.Extra) row.Extra->setEnabled(enabled);
}

// Can run while the user is typing, because an edit may itself lead to a refresh; hence the care
// taken with the box texts.
void CSelectPanel::Refresh() {
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    ShowRow(r);
    if (QLineEdit* box = rows_[r].Box) {
      // Showing the stored threshold is not an edit of it. A box whose text already stands
      // for it (the user typing "-1", or "12" on the way to "120") is left as it is.
      const int c = SelectPanelRows[r].Criterion;
      const float stored = AppSettings().SelectCriteria[std::size_t(c)].Threshold;
      // The parsed value is narrowed to float because the stored one is a float: 0.1 as a double
      // would not equal it. An empty box is always filled in, even if its text parses to the
      // stored value.
      if (float(ParseThresholdText(box->text().toStdString())) == stored && !box->text().isEmpty()) continue;
      // Lasts until the end of this pass of the loop, so it covers the setText below.
      const QSignalBlocker quiet(box);
      box->setText(QString::fromStdString(SelectPanelThresholdText(c)));
    }
  }
  ShowHistogram();
}
