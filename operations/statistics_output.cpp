#include "operations/statistics_output.h"

#include "analysis/statistics.h"
#include "analysis/statistics_report.h"
#include "base/safe_write.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/session.h"

namespace {

void ReportFailed() {
  ShowMessage(ReportFailureText, ReportFailureCaption);
  AppSettings().OutputFile = false;
  RefreshPanelIfOpen(PanelKind::Inspect);
}

// The means and variances the report lists above its rows, for more than one segment.
void PrepareReport(Segmenter& s) {
  if (ReportedSegmentCount(s) > 1) ComputeSelectionStatistics(s);
}

}  // namespace

ReportOutcome WriteReportFile(Segmenter& s, const std::string& path, EmptyReport empty) {
  const bool none = s.SelectedCount == 0 || ReportedSegmentCount(s) == 0;
  if (none && empty == EmptyReport::NoFile) return ReportOutcome::NothingSelected;
  PrepareReport(s);
  // A failed write keeps the previous report. A noise image's report is megabytes: it goes
  // out a block at a time.
  const WriteOutcome outcome = WriteFileSafely(path, [&s](std::FILE* out) {
    StatisticsReportBlocks(s, [out](std::string_view block) { std::fwrite(block.data(), 1, block.size(), out); });
    return true;
  });
  return outcome == WriteOutcome::Written ? ReportOutcome::Written : ReportOutcome::Failed;
}

std::string ReportString(Segmenter& s) {
  PrepareReport(s);
  return StatisticsReportText(s);
}

void WriteStatisticsReport(Segmenter& s) {
  if (s.SelectedCount == 0) return;
  // An image that came from the clipboard or a camera has no file to put the report beside;
  // ".txt" in whatever directory the program runs in would be a file nobody asked for.
  const std::string image = s.OwnerDocument ? s.OwnerDocument->PathName : std::string();
  if (image.empty() || WriteReportFile(s, StatisticsReportPath(image)) == ReportOutcome::Failed) ReportFailed();
}

void SetOutputFile(bool on) {
  AppSettings().OutputFile = on;
  if (!on) return;
  if (Segmenter* s = CurrentSegmenter()) WriteStatisticsReport(*s);
}
