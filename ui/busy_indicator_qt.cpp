/*
 * Times an analysis between Begin and End and shows a wait cursor once it runs past DelayMs.
 * Nested Begin and End pairs count as one analysis through depth_, so they must balance. End
 * stores the cost per pixel, from which the next Begin of that kind predicts a slow run.
 */
#include "ui/busy_indicator_qt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStatusBar>

BusyIndicator::~BusyIndicator() {
  if (showing_) QApplication::restoreOverrideCursor();
}

std::int64_t BusyIndicator::Now() const {
  if (Clock) return Clock();
  return steady_.isValid() ? steady_.elapsed() : 0;
}

void BusyIndicator::Begin(int kind, std::uint64_t pixels) {
  if (depth_++ > 0) return;  // a part of the analysis already being timed
  if (!Clock && !steady_.isValid()) steady_.start();
  kind_ = kind, pixels_ = pixels;
  start_ = Now();
  const auto last = msPerPixel_.find(kind);
  // At 0.0005 ms per pixel, 1,000,000 pixels predict 500 ms, above 250, so it shows at once.
  if (last != msPerPixel_.end() && last->second * double(pixels) > double(DelayMs)) Show();
}

void BusyIndicator::Step() {
  if (depth_ > 0 && !showing_ && Now() - start_ > DelayMs) Show();
}

void BusyIndicator::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (pixels_ > 0) msPerPixel_[kind_] = double(Now() - start_) / double(pixels_);
  if (!showing_) return;
  showing_ = false;
  QApplication::restoreOverrideCursor();
  if (status_) status_->clearMessage();
}

// Painted at once: the event loop is not running until the analysis ends.
void BusyIndicator::Show() {
  showing_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (status_) {
    status_->showMessage(QStringLiteral("Analysing…"));
    status_->repaint();
  }
  QGuiApplication::sync();
}
