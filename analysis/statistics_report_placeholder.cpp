// A deliberate empty seam: the statistics report writer is not built yet, so this version of
// WriteStatisticsReport writes no file even with AppSettings().OutputFile on. Replace this
// file with the real writer when analysis/ gets one.
#include "analysis/statistics_report.h"

void WriteStatisticsReport(Segmenter&) {}
