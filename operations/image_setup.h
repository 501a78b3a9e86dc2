// Setting a document's Segmenter up for the pixels it now holds.
//
// Every image source (file, clipboard, camera, a transform) ends in one of these two, so the
// planes, the ranges the trackbar thresholds over and the unit factors always describe the
// image on screen.
#pragma once

#include "model/segmenter.h"
#include "model/settings.h"

class CTilvaxDoc;

// A new image: counts and units reset, channels built for `options`, projection weights
// found, the tool panels opened, the read-outs of the open panels showing it.
void AttachImage(Segmenter& s, const AnalysisOptions& options);
// AttachImage without opening the tool panels: an image put back by the undo history, which
// the user has already seen with the panels they chose to keep.
void PrepareImage(Segmenter& s, const AnalysisOptions& options);
// The pixels changed at the same size (a camera frame, Reload): unit factors kept in step with
// the document's UnitLength, then the image is segmented again with `options`.
void Retrace(CTilvaxDoc& doc, const AnalysisOptions& options);
// Back to measuring in pixels: scale 1, no unit name, the unit factors rebuilt. Part of every
// new image; Reload runs it too, as the image it restores is measured afresh.
void ResetUnits(Segmenter& s);
// Every open panel's read-outs for an image that replaced the one they showed: no segments
// yet, every unit read-out in the image's scale. Only for the document the panels show.
void ShowNewImageReadouts(const Segmenter& s);
