/*
 * Paints one criterion's histogram and names the bin under the mouse. Show stores a new histogram
 * and asks for a repaint; painting and hovering then both work from that stored copy. PlotArea and
 * AxisX give them the same geometry, so the tool tip agrees with the bar drawn there.
 */
#include "ui/select_histogram_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "analysis/number_text.h"

namespace {

constexpr int Margin = 4;
constexpr int CaptionHeight = 14, LabelHeight = 12;
constexpr int AxisDigits = 4;

const QColor BarColour(40, 70, 150);
// The kept colours are translucent, so the background shows through the shading.
const QColor KeptColour(120, 200, 120, 110);
const QColor KeptOffColour(160, 160, 160, 80);
const QColor LineColour(220, 30, 30);

}  // namespace

CHistogramView::CHistogramView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SelectHistogram"));
  // Without tracking, move events arrive only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  setMinimumHeight(100);
}

QSize CHistogramView::sizeHint() const { return {220, 120}; }

void CHistogramView::Show(CriterionHistogram histogram) {
  shown_ = std::move(histogram);
  // The old tip described a bin of the previous histogram.
  setToolTip(QString());
  update();
}

QRectF CHistogramView::PlotArea() const {
  // At the hinted 220 by 120 the plot starts at (4, 18) and is 212 wide and 86 high: 120 less two
  // margins of 4, the caption's 14 and the labels' 12.
  return QRectF(Margin, Margin + CaptionHeight, width() - 2 * Margin, height() - 2 * Margin - CaptionHeight - LabelHeight);
}

// Maps 0 to the plot's left edge and 1 to its right; with a plot 212 wide starting at 4, 0.5 gives
// 110.
double CHistogramView::AxisX(double fraction) const {
  const QRectF plot = PlotArea();
  return plot.left() + fraction * plot.width();
}

double CHistogramView::LineX() const { return AxisX(shown_.LineFraction); }

void CHistogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  const QRectF plot = PlotArea();
  const Histogram& bins = shown_.Bins;
  painter.setPen(palette().text().color());
  const QString onOff = shown_.Enabled ? QString() : QStringLiteral(", off");
  const QString caption = QString::fromStdString(shown_.ValueName) + (shown_.Over ? QStringLiteral(" over ") : QStringLiteral(" under ")) +
                          QString::fromStdString(SignificantText(shown_.Threshold, AxisDigits)) + onOff;
  painter.drawText(QRectF(Margin, Margin, plot.width(), CaptionHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
  // Returns before the edges are read, since front() and back() need a vector that is not empty.
  if (bins.Counts.empty()) {
    painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No segments"));
    return;
  }
  const double line = LineX();
  const QRectF kept = shown_.Over ? QRectF(QPointF(line, plot.top()), plot.bottomRight())
                                  : QRectF(plot.topLeft(), QPointF(line, plot.bottom()));
  // Filled before the bars, so that it tints the background and not them.
  painter.fillRect(kept, shown_.Enabled ? KeptColour : KeptOffColour);
  const double lo = bins.Edges.front(), span = bins.Edges.back() - lo;
  for (std::size_t k = 0; k < bins.Counts.size(); ++k) {
    const double height = LogBarHeight(bins, k) * plot.height();
    if (height <= 0) continue;
    // Bin k lies between edges k and k + 1, so there must be one more edge than counts. With edges
    // from 10 to 50 and a plot 212 wide starting at 4, a bin from 20 to 30 runs from x 57 to 110
    // and is drawn 52 wide; narrow bins still get one pixel.
    const double x0 = AxisX((bins.Edges[k] - lo) / span), x1 = AxisX((bins.Edges[k + 1] - lo) / span);
    // A hair of space between neighbouring bars keeps them apart.
    painter.fillRect(QRectF(x0, plot.bottom() - height, std::max(1.0, x1 - x0 - 1), height), BarColour);
  }
  painter.setPen(palette().mid().color());
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  // Drawn after the bars, so none of them hides the threshold.
  painter.setPen(QPen(LineColour, 2));
  painter.drawLine(QPointF(line, plot.top()), QPointF(line, plot.bottom()));
  painter.setPen(palette().text().color());
  const QRectF labels(plot.left(), plot.bottom() + 1, plot.width(), LabelHeight);
  painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(SignificantText(lo, AxisDigits)));
  painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(SignificantText(bins.Edges.back(), AxisDigits)));
}

void CHistogramView::mouseMoveEvent(QMouseEvent* event) {
  const QRectF plot = PlotArea();
  const QPointF at = event->position();
  QString text;
  // Inside the plot the fraction passed to BinAtFraction stays within 0 to 1; elsewhere the text
  // stays empty, which hides the tip.
  if (!shown_.Bins.Counts.empty() && plot.contains(at))
    text = QString::fromStdString(HistogramBinText(shown_, BinAtFraction(shown_.Bins, (at.x() - plot.left()) / plot.width())));
  setToolTip(text);
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
  QWidget::mouseMoveEvent(event);
}

void CHistogramView::leaveEvent(QEvent* event) {
  QToolTip::hideText();
  QWidget::leaveEvent(event);
}
