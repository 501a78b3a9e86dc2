// Rendering the segmentation into the display buffer.
//
// DisplayBuffer holds the document's bitmap rows: bottom row first, pixels blue-green-red,
// each row 3*Width bytes plus RowPadding (Width & 3) padding bytes. PackedImage holds the same
// pixels without padding: pixel p occupies bytes 3p .. 3p+2. Every write goes through
// DisplayOffset(s, 3p) for a pixel p < PixelCount, so no byte outside the image rows and no
// padding byte is ever written; PackedImage is only read.
//
// The styles are those of model/display_styles.h; Highlight is the contour style of the dashed
// outline of CurrentSegment.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/display_styles.h"
#include "model/segmenter.h"
#include "model/settings.h"

// Whether a preview render (options.Preview) paints insides from the labels, so that they
// must be complete first: a style other than Original does.
bool PreviewReadsLabels(const RenderOptions& options);
// Repaints insides, contours, the highlight and the corner markers of the current segment
// into the display buffer. Nothing else: the views and the report are the caller's.
// A drag preview that finds the display as the preview before it left it (Segmenter::Preview,
// for this segmentation or the one this trace replaced) puts back the pixels that one painted
// instead of copying every row: the same bytes.
void RenderDisplay(Segmenter& s, const RenderOptions& options);
// Every pixel in its own colours, row by row: the display of an image with no segments.
void FillDisplayFromImage(Segmenter& s);
// Paints segment i's BoundaryPixels in the colour of a contour style; dashed paints only the
// entries at odd positions of the whole BoundaryPixels list. Ignores a segment number at or
// above SegmentCount, a style that paints nothing and a missing DisplayBuffer.
void PaintContour(Segmenter& s, std::uint32_t segment, ContourStyle style, bool dashed = false);
// The radius of the corner markers' discs.
constexpr int CornerMarkerRadius = 3;
// Marks the sharp turns of segment i's outer contour with small cyan or yellow discs; the
// discs' centres are appended to `centres` when it is given.
void MarkCorners(Segmenter& s, std::uint32_t segment, std::vector<std::array<std::uint32_t, 2>>* centres = nullptr);
// A filled disc of radius r around (cx, cy), clipped to the image.
void PaintDisc(Segmenter& s, std::int64_t cx, std::int64_t cy, std::int64_t r, std::uint8_t blue, std::uint8_t green,
               std::uint8_t red);
