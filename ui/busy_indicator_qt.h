// Shows that an analysis is under way once it has taken longer than a quarter of a second:
// a busy cursor and "Analysing…" in the main window's status bar, until it ends.
//
// The analysis runs on the user-interface thread, so no timer can fire during it; the time is
// looked at as each part of the analysis finishes. A kind of analysis that took long last time
// (Watershed or Label on a large image) shows the indication from its start instead, since its
// first part may be the long one.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStatusBar>
#include <cstdint>
#include <functional>
#include <map>

class BusyIndicator {
 public:
  static constexpr std::int64_t DelayMs = 250;

  explicit BusyIndicator(QStatusBar* status) : status_(status) {}
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // `kind` tells analyses apart whose cost per pixel differs (method, drag preview).
  void Begin(int kind, std::uint64_t pixels);
  void Step();
  void End();
  bool Showing() const { return showing_; }

  // Milliseconds since an arbitrary start; the steady clock unless a test sets another.
  std::function<std::int64_t()> Clock;

 private:
  std::int64_t Now() const;
  void Show();

  QPointer<QStatusBar> status_;
  int depth_ = 0;
  bool showing_ = false;
  int kind_ = 0;
  std::uint64_t pixels_ = 0;
  std::int64_t start_ = 0;
  std::map<int, double> msPerPixel_;  // of the last finished analysis of each kind
  QElapsedTimer steady_;
};
