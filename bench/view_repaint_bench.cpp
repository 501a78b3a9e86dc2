// From a trackbar movement to the repainted view, on the bench image (bench_image.h): the drag preview
// (threshold, trace, render) and the view's smooth-scaled draw, as the user sees it.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "bench/bench_image.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/segment_panels.h"
#include "ui/child_frame_qt.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_view_qt.h"

namespace {

QApplication& Platform() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tilvax-bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

void BM_TrackbarMoveToRepaintedView(benchmark::State& state) {
  Platform();
  ResetSettings();
  CTilvaxApp app;
  app.StartUp({});
  Shell().ShowMessage = [](const std::string&, const std::string&) {};
  CChildFrame* frame = app.OpenDocumentFile(QString::fromStdString(bench::BenchImageFile()));
  if (!frame) {
    state.SkipWithError("the photograph did not open");
    return;
  }
  CTilvaxView* view = frame->View();
  QApplication::processEvents();
  int position = 30;
  for (auto _ : state) {
    position = position == 30 ? 45 : 30;
    TrackbarDragged(position);
    view->repaint();
  }
  TrackbarReleased(position);
  state.counters["segments"] = double(frame->Document()->Seg.SegmentCount);
}
BENCHMARK(BM_TrackbarMoveToRepaintedView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
