// Writing the statistics report, and when it is rewritten.
//
// With Output File (AppSettings().OutputFile) on and at least one segment selected, the
// document's report <image path>.txt is rewritten in full: when Output File is switched on,
// after the Inspect feature list is shown, after every render outside a drag, and after the
// Set Unit refresh. A failure to open or write it shows the "File Open error !" box once and
// switches Output File off (the Inspect checkbox unticks), so the box does not come back at
// every frame of a drag or every click.
#pragma once

#include <string>

#include "model/segmenter.h"

enum class ReportOutcome { NothingSelected, Written, Failed };
// What a report of no segments is: no file (the window's report, rewritten at every render,
// appears once something is selected), or the header line alone (a file the user named, which
// must not keep another run's report).
enum class EmptyReport { NoFile, HeaderLine };

// The report of s's selected segments into `path`. With none selected nothing is created, or
// the header line is written alone. Failed when the file could not be opened or not be
// written completely.
ReportOutcome WriteReportFile(Segmenter& s, const std::string& path, EmptyReport empty = EmptyReport::NoFile);
// The text WriteReportFile writes with EmptyReport::HeaderLine, in memory (the header line
// alone when nothing is selected).
std::string ReportString(Segmenter& s);
// The document's report beside its image; a failure is shown and ends Output File.
void WriteStatisticsReport(Segmenter& s);
// The Inspect panel's "Output File" checkbox. Switching it on writes the current document's
// report at once; switching it off writes nothing.
void SetOutputFile(bool on);

// The text and caption of the box a failed report shows.
inline constexpr const char* ReportFailureText = "The file could not be opened   \n\n";
inline constexpr const char* ReportFailureCaption = "File Open error !";
