// The per-image analysis state: one Segmenter per document.
//
// Pixel p = x + Width*y, 0 <= x < Width, 0 <= y < Height; row y = 0 is the first stored
// bitmap row, the bottom row of the picture, so y grows upwards on screen.
// Crack vertex v = x + (Width+1)*y, 0 <= x <= Width, 0 <= y <= Height; vertex (x, y) is the
// corner shared by pixels (x-1, y-1), (x, y-1), (x-1, y) and (x, y).
// PixelCount stored where a segment index is expected means "no segment".
// Every start table of a list of lists has count+1 entries: 0 first, the total last.
// An absent array is an empty vector.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "base/contour_list.h"
#include "base/image_bytes.h"
#include "model/segment_features.h"

class CTilvaxDoc;

struct Segmenter {
  const char* SourcePath = nullptr;       // not owned; the file the document loads next
  std::uint8_t* DisplayBuffer = nullptr;  // not owned; the document's bitmap rows, BGR, padded
  // Every write gives the image a new serial (base/image_bytes.h), which the undo history reads.
  ImageBytes PackedImage;                 // [3*PixelCount] BGR rows without padding
  ImageBytes UntransformedImage;          // [3*UntransformedWidth*UntransformedHeight]
  CTilvaxDoc* OwnerDocument = nullptr;    // not owned

  float InvSqrt2 = 0, InvSqrt6 = 0, SqrtTwoThirds = 0;
  // Blue, green, red weights of the projection plane. They start at sqrt(1/3) so that a
  // Two groups plane built before the first ComputeProjection is the true projection.
  std::array<float, 3> ProjectionWeights = {0.57735026f, 0.57735026f, 0.57735026f};
  float UnitLength = 1;
  std::vector<float> FeatureUnitFactors;  // [34]; empty until the first attach
  // The name the user gave the calibrated unit (at most 5 characters), shown beside the
  // calibrated read-outs; empty while the image is measured in pixels.
  std::string UnitName;

  std::uint32_t UntransformedWidth = 0, UntransformedHeight = 0;
  std::uint32_t Width = 0, Height = 0;
  std::uint32_t PixelCount = 0;
  std::int32_t RowPadding = 0;  // Width & 3
  std::int32_t RowStride = 0;   // 3*Width + RowPadding
  std::int32_t ContourCapacity = 0;

  std::vector<float> DecisionPlane;            // [PixelCount]
  std::array<std::vector<float>, 3> Channel;   // [PixelCount] each
  std::vector<float> GradientPlane;            // [PixelCount], Watershed only
  std::vector<std::uint8_t> CrackGrid;         // [(Width+1)*(Height+1)] 4-bit crack masks per vertex
  // Which runs of 64 vertices (x = 64i .. 64i+63 of row y, at y * CrackBlockRow(Width) + i)
  // had a crack when the Threshold grid was built: 0 means none, so the walk's scan passes
  // them by. Only BuildThresholdCrackGrid makes it; every other grid builder empties it.
  std::vector<std::uint8_t> CrackBlocks;
  // DecisionPlane in 65536 ordered steps, kept like the crack grid from one drag step to the
  // next so that a Threshold step reads two bytes a pixel (segment/crack_grid.cpp): step(v) is
  // (v - Lo) * Scale truncated and clamped to 0 .. 65535, NaN in step 0, so a value's step
  // above the level's means above the level, below it means not, and only equal steps look
  // at the plane. Of and Size name the plane they were made from; every writer of
  // DecisionPlane forgets them (ForgetDecisionSteps).
  struct DecisionStepPlane {
    std::vector<std::uint16_t> Steps;  // [PixelCount]
    float Lo = 0, Scale = 0;
    const float* Of = nullptr;
    std::size_t Size = 0;
  } DecisionSteps;
  std::vector<std::uint32_t> LabelMap;         // [PixelCount] class, then segment index
  std::vector<float> SegmentValue;             // [SegmentCount]
  std::vector<std::uint32_t> SegmentPixels;    // [PixelCount] pixels grouped by segment
  std::vector<std::uint32_t> SegmentPixelStart;     // [SegmentCount+1]
  ContourList OuterContourVertices;                 // [ContourCapacity]
  std::vector<std::uint32_t> OuterContourStart;     // [SegmentCount+1]
  ContourList BoundaryPixels;                       // [ContourCapacity]
  std::vector<std::uint32_t> BoundaryPixelStart;    // [SegmentCount+1]
  ContourList InnerContourVertices;                 // [ContourCapacity]
  std::vector<std::uint32_t> InnerContourStart;     // [InnerContourCount+1]
  // [InnerContourCount]: the segment whose hole contour c is (its inner side), PixelCount
  // for the image frame c = 0.
  std::vector<std::uint32_t> InnerContourSegment;
  std::vector<std::uint32_t> SegmentArea;           // [SegmentCount]
  std::vector<std::uint32_t> NeighbourStart;        // [SegmentCount+1]
  std::vector<std::uint32_t> NeighbourList;         // [E]: row s = [NeighbourStart[s], NeighbourStart[s+1])
  std::vector<float> NeighbourDistance;             // [E]
  std::vector<std::uint32_t> NearestEntry;          // [SegmentCount]
  std::vector<std::uint32_t> MergeMap;              // [segments labelled]
  std::vector<std::uint32_t> ChildCount;            // [SegmentCount]
  std::vector<std::uint32_t> ParentSegment;         // [SegmentCount], PixelCount = none
  std::vector<std::uint8_t> TouchesBorder;          // [SegmentCount]
  std::vector<std::uint8_t> Selected;               // [SegmentCount]
  std::vector<std::uint8_t> EntryMark;              // [E]
  std::vector<SegmentFeatures> Features;            // [SegmentCount]
  std::vector<float> SelectionMean, SelectionVariance;  // [34] each
  std::vector<std::uint8_t> FeatureShown;               // [34]

  float SelectedArea = 0;
  float DecisionMin = 0, DecisionMax = 0;
  std::uint32_t SegmentCount = 0;
  std::uint32_t SelectedCount = 0;
  std::uint32_t InnerContourCount = 0;
  std::uint32_t PickedPixel = 0;
  std::uint32_t CurrentSegment = 0;
  float EdgeDiffMin = 0, EdgeDiffMax = 0;
  std::vector<float> EdgeDiffH;  // [(Width-1)*Height]
  std::vector<float> EdgeDiffV;  // [Width*(Height-1)]
  // Which segmentation the segment numbers and pixel numbers belong to: a number no other
  // segmentation or image of this run has had, so that something remembered from one of them
  // is never taken for part of another.
  std::uint64_t SegmentationSerial = 0;
  // How the current segments were last analysed: the method, whether their cracks and rules
  // came from joined labels (AnalysisOptions::TraceLabels), and the threshold fraction (Edge
  // Dif's cracks). A segmentation put back from its label map is analysed the same way, so it
  // measures as it did.
  struct AnalysedAs {
    int Method = 0;
    bool FromLabels = false;
    float Fraction = 0;
  } Analysed;
  // The serial this one replaced: a drag preview asks whether the display it finds is the one
  // drawn for the segmentation just before this trace.
  std::uint64_t PreviousSegmentationSerial = 0;
  // The display as the last drag preview drew it (display/render.cpp): the image's own bytes
  // but for the contour pixels it painted, band by band of rows (band b from row BandRows[b]
  // to BandRows[b+1]), the highlighted segment's boundary pixels and the corner markers' discs
  // round these vertices (x, y). Serial is the segmentation that preview drew, 0 when the
  // display may hold anything else: every other drawing into the display sets it to 0.
  struct DrawnPreview {
    std::uint64_t Serial = 0;
    const std::uint8_t* Buffer = nullptr;
    std::vector<std::uint32_t> BandRows;
    std::vector<std::vector<std::uint32_t>> BandPixels;
    std::vector<std::uint32_t> Highlight;
    std::vector<std::array<std::uint32_t, 2>> MarkerCentres;
  } Preview;
  // A trackbar drag traces only the contours the preview draws. Until EnsureLabels (in the
  // tracing stage) has run, LabelMap, SegmentPixels, SegmentPixelStart, ParentSegment,
  // ChildCount, InnerContourSegment and SegmentArea do not describe the traced segments. Only
  // operations finish them (the pipeline, the mouse read-outs, joining, the trackbar); every
  // stage that reads them expects them complete (ExpectLabels).
  bool LabelsPending = false;
  // The threads the trace that left the labels pending ran on: EnsureLabels finishes them on
  // as many, whoever asks for them.
  int PendingLabelThreads = 1;
};

// DecisionPlane is about to change or go: its steps no longer describe it.
inline void ForgetDecisionSteps(Segmenter& s) {
  s.DecisionSteps.Of = nullptr;
  s.DecisionSteps.Size = 0;
  std::vector<std::uint16_t>().swap(s.DecisionSteps.Steps);
}
// Something other than a drag preview draws into the display (or the image changes).
inline void ForgetDrawnPreview(Segmenter& s) { s.Preview.Serial = 0; }
// Every array to none and every count to 0.
void Clear(Segmenter& s);
// Computes PixelCount, RowPadding, RowStride and copies DisplayBuffer into PackedImage.
void MakePackedImage(Segmenter& s);
// The image-independent constants and the per-image counts of a freshly attached image:
// PixelCount, units back to pixels (scale 1, no unit name), the shown features {6, 7, 8}, no segments.
void ResetForNewImage(Segmenter& s);
// Frees every analysis array (PackedImage excepted).
void ReleaseArrays(Segmenter& s);
// What is left of an operation given up half-way (memory ran out): an image not segmented.
// Every array of the segmentation and every plane goes, the counts and the selection are 0;
// the image, its untransformed copy, the unit and the shown features stay. It only frees, so
// it cannot fail while an exception is on its way.
void DropSegmentation(Segmenter& s) noexcept;
// Gives back what a tracing reserved beyond what it traced: the contour and boundary lists
// down to what their start tables cover, the start tables and the areas to their sizes.
// Nothing any reader sees changes; the next tracing allocates again.
void TrimTraceLists(Segmenter& s);
// After the pixels changed at the same size: unit factors again, no segments.
void ResetForRetrace(Segmenter& s);
// The precondition of every stage that reads the label arrays: no labels are pending.
inline void ExpectLabels([[maybe_unused]] const Segmenter& s) {
  assert(!s.LabelsPending && "the operation that asked finishes the labels first (EnsureLabels)");
}
// LabelMap[p], or PixelCount outside the image or before the first segmentation. The labels
// must not be pending (see LabelsPending).
std::uint32_t LabelAt(const Segmenter& s, std::uint64_t p);
// The power of the unit length that feature k is measured in: 2 for the area, the second
// moments and the radius, 1 for the centroid, width, length and perimeter, 3 for the
// third-order moments, 0 for the rest (colours, angles, ratios, counts).
int FeatureUnitPower(int k);
// Feature k's factor from pixel units to calibrated units, UnitLength to FeatureUnitPower(k).
void RebuildUnitFactors(Segmenter& s);
// Whether segment seg is selected; a number beyond the flags is not.
inline bool IsSelected(const Segmenter& s, std::uint32_t seg) {
  return seg < s.Selected.size() && s.Selected[seg] != 0;
}
// Byte offset in DisplayBuffer of pixel p's blue byte, for rows of `width` pixels each
// followed by `padding` bytes. The row is p / width in 32 bits, and rows without padding need
// no division at all: a 64-bit division per pixel cost about two thirds of a full render.
inline std::size_t DisplayPixelOffset(std::uint32_t p, std::uint32_t width, std::size_t padding) {
  const std::size_t o = 3 * std::size_t(p);
  return padding == 0 ? o : o + std::size_t(p / width) * padding;
}
// Byte offset in DisplayBuffer of byte o of PackedImage.
inline std::size_t DisplayOffset(const Segmenter& s, std::size_t o) {
  return DisplayPixelOffset(std::uint32_t(o / 3), s.Width, std::size_t(s.RowPadding)) + o % 3;
}
