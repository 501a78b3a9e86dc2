/*
 * Builds a column of read-outs and copies into them the texts that InspectReadouts() returns. The
 * constructor lays out the edits, the feature list, the button and the check box, and keeps the
 * unit labels empty for Refresh() to fill. Refresh() writes the values first and the tooltips
 * after them, because the tooltips are put together from what the edits and the list then show.
 * The places in lengthUnits_ given out by the constructor must match the table of lengths in
 * Refresh().
 */
#include "ui/inspect_panel_qt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/segment_features.h"
#include "model/settings.h"
#include "operations/inspect_panel.h"
#include "operations/statistics_output.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

namespace {

// A read-only edit named by its label, so the label finds it, as wide as its widest value.
QLineEdit* AddReadout(QFormLayout* form, const char* label, QWidget* owner, const char* widest) {
  auto* edit = new QLineEdit(owner);
  edit->setReadOnly(true);
  edit->setObjectName(QString::fromUtf8(label));
  FitLineEditTo(edit, {widest});
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

// A calibrated read-out: the edit with the unit it is in beside it (a label named after the
// read-out with " unit" appended, empty while the document has no unit name).
QLineEdit* AddCalibratedReadout(QFormLayout* form, const char* label, QWidget* owner, QLabel*& unit, const char* widest) {
  // The form's field is this row and not the edit, so that the edit and its unit share one line.
  auto* row = new QWidget(owner);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(row);
  edit->setReadOnly(true);
  edit->setObjectName(QString::fromUtf8(label));
  FitLineEditTo(edit, {widest});
  // Handed back through the reference parameter, because Refresh() sets the unit's text later.
  unit = new QLabel(row);
  unit->setObjectName(QString::fromUtf8(label) + QStringLiteral(" unit"));
  // The stretch of 1 gives the spare width to the edit; the unit label takes what its text needs.
  rowLayout->addWidget(edit, 1);
  rowLayout->addWidget(unit);
  form->addRow(QString::fromUtf8(label), row);
  return edit;
}

// "Area Sum 12.5 mm²": the read-out with its unit, or nothing without a unit name.
QString UnitToolTip(const QString& label, const QString& value, const std::string& unit) {
  if (unit.empty() || value.isEmpty()) return {};
  return label + QLatin1Char(' ') + value + QLatin1Char(' ') + QString::fromStdString(unit);
}

// The whole value with its unit, or the whole value alone.
void SetUnitToolTip(QLineEdit* edit, const QString& label, const std::string& unit) {
  // The value is read back from the edit, so the edit must have its new text before this runs.
  const QString tip = UnitToolTip(label, edit->text(), unit);
  edit->setToolTip(tip.isEmpty() ? edit->text() : tip);
}

// The widest line of the feature list: the widest value, the three blanks, the widest label.
QString WidestFeatureLine(const QFontMetrics& metrics) {
  // Starts empty, with width 0, so the first name replaces it. Widths are compared in pixels,
  // since in a proportional font the name with the most letters need not be the widest.
  QString widest;
  for (const char* name : FeatureNames) {
    // The same three blanks that Refresh() looks for when it splits a line into value and label.
    const QString line = QString::fromUtf8(WidestOf3Digits) + QStringLiteral("   ") + QString::fromUtf8(name);
    if (metrics.horizontalAdvance(line) > metrics.horizontalAdvance(widest)) widest = line;
  }
  return widest;
}

}  // namespace

CInspectPanel::CInspectPanel(QWidget* owner) : CPanel(PanelKind::Inspect, owner) {
  auto* layout = new QVBoxLayout(this);
  auto* segments = new QGroupBox(QStringLiteral("Segments"), this);
  auto* segmentForm = new QFormLayout(segments);
  total_ = AddReadout(segmentForm, "Total", segments, WidestCount);
  selected_ = AddReadout(segmentForm, "Selected", segments, WidestCount);
  areaSum_ = AddCalibratedReadout(segmentForm, "Area Sum", segments, areaUnit_, WidestOf3Digits);
  groupNr_ = AddReadout(segmentForm, "Group Nr", segments, WidestCount);
  layout->addWidget(segments);

  features_ = new QListWidget(this);
  features_->setObjectName(QStringLiteral("Features"));
  features_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The widest line, the frame on both sides, the vertical scroll bar and two average characters
  // to spare, so that the longest feature name fits beside its value.
  features_->setMinimumWidth(features_->fontMetrics().horizontalAdvance(WidestFeatureLine(features_->fontMetrics())) +
                             2 * features_->frameWidth() + features_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                             2 * features_->fontMetrics().averageCharWidth());
  layout->addWidget(features_, 1);

  auto* properties = MakeButton("&Select Properties", this);
  connect(properties, &QPushButton::clicked, this, Command([] { OpenPanel(PanelKind::Properties); }));
  layout->addWidget(properties);
  outputFile_ = new QCheckBox(QStringLiteral("Output File"), this);
  connect(outputFile_, &QCheckBox::clicked, this, Command([this](bool on) {
    SetOutputFile(on);
    Refresh();  // a report that could not be written unticks the box again
  }));
  layout->addWidget(outputFile_);

  auto* measure = new QGroupBox(QStringLiteral("Measure"), this);
  auto* measureForm = new QFormLayout(measure);
  // The index is the label's place in the lengths table of Refresh(): 0 to 2 for the distances, 3
  // and 4 for x and y. A label put elsewhere would leave the two out of step.
  point2Point_ = AddCalibratedReadout(measureForm, "Point2Point", measure, lengthUnits_[0], WidestOf10Digits);
  seg2SegC_ = AddCalibratedReadout(measureForm, "Seg2Seg C.", measure, lengthUnits_[1], WidestOf10Digits);
  seg2SegMax_ = AddCalibratedReadout(measureForm, "Seg2Seg Max", measure, lengthUnits_[2], WidestOf10Digits);
  layout->addWidget(measure);
  auto* position = new QFormLayout;
  x_ = AddCalibratedReadout(position, "x", this, lengthUnits_[3], WidestOf10Digits);
  y_ = AddCalibratedReadout(position, "y", this, lengthUnits_[4], WidestOf10Digits);
  layout->addLayout(position);
}

void CInspectPanel::Opened() { InspectPanelOpened(); }

void CInspectPanel::Refresh() {
  const InspectTexts& texts = InspectReadouts();
  const std::pair<QLineEdit*, const std::string*> readouts[] = {
      {total_, &texts.Total},           {selected_, &texts.Selected}, {areaSum_, &texts.AreaSum},
      {groupNr_, &texts.GroupNr},       {point2Point_, &texts.Point2Point}, {seg2SegC_, &texts.Seg2SegC},
      {seg2SegMax_, &texts.Seg2SegMax}, {x_, &texts.X},               {y_, &texts.Y}};
  for (const auto& [edit, text] : readouts) ShowReadout(edit, QString::fromStdString(*text));
  QStringList lines;
  for (const std::string& line : texts.FeatureLines) lines.append(QString::fromStdString(line));
  QStringList shown;
  // The list widget itself is the record of what was shown last, so no second copy has to be kept
  // in step.
  for (int row = 0; row < features_->count(); ++row) shown.append(features_->item(row)->text());
  // Rebuilding an unchanged list would lose its scroll position on every mouse step.
  if (shown != lines) {
    features_->clear();
    features_->addItems(lines);
  }
  for (int row = 0; row < features_->count(); ++row) {
    // A line is the value, three blanks, then the label.
    const QString line = features_->item(row)->text();
    // With the line "12.5   Area" and the unit "mm²" the gap is 4: the part before it is the
    // value, the trimmed rest is the label, and the tooltip becomes "Area 12.5 mm²". A line
    // without three blanks gets no tooltip.
    const qsizetype gap = line.indexOf(QStringLiteral("   "));
    // There may be fewer units than lines; a row past their end counts as having no unit and so
    // gets no tooltip.
    const std::string unit = std::size_t(row) < texts.FeatureUnits.size() ? texts.FeatureUnits[std::size_t(row)] : std::string();
    features_->item(row)->setToolTip(gap < 0 ? QString() : UnitToolTip(line.mid(gap).trimmed(), line.left(gap), unit));
  }
  areaUnit_->setText(QString::fromStdString(texts.AreaUnit));
  SetUnitToolTip(areaSum_, QStringLiteral("Area Sum"), texts.AreaUnit);
  const std::pair<QLineEdit*, const char*> lengths[] = {
      {point2Point_, "Point2Point"}, {seg2SegC_, "Seg2Seg C."}, {seg2SegMax_, "Seg2Seg Max"}, {x_, "x"}, {y_, "y"}};
  // k indexes both the labels and the lengths table, so the table needs an entry for each label.
  // The one length unit of the document serves them all.
  for (std::size_t k = 0; k < lengthUnits_.size(); ++k) {
    lengthUnits_[k]->setText(QString::fromStdString(texts.LengthUnit));
    SetUnitToolTip(lengths[k].first, QString::fromUtf8(lengths[k].second), texts.LengthUnit);
  }
  // Holds until the function returns, so that copying the setting into the box sends no signal.
  const QSignalBlocker quiet(outputFile_);
  outputFile_->setChecked(AppSettings().OutputFile);
}
