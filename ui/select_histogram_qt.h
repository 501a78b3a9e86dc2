// The Select panel's histogram of one criterion (operations/select_histogram.h): a bar per
// bin, its height the log of its count, the side of the threshold the criterion keeps shaded
// (green while the criterion is on, grey while it is off) and the threshold as a red line.
// Hovering a bar shows its range and count as the tool tip.
//
// Drawn with QPainter: a few dozen rectangles and a line need no chart library, and Qt Charts,
// being GPL-3, would bind the whole program to that licence.
#pragma once

#include <QWidget>

#include "operations/select_histogram.h"

class CHistogramView : public QWidget {
 public:
  explicit CHistogramView(QWidget* parent);
  void Show(CriterionHistogram histogram);
  const CriterionHistogram& Shown() const { return shown_; }
  // Where the bars stand, and the x of the threshold line within it.
  QRectF PlotArea() const;
  double LineX() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double AxisX(double fraction) const;

  CriterionHistogram shown_;
};
