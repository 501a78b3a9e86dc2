/*
 * Offers the segmentation methods as radios and the watershed passes as a text box, passing each
 * click or text change straight to the segment operations. Refresh works the other way and shows
 * the stored settings.
 */
#include "ui/segment_panel_qt.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "model/settings.h"
#include "operations/pick_groups.h"
#include "operations/segment_panels.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

CSegmentPanel::CSegmentPanel(QWidget* owner) : CPanel(PanelKind::Segment, owner) {
  auto* layout = new QGridLayout(this);
  methods_ = new QButtonGroup(this);
  const std::pair<const char*, int> radios[] = {{"&Threshold", MethodThreshold}, {"&Watershed", MethodWatershed},
                                                {"&Group", MethodGroup},         {"&Label", MethodLabel},
                                                {"&Binarize", MethodBinarize},   {"&Edge Dif", MethodEdgeDif}};
  int row = 0;
  for (const auto& [text, method] : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), this);
    // The method doubles as the button's id, so idClicked delivers it directly and Refresh can
    // find the Group radio by it.
    methods_->addButton(radio, method);
    layout->addWidget(radio, row++, 0);
  }
  passes_ = new QLineEdit(this);
  passes_->setObjectName(QStringLiteral("WatershedPasses"));
  passes_->setMaximumWidth(40);
  // Row 1 is the Watershed radio's row, so the box moves if the radios are reordered.
  layout->addWidget(passes_, 1, 1);
  connect(methods_, &QButtonGroup::idClicked, this, Command([](int method) { ChooseSegmentMethod(method); }));
  connect(passes_, &QLineEdit::textChanged, this, Command([](const QString& text) { WatershedPassesEdited(text.toStdString()); }));
}

void CSegmentPanel::Refresh() {
  // Group assigns colour groups; without any it has nothing to do.
  methods_->button(MethodGroup)->setEnabled(GroupMethodAvailable());
  CheckRadio(methods_, AppSettings().SegmentMethod);
  // setText also emits textChanged, which would otherwise reach WatershedPassesEdited.
  const QSignalBlocker quiet(passes_);
  passes_->setText(QString::number(AppSettings().WatershedPasses));
}
