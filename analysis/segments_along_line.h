// The segments a straight pixel line crosses, for mouse strokes (selection and merging).
//
// The line is sampled one pixel per step along its longer axis (ties step along y), from the
// end with the smaller stepping coordinate, whichever end the stroke started at; the other
// coordinate is truncated toward zero. Samples outside the image are skipped, and only the
// part of the line over the image is walked, however far outside its ends lie (the view's
// strokes and the command line's all come through here). The result
// holds the segment (LabelMap value) of the first sample and then of every sample whose
// segment differs from the one before it, so a segment is listed once per run.
#pragma once

#include <cstdint>
#include <vector>

#include "model/segmenter.h"

// Empty when the two points are equal or there is no label map.
std::vector<std::uint32_t> SegmentsAlongLine(const Segmenter& s, int x0, int y0, int x1, int y1);
