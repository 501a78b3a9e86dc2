#include "model/segmenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/release_storage.h"

// Only the owner link survives. DisplayBuffer falls back to null and Width and Height to 0, so
// what MakePackedImage reads has to be set again first.
void Clear(Segmenter& s) {
  CTilvaxDoc* owner = s.OwnerDocument;
  s = Segmenter{};
  s.OwnerDocument = owner;
}

void MakePackedImage(Segmenter& s) {
  s.PixelCount = s.Width * s.Height;
  s.RowPadding = std::int32_t(s.Width & 3);
  s.RowStride = std::int32_t(3 * s.Width) + s.RowPadding;
  const std::size_t rowBytes = 3 * std::size_t{s.Width};
  s.PackedImage.assign(rowBytes * s.Height, 0);
  std::uint8_t* packed = s.PackedImage.MutableData();
  for (std::uint32_t y = 0; y < s.Height; ++y)
    std::memcpy(packed + rowBytes * y, s.DisplayBuffer + std::size_t(s.RowStride) * y, rowBytes);
}

int FeatureUnitPower(int k) {
  switch (k) {
    case FeatureArea: case FeatureRowVariance: case FeatureColumnVariance: case FeatureCovariance: case FeatureRadius:
      return 2;
    case FeatureRowMean: case FeatureColumnMean: case FeatureWidth: case FeatureLength: case FeaturePerimeter:
      return 1;
    default:
      return k >= FeatureMomentXXX && k < FeatureCount ? 3 : 0;
  }
}

void RebuildUnitFactors(Segmenter& s) {
  const double u = s.UnitLength;
  s.FeatureUnitFactors.assign(FeatureCount, 1.0f);
  for (int k = 0; k < FeatureCount; ++k) {
    double factor = 1;
    // Multiplied out in double and rounded to float once. With UnitLength 0.5 the area factor is
    // 0.25 and that of a third-order moment 0.125.
    for (int power = FeatureUnitPower(k); power > 0; --power) factor *= u;
    s.FeatureUnitFactors[std::size_t(k)] = float(factor);
  }
}

void ResetForNewImage(Segmenter& s) {
  ForgetDrawnPreview(s);
  s.PixelCount = s.Width * s.Height;
  s.UnitLength = 1;
  s.UnitName.clear();
  RebuildUnitFactors(s);
  s.InvSqrt2 = float(std::sqrt(0.5));
  s.InvSqrt6 = float(std::sqrt(1.0 / 6.0));
  s.SqrtTwoThirds = float(std::sqrt(2.0 / 3.0));
  s.FeatureShown.assign(FeatureCount, 0);
  s.FeatureShown[FeatureBlueMean] = s.FeatureShown[FeatureGreenMean] = s.FeatureShown[FeatureRedMean] = 1;
  s.SegmentCount = 0;
  // No segments, so none selected: the read-outs of a new image count from nothing.
  s.SelectedCount = 0;
  s.SelectedArea = 0;
  s.InnerContourCount = 0;
  s.LabelsPending = false;
  s.CurrentSegment = 0;
  s.PickedPixel = 0;
}

void ReleaseArrays(Segmenter& s) {
  ReleaseStorage(s.UntransformedImage);
  ForgetDecisionSteps(s);
  ReleaseStorage(s.DecisionPlane);
  ReleaseStorage(s.GradientPlane);
  ReleaseStorage(s.LabelMap);
  s.LabelsPending = false;
  ReleaseStorage(s.CrackGrid);
  ReleaseStorage(s.CrackBlocks);
  ReleaseStorage(s.SegmentValue);
  ReleaseStorage(s.SegmentPixels);
  ReleaseStorage(s.SegmentPixelStart);
  ReleaseStorage(s.OuterContourVertices);
  ReleaseStorage(s.OuterContourStart);
  ReleaseStorage(s.BoundaryPixels);
  ReleaseStorage(s.BoundaryPixelStart);
  ReleaseStorage(s.InnerContourVertices);
  ReleaseStorage(s.InnerContourStart);
  ReleaseStorage(s.InnerContourSegment);
  ReleaseStorage(s.SegmentArea);
  ReleaseStorage(s.NeighbourStart);
  ReleaseStorage(s.NeighbourList);
  ReleaseStorage(s.NeighbourDistance);
  ReleaseStorage(s.NearestEntry);
  ReleaseStorage(s.MergeMap);
  ReleaseStorage(s.EntryMark);
  ReleaseStorage(s.ChildCount);
  ReleaseStorage(s.ParentSegment);
  ReleaseStorage(s.TouchesBorder);
  ReleaseStorage(s.Selected);
  ReleaseStorage(s.Features);
  ReleaseStorage(s.SelectionMean);
  ReleaseStorage(s.SelectionVariance);
  ReleaseStorage(s.FeatureUnitFactors);
  ReleaseStorage(s.EdgeDiffH);
  ReleaseStorage(s.EdgeDiffV);
  for (auto& plane : s.Channel) ReleaseStorage(plane);
}

void DropSegmentation(Segmenter& s) noexcept {
  // ReleaseArrays less the untransformed copy (Reload) and the unit factors, which are the
  // image's, not the segmentation's.
  ImageBytes untransformed = std::move(s.UntransformedImage);
  std::vector<float> unitFactors = std::move(s.FeatureUnitFactors);
  ReleaseArrays(s);
  s.UntransformedImage = std::move(untransformed);
  s.FeatureUnitFactors = std::move(unitFactors);
  s.SegmentCount = 0;
  s.InnerContourCount = 0;
  s.SelectedCount = 0;
  s.SelectedArea = 0;
  s.CurrentSegment = 0;
  s.PickedPixel = 0;
}

namespace {

template <class List>
void Trim(List& items, std::size_t used) {
  if (items.size() > used) items.resize(used);
  items.shrink_to_fit();
}

}  // namespace

// The start tables and the areas first: they were reserved for one entry per pixel, and
// giving them back makes room for the copies the three lists are trimmed into.
void TrimTraceLists(Segmenter& s) {
  for (std::vector<std::uint32_t>* start : {&s.OuterContourStart, &s.BoundaryPixelStart, &s.InnerContourStart,
                                            &s.SegmentArea, &s.SegmentPixelStart})
    Trim(*start, start->size());
  const auto used = [](const std::vector<std::uint32_t>& start) {
    return start.empty() ? std::size_t{0} : std::size_t{start.back()};
  };
  // Each list is copied while those not yet trimmed still hold their whole capacity, so the
  // shortest go first: on noise the hole contours hold a few percent of theirs and the outer
  // contours nearly all, and trimming the outer contours first copied 4 bytes a pixel on top
  // of the three full lists.
  struct Trimmed {
    ContourList* Items;
    std::size_t Used;
  } lists[] = {{&s.OuterContourVertices, used(s.OuterContourStart)},
               {&s.BoundaryPixels, used(s.BoundaryPixelStart)},
               {&s.InnerContourVertices, used(s.InnerContourStart)}};
  std::sort(std::begin(lists), std::end(lists), [](const Trimmed& a, const Trimmed& b) { return a.Used < b.Used; });
  for (const Trimmed& list : lists) Trim(*list.Items, list.Used);
}

void ResetForRetrace(Segmenter& s) {
  s.PixelCount = s.Width * s.Height;
  // UnitLength and UnitName are left alone, so unlike ResetForNewImage this keeps the calibration.
  RebuildUnitFactors(s);
  s.SegmentCount = 0;
  s.InnerContourCount = 0;
  s.LabelsPending = false;
}

std::uint32_t LabelAt(const Segmenter& s, std::uint64_t p) {
  // A label map left from an image of another size (before the next segmentation) must not
  // be read past its end.
  if (p >= s.PixelCount || p >= s.LabelMap.size()) return s.PixelCount;
  return s.LabelMap[p];
}
