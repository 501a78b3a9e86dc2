// The pipeline driver: the one place that states the order of the stages.
//
//   image -> channel planes -> classes (the chosen method, into LabelMap; Threshold builds
//   its crack grid straight from the plane instead) -> contours (tracing)
//   [a drag preview publishes the outlines here and stops]
//   -> labels -> features -> topology -> selection -> Publish: display, then code, then panels
//
// The driver acts on the document and the options it is given and on nothing else: two
// documents can be analysed at once on two threads. Only the entry points bound to a panel,
// key, mouse or menu event (SegmentCurrentDocument and the operations that call it) read the
// current document and the settings.
#pragma once

#include "model/segmenter.h"
#include "model/settings.h"

class CTilvaxDoc;

// What an analysis is for, which decides how far it runs and what it keeps.
enum class AnalysisPurpose {
  // The window's analysis: everything, every table kept for the panels and the mouse.
  Interactive,
  // One step of a trackbar drag: contours only, drawn as a preview; the labels wait until
  // something reads them, the rest until the release.
  DragPreview,
  // An analysis followed only by outputs (the command line's last segmentation): the planes,
  // the label map, the pixel groups and the boundary lists go as soon as no later step reads
  // them (the label map is rebuilt from the pixel groups for the topology), and the nearest
  // neighbours, which only joining and growing read, are left out.
  OutputsOnly,
  // The undo history puts a segmentation back from its labels: as Interactive, but the history
  // publishes once, after it has put the selection, the current segment and the unit back too.
  Restore
};

// Segments doc's image with options.SegmentMethod and analyses the result for the purpose.
// Group without colour groups has nothing to assign and does nothing.
void RunSegmentation(CTilvaxDoc& doc, const AnalysisOptions& options,
                     AnalysisPurpose purpose = AnalysisPurpose::Interactive);
// RunSegmentation of the classes LabelMap holds (a Grow step's joined segments), traced from
// the labels whatever the method.
void SegmentGivenClasses(CTilvaxDoc& doc, const AnalysisOptions& options,
                         AnalysisPurpose purpose = AnalysisPurpose::Interactive);
// The analysis once LabelMap holds the classes (a join's segments): trace,
// then the rest for the purpose.
void Analyse(Segmenter& s, const AnalysisOptions& options, AnalysisPurpose purpose = AnalysisPurpose::Interactive);
// Tracing with the labels, then who touches and encloses whom, without measuring: what a
// merge needs to know which segments the joined one encloses. The nearest neighbours are left
// out; they would be chosen from the features of the segmentation before.
void TraceAndRelate(Segmenter& s, const AnalysisOptions& options);
// The Segment panel's form: the current document with the settings as they stand, previewed
// while the trackbar thumb is dragged. Nothing without a current document.
void SegmentCurrentDocument();
// Gives s a SegmentationSerial no earlier segmentation or image of this run has had; run by
// every tracing and by every new image.
void StampNewSegmentation(Segmenter& s);
