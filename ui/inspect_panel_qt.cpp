#include "ui/inspect_panel_qt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/settings.h"
#include "operations/inspect_panel.h"
#include "operations/statistics_output.h"
#include "ui/panel_controls_qt.h"

namespace {

// A read-only edit named by its label, so the label finds it.
QLineEdit* AddReadout(QFormLayout* form, const char* label, QWidget* owner) {
  auto* edit = new QLineEdit(owner);
  edit->setReadOnly(true);
  edit->setObjectName(QString::fromUtf8(label));
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (edit->text() != shown) edit->setText(shown);
}

}  // namespace

CInspectPanel::CInspectPanel(QWidget* owner) : CPanel(PanelKind::Inspect, owner) {
  auto* layout = new QVBoxLayout(this);
  auto* segments = new QGroupBox(QStringLiteral("Segments"), this);
  auto* segmentForm = new QFormLayout(segments);
  total_ = AddReadout(segmentForm, "Total", segments);
  selected_ = AddReadout(segmentForm, "Selected", segments);
  areaSum_ = AddReadout(segmentForm, "Area Sum", segments);
  groupNr_ = AddReadout(segmentForm, "Group Nr", segments);
  layout->addWidget(segments);

  features_ = new QListWidget(this);
  features_->setObjectName(QStringLiteral("Features"));
  features_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(features_, 1);

  auto* properties = MakeButton("&Select Properties", this);
  connect(properties, &QPushButton::clicked, this, [] { OpenPanel(PanelKind::Properties); });
  layout->addWidget(properties);
  outputFile_ = new QCheckBox(QStringLiteral("Output File"), this);
  connect(outputFile_, &QCheckBox::clicked, this, [this](bool on) {
    SetOutputFile(on);
    Refresh();  // a report that could not be written unticks the box again
  });
  layout->addWidget(outputFile_);

  auto* measure = new QGroupBox(QStringLiteral("Measure"), this);
  auto* measureForm = new QFormLayout(measure);
  point2Point_ = AddReadout(measureForm, "Point2Point", measure);
  seg2SegC_ = AddReadout(measureForm, "Seg2Seg C.", measure);
  seg2SegMax_ = AddReadout(measureForm, "Seg2Seg Max", measure);
  layout->addWidget(measure);
  auto* position = new QFormLayout;
  x_ = AddReadout(position, "x", this);
  y_ = AddReadout(position, "y", this);
  layout->addLayout(position);
}

void CInspectPanel::Opened() { InspectPanelOpened(); }

void CInspectPanel::Refresh() {
  const InspectTexts& texts = InspectReadouts();
  const std::pair<QLineEdit*, const std::string*> readouts[] = {
      {total_, &texts.Total},           {selected_, &texts.Selected}, {areaSum_, &texts.AreaSum},
      {groupNr_, &texts.GroupNr},       {point2Point_, &texts.Point2Point}, {seg2SegC_, &texts.Seg2SegC},
      {seg2SegMax_, &texts.Seg2SegMax}, {x_, &texts.X},               {y_, &texts.Y}};
  for (const auto& [edit, text] : readouts) SetText(edit, *text);
  QStringList lines;
  for (const std::string& line : texts.FeatureLines) lines.append(QString::fromStdString(line));
  QStringList shown;
  for (int row = 0; row < features_->count(); ++row) shown.append(features_->item(row)->text());
  // Rebuilding an unchanged list would lose its scroll position on every mouse step.
  if (shown != lines) {
    features_->clear();
    features_->addItems(lines);
  }
  const QSignalBlocker quiet(outputFile_);
  outputFile_->setChecked(AppSettings().OutputFile);
}
