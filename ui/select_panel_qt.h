// The Select panel: the ten selection criteria (enable, Over or Under, and a Set button or a
// threshold box), the All, None and Revert buttons, and below them the histogram of the
// criterion last touched (Area until another is). A criterion's radios and its Set button or
// box are enabled only while the criterion is.
#pragma once

#include <array>

#include "model/settings.h"
#include "operations/select_panel.h"
#include "ui/panel_qt.h"

class CHistogramView;
class QAbstractButton;
class QCheckBox;
class QLineEdit;

class CSelectPanel : public CPanel {
 public:
  explicit CSelectPanel(QWidget* owner);
  // The controls as the settings stand, and the histogram of the current document; run for
  // every change of its segments or selection, so the histogram follows the routed trackbar.
  void Refresh() override;
  CHistogramView* HistogramView() const { return histogram_; }

 private:
  struct Row {
    QCheckBox* Enable = nullptr;
    QAbstractButton* Over = nullptr;
    QAbstractButton* Under = nullptr;
    QWidget* Extra = nullptr;    // the Set button or the threshold box, if any
    QLineEdit* Box = nullptr;
  };
  void ShowRow(std::size_t row);
  // The criterion the histogram shows from now on (Border, which has none, leaves it).
  void Touch(int criterion);
  void ShowHistogram();

  std::array<Row, SelectPanelRows.size()> rows_;
  CHistogramView* histogram_ = nullptr;
  int shownCriterion_ = CriterionArea;
};
