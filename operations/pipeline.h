// The pipeline driver: the one place that states the order of the stages.
//
//   image -> channel planes -> classes (the selected method, into LabelMap)
//         -> contours and segments (tracing) -> features -> topology -> selection
//         -> Publish: code, display buffer, views, report, open panels
//
// A method leaves one class number per pixel in LabelMap; Analyse turns the classes into
// traced segments and brings every per-segment table up to date. While the trackbar thumb
// is dragged (DragPreview on) only tracing and rendering run; the rest follows on release.
#pragma once

#include "model/segmenter.h"

// Segments CurrentDocument's image with the selected method and analyses the result.
// Does nothing without a current document.
void RunSegmentation();
// The full analysis once LabelMap holds the classes: trace, features, segment values,
// topology, selection, code, display.
void Analyse(Segmenter& s);
// Gives s a SegmentationSerial no earlier segmentation or image of this run has had; run by
// every tracing and by every new image.
void StampNewSegmentation(Segmenter& s);
