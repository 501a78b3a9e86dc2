/*
 * Measures from the previous pick to the present one and leaves the results, in pixels, in the
 * Inspect panel's state without repainting it. Successive picks A, B, C give A to B, then B to C.
 */
#include "operations/measurement.h"

#include "analysis/mouse_distances.h"
#include "operations/inspect_panel.h"

namespace {

struct PickMemory {
  bool Set = false;
  const Segmenter* Owner = nullptr;  // with the serial: the document and segmentation
  std::uint64_t Serial = 0;
  std::uint32_t Pixel = 0, Segment = 0;
};

PickMemory& Memory() {
  static PickMemory memory;
  return memory;
}

}  // namespace

void MeasureDistances(Segmenter& s) {
  PickMemory& memory = Memory();
  // Pixel and segment numbers mean nothing in another document or segmentation, so the first pick
  // there is measured against itself.
  if (!memory.Set || memory.Owner != &s || memory.Serial != s.SegmentationSerial) {
    memory = {true, &s, s.SegmentationSerial, s.PickedPixel, s.CurrentSegment};
  }
  MouseDistances& d = LastMouseDistances();
  d.Point2Point = PixelDistance(s, memory.Pixel, s.PickedPixel);
  const SegmentPairDistance pair = SegmentDistance(s, memory.Segment, s.CurrentSegment);
  d.Seg2SegC = pair.Centres;
  d.Seg2SegMax = pair.Extent;
  // The present pick becomes the next start only after both distances have used the old one.
  memory.Pixel = s.PickedPixel;
  memory.Segment = s.CurrentSegment;
}

void ResetMeasurement() { Memory() = PickMemory{}; }
