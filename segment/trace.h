// Crack-edge tracing: turns the classes in LabelMap into numbered segments with contours.
//
// Data model (see segmenter.h for the index conventions):
// - The crack graph lives on the pixel corners. CrackGrid[v], v = x + (Width+1)*y, is the
//   mask of the cracks leaving vertex v: 1 = x+1, 2 = y+1, 4 = x-1, 8 = y-1. Every crack
//   is stored at both ends (bit d at one end, the opposite bit at the other), i.e. as two
//   half-edges; a walk consumes one half-edge per step. The image frame is always cracked.
// - A contour is the list of the vertices its steps start from, in walking order, closed
//   (the step after the last vertex returns to the first). The pixel on the inner side of a
//   step (InsidePixel, trace_tables.h) belongs to the region the contour goes round: outer
//   contours run clockwise round their segment, hole contours anticlockwise round the hole,
//   with the segment on the inner side in both cases (as seen with row 0 at the top).
// - OuterContourVertices[OuterContourStart[s] .. OuterContourStart[s+1]) is segment s's
//   outer contour; it starts at the lower-left corner (x, y) of the segment's first pixel in
//   raster order and leaves it in direction x+1, so segments are numbered in raster order
//   of their first pixels.
// - InnerContourVertices[InnerContourStart[c] .. InnerContourStart[c+1]): c = 0 is the image
//   frame (from (0,0) up x = 0, along y = Height, down x = Width, back along y = 0);
//   c >= 1 are hole boundaries, each starting at the hole's first corner in direction y+1.
// - BoundaryPixels[BoundaryPixelStart[s] .. BoundaryPixelStart[s+1]): the pixels just inside
//   segment s's outer contour, one per vertex in walking order (the first for the closing
//   step into vertex 0), a pixel repeated by consecutive steps kept once.
// - The three vertex/pixel lists are sized ContourCapacity, the grid's half-edge count
//   rounded up: every walk step consumes one. Their storage is kept from trace to trace (a
//   full analysis trims it to what was traced); only what the start tables (count+1 entries)
//   cover is meaningful.
//
// Invariants after TraceSegmentation, for any LabelMap:
// - LabelMap[p] < SegmentCount, and pixels p, q share a label exactly when they are joined by
//   a 4-connected path of pixels of one class (Edge Dif: a path that crosses no crack).
// - SegmentArea[s] pixels carry label s; SegmentPixels[SegmentPixelStart[s] ..
//   SegmentPixelStart[s+1]) lists them in increasing index order.
// - InnerContourSegment[c] (c >= 1) is the segment on the inner side of hole contour c: the
//   segment's pixels are those inside its outer contour and outside its hole contours.
// - ParentSegment[s] is the segment whose hole boundary s touches from inside, or
//   PixelCount; ChildCount[e] counts the segments whose parent is e. A segment with a pixel
//   on the image border has no parent.
#pragma once

#include <cstdint>
#include <vector>

#include "base/contour_list.h"
#include "model/segmenter.h"
#include "model/settings.h"

// The six steps below, in order. Runs after every segmentation method and alone while the
// trackbar is dragged. With options.DeferLabels (a drag preview, which draws only contours)
// the steps after TraceContours are left for EnsureLabels and the crack grid's storage is
// kept for the next trace; otherwise the grid is freed.
void TraceSegmentation(Segmenter& s, const AnalysisOptions& options);
// Everything after BuildCrackGrid: contours (on up to `threads` threads), labels, holes,
// pixel groups from CrackGrid.
void TraceCrackGrid(Segmenter& s, bool deferLabels = false, int threads = 1);
// Runs the label steps a deferred trace left (LabelBoundaryPixels, ResolveHoles,
// FillAndGroupPixels); nothing when the labels are up to date. Every reader of LabelMap,
// SegmentPixels, SegmentPixelStart, ParentSegment, ChildCount or SegmentArea calls it first.
void EnsureLabels(Segmenter& s);
// The area of segment seg (below SegmentCount) as ResolveHoles leaves it, without running
// the label steps when the contours alone decide whether it is above `limit`: the area the
// outer contour encloses bounds it from above, a quarter of the boundary list from below.
bool SegmentAreaAbove(Segmenter& s, std::uint32_t seg, std::uint32_t limit);

// Builds CrackGrid from the class boundaries of LabelMap, or, with the Edge Dif method, from
// the colour differences of neighbouring pixels above the threshold; adds the frame.
void BuildCrackGrid(Segmenter& s, const AnalysisOptions& options);
// The Threshold method's grid built straight from DecisionPlane (class 1 where the value is
// strictly above `level`), without a class map: the same grid BuildCrackGrid makes from the
// classes ThresholdLabels would write. DecisionPlane must hold PixelCount values.
// Row bands on up to `threads` threads give the same grid as one thread. With keepSteps the
// plane's steps (Segmenter::DecisionSteps) are made on the way, so that the next grid of the
// same plane reads a byte a pixel; steps already made are read whatever keepSteps says.
void BuildThresholdCrackGrid(Segmenter& s, float level, int threads = 1, bool keepSteps = false);
// TraceSegmentation of those classes; LabelMap's contents are not read.
void TraceThresholdPlane(Segmenter& s, float level, const AnalysisOptions& options);
// Edge Dif: EdgeDiffH/EdgeDiffV = squared colour distance of each horizontal/vertical pixel
// pair over the channel planes of the current distance measure; their range in
// EdgeDiffMin/EdgeDiffMax.
void ComputeEdgeDifferences(Segmenter& s, int distanceMeasure);
// Edge Dif: removes every crack chain that ends in a vertex with a single crack, so every
// remaining crack lies on a closed path.
void PruneDeadEnds(Segmenter& s);
// Walks every half-edge of CrackGrid exactly once into outer and hole contours, which leaves
// every grid entry 0. Each outer walk also collects the segment's boundary pixels and the area its
// contour encloses (the segment's pixels and those of its holes) into SegmentArea.
// On more than one thread the grid is walked in row bands joined at the seams, with the same
// lists as one thread makes.
void TraceContours(Segmenter& s, int threads = 1);
// TraceContours in at most `threads` bands of at least minBandRows vertex rows each.
void TraceContoursInBands(Segmenter& s, int threads, std::uint32_t minBandRows);

// Which pixels have their label from a contour (Flags[p] = 1); the steps below share it.
// Every other pixel takes the label of the pixel on its left, so LabelMap is not pre-filled.
struct LabelledPixels {
  // [PixelCount + 8]: whole blocks of 8 may be read. Reset clears it in bands of rows.
  std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> Flags;
  void Reset(const Segmenter& s, int threads = 1);
};
// Labels the boundary pixels with their segment, in bands of the boundary list on up to
// `threads` threads.
void LabelBoundaryPixels(Segmenter& s, LabelledPixels& labelled, int threads = 1);
// LabelBoundaryPixels in at most `threads` bands of at least minEntries list entries each.
void LabelBoundaryPixelsInBands(Segmenter& s, LabelledPixels& labelled, int threads, std::uint32_t minEntries);
// Labels the pixels just inside each hole contour with the enclosing segment, records that
// segment in InnerContourSegment, sets the parents of the segments inside the hole, and takes
// the hole's area off the enclosing segment's; then ChildCount.
void ResolveHoles(Segmenter& s, LabelledPixels& labelled);
// Gives every unlabelled pixel the label of the pixel on its left.
void FillLabels(Segmenter& s, const LabelledPixels& labelled);
// SegmentPixelStart and SegmentPixels from the segment areas and the labels.
void GroupPixelsBySegment(Segmenter& s, const LabelledPixels& labelled);
// FillLabels then GroupPixelsBySegment, in one pass over the pixels; on more than one thread
// in row bands, in two passes, with the same lists.
void FillAndGroupPixels(Segmenter& s, const LabelledPixels& labelled, int threads = 1);
// FillAndGroupPixels in at most `threads` bands of at least minBandRows rows each; false when
// it took the one pass instead (one band, or a row whose first pixel no contour labelled).
bool FillAndGroupPixelsInBands(Segmenter& s, const LabelledPixels& labelled, int threads, std::uint32_t minBandRows);

// LabelMap made again from the contours alone, as the label steps made it: each segment's
// boundary pixels (from its outer contour), the pixels just inside each hole contour with the
// segment the hole lies in (InnerContourSegment), every other pixel the label of the pixel on
// its left. Nothing else changes; for an analysis that gave the label map back before its
// features and needs it again once it has given back the pixel groups. Bands of segments
// and of rows on up to `threads` threads.
void LabelsFromContours(Segmenter& s, int threads = 1);

// TouchesBorder[s] = 1 when segment s has a pixel in the first or last row or column.
void MarkBorderSegments(Segmenter& s);
