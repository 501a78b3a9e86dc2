// Acquire Repeat as a run of events: each frame is grabbed, segmented and shown from a timer
// on the user-interface thread, so the windows keep answering between frames. Escape or
// closing the view's document ends the run; while one runs, another is not started.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "operations/acquire.h"

class CTilvaxView;

class CAcquireRepeat : public QObject {
 public:
  // Starts a run on the view's document unless one is running already.
  static void Start(CTilvaxView* view);
  // The run in progress, or null.
  static CAcquireRepeat* Running();

  const AcquireRepeatRun& Run() const { return run_; }
  void Stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CAcquireRepeat(CTilvaxView* view);
  void NextFrame();

  QPointer<CTilvaxView> view_;
  QTimer timer_;
  AcquireRepeatRun run_;
};
