/*
 * Frees a segmentation's working storage: the planes alone, as an analysis for outputs does
 * midway, or together with the images and the tracing and neighbour arrays.
 */
#include "operations/output_release.h"

#include "base/release_storage.h"

void ReleasePlanes(Segmenter& s) {
  ForgetDecisionSteps(s);
  // Left empty, this makes the next Threshold segmentation build the channels again.
  ReleaseStorage(s.DecisionPlane);
  ReleaseStorage(s.GradientPlane);
  for (auto& plane : s.Channel) ReleaseStorage(plane);
  ReleaseStorage(s.EdgeDiffH);
  ReleaseStorage(s.EdgeDiffV);
}

void ReleaseWhatNoOutputReads(Segmenter& s) {
  ReleaseStorage(s.PackedImage);
  ReleaseStorage(s.UntransformedImage);
  // An interactive analysis still holds its planes here.
  ReleasePlanes(s);
  ReleaseStorage(s.CrackGrid);
  ReleaseStorage(s.SegmentPixels);
  ReleaseStorage(s.BoundaryPixels);
  ReleaseStorage(s.NeighbourDistance);
  ReleaseStorage(s.NearestEntry);
  ReleaseStorage(s.EntryMark);
  ReleaseStorage(s.MergeMap);
}
