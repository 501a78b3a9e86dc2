/*
 * Lists the feature labels for multiple selection, with row k standing for entry k of the choice
 * in both directions. Refresh loads the stored choice into the list, and OK hands the selected
 * rows back and closes the panel.
 */
#include "ui/properties_panel_qt.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/features.h"
#include "operations/properties_panel.h"
#include "ui/command_guard_qt.h"

CPropertiesPanel::CPropertiesPanel(QWidget* owner) : CPanel(PanelKind::Properties, owner) {
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("Features"));
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const char* label : FeatureNames) list_->addItem(QString::fromUtf8(label));
  layout->addWidget(list_, 1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, Command([this] { Accept(); }));
  layout->addWidget(ok, 0, Qt::AlignRight);
}

void CPropertiesPanel::Refresh() {
  // Must hold at least one entry per list row, as the loop indexes it unchecked.
  const std::vector<bool> chosen = PropertiesChoice();
  for (int k = 0; k < list_->count(); ++k) list_->item(k)->setSelected(chosen[std::size_t(k)]);
}

void CPropertiesPanel::Accept() {
  std::vector<bool> chosen(std::size_t(list_->count()), false);
  for (int k = 0; k < list_->count(); ++k) chosen[std::size_t(k)] = list_->item(k)->isSelected();
  ApplyPropertiesChoice(chosen);
  // Stays last, since closing destroys the panel.
  close();
}
