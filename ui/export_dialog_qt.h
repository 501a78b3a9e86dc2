// File > Export Segments...: a save dialog whose filters name the exports other programs read
// (GeoJSON outlines, the label image, the feature table as CSV); the chosen name decides what
// is written, by the export operation the command line uses too. The status bar then says
// what was written.
#pragma once

class CTilvaxDoc;
class QWidget;

// Asks for the file over `parent` and exports the document's segments to it; nothing when the
// dialog is cancelled.
void RunExportSegmentsDialog(QWidget* parent, CTilvaxDoc* doc);
