// Connect and merge as operations: the joining (analysis/connect.h) rewrites LabelMap, then
// the full analysis runs again so the tracing decides what has become one segment, and the
// views and open panels follow.
#pragma once

#include <cstdint>
#include <vector>

#include "model/panel_modes.h"
#include "model/segmenter.h"
#include "model/settings.h"

// Joins the current document's segments by AppSettings().ConnectMode; nothing without a
// current document.
void Connect();
// Joins by `mode` and analyses afresh. The current segment follows its first pixel into the
// joined segmentation.
void Connect(Segmenter& s, ConnectModeKind mode);
// The same with the analysis options given instead of the settings (TraceLabels as a join
// sets it): touches s alone, so analyses on several threads can join at once.
void Connect(Segmenter& s, ConnectModeKind mode, const AnalysisOptions& options);
// A Connect panel button: stores the mode and runs it at once on the current document.
void ConnectPanelButton(ConnectModeKind mode);

// Joins the listed segments into the first (repeats and the first itself may recur). With
// absorbEnclosed the segments the joined one directly encloses are taken in as well. The
// joined segment becomes the current one and is selected. A list naming no segment, as a
// stroke entirely outside the image leaves, merges nothing.
void MergeSegments(Segmenter& s, const std::vector<std::uint32_t>& list, bool absorbEnclosed);
