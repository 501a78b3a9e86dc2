// From a trackbar movement to the repainted view, on a 1920x1080 photograph: the drag preview
// (threshold, trace, render) and the view's smooth-scaled draw, as the user sees it.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <fstream>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/segment_panels.h"
#include "ui/child_frame_qt.h"
#include "ui/clipboard_qt.h"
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

// The coffee photograph stretched to full HD, written as a 24-bit BMP file.
std::string FullHdPhotograph() {
  const std::string path = "/tmp/tilvax_bench_fullhd.bmp";
  const QImage photo = QImage(QStringLiteral(TILVAX_TEST_DATA "/coffee.bmp")).scaled(1920, 1080);
  std::vector<std::uint8_t> block = ImageToPackedBitmap(photo);
  std::vector<std::uint8_t> file(14, 0);
  file[0] = 'B', file[1] = 'M';
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), 14);
  out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
  return path;
}

void BM_TrackbarMoveToRepaintedView(benchmark::State& state) {
  Platform();
  ResetSettings();
  CTilvaxApp app;
  app.StartUp({});
  Shell().ShowMessage = [](const std::string&, const std::string&) {};
  CChildFrame* frame = app.OpenDocumentFile(QString::fromStdString(FullHdPhotograph()));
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
