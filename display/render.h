// Rendering the segmentation into the display buffer.
//
// DisplayBuffer holds the document's bitmap rows: bottom row first, pixels blue-green-red,
// each row 3*Width bytes plus RowPadding (Width & 3) padding bytes. PackedImage holds the same
// pixels without padding: pixel p occupies bytes 3p .. 3p+2. Every write goes through
// DisplayOffset(s, 3p) for a pixel p < PixelCount, so no byte outside the image rows and no
// padding byte is ever written; PackedImage is only read.
//
// Style codes:
//   SelectedInsideStyle  0 Original, 1 Stratify, 2 Reddish, 3 Label
//   RejectedInsideStyle  0 Original, 1 Stratify, 2 Grey Sc., 3 Grey
//   contour styles       1 white, 2 black, 3 red, 4 blue, 5 green; anything else paints nothing
//                        (0 and 6 are both "no contour"; 6 is what the None buttons store)
//   HighlightStyle       the contour code of the dashed outline of CurrentSegment
#pragma once

#include <cstdint>

#include "model/segmenter.h"
#include "model/settings.h"

// Whether a preview render (options.Preview) paints insides from the labels, so that they
// must be complete first: a style other than Original does.
bool PreviewReadsLabels(const RenderOptions& options);
// Repaints insides, contours, the highlight and the corner markers of the current segment
// into the display buffer. Nothing else: the views and the report are the caller's.
void RenderDisplay(Segmenter& s, const RenderOptions& options);
// Every pixel in its own colours, row by row: the display of an image with no segments.
void FillDisplayFromImage(Segmenter& s);
// Paints segment i's BoundaryPixels in the colour of a contour code; dashed paints only the
// entries at odd positions of the whole BoundaryPixels list. Ignores a segment number at or
// above SegmentCount, a code that paints nothing and a missing DisplayBuffer.
void PaintContour(Segmenter& s, std::uint32_t segment, int code, bool dashed = false);
// Marks the sharp turns of segment i's outer contour with small cyan or yellow discs.
void MarkCorners(Segmenter& s, std::uint32_t segment);
// A filled disc of radius r around (cx, cy), clipped to the image.
void PaintDisc(Segmenter& s, std::int64_t cx, std::int64_t cy, std::int64_t r, std::uint8_t blue, std::uint8_t green,
               std::uint8_t red);
