// Measuring with the mouse in Info mode. Every event with the left button held measures from
// the pixel and segment of the previous measurement to the ones picked now, into
// LastMouseDistances() (pixels; the read-outs scale them by UnitLength).
//
// The memory of the previous pick is shared by all documents, but it remembers which
// segmentation its numbers belong to (SegmentationSerial): a pick in another document or after
// the image was segmented again starts a new measurement, all three distances 0, instead of
// measuring from a number that now means another pixel or segment. So does the very first pick.
#pragma once

#include "model/segmenter.h"

// From the memory to s.PickedPixel (PixelCount: off the image) and s.CurrentSegment
// (PixelCount: none), then both become the memory.
void MeasureDistances(Segmenter& s);
// The pick memory of a fresh program: nothing remembered.
void ResetMeasurement();
