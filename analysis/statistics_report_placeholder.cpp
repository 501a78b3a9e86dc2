// Stands in for the statistics report writer until it is linked in: writes nothing.
// Remove this file when analysis/ provides WriteStatisticsReport.
#include "analysis/statistics_report.h"

void WriteStatisticsReport(Segmenter&) {}
