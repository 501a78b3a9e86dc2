#include "model/segmenter.h"

#include <cmath>
#include <cstring>


CTilvaxDoc* CurrentDocument = nullptr;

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
  for (std::uint32_t y = 0; y < s.Height; ++y)
    std::memcpy(&s.PackedImage[rowBytes * y], s.DisplayBuffer + std::size_t(s.RowStride) * y, rowBytes);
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
    for (int power = FeatureUnitPower(k); power > 0; --power) factor *= u;
    s.FeatureUnitFactors[std::size_t(k)] = float(factor);
  }
}

void ResetForNewImage(Segmenter& s) {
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
  s.InnerContourCount = 0;
  s.LabelsPending = false;
  s.CurrentSegment = 0;
  s.PickedPixel = 0;
}

void ReleaseArrays(Segmenter& s) {
  s.UntransformedImage = {};
  s.DecisionPlane = {};
  s.GradientPlane = {};
  s.LabelMap = {};
  s.LabelsPending = false;
  s.CrackGrid = {};
  s.SegmentValue = {};
  s.SegmentPixels = {};
  s.SegmentPixelStart = {};
  s.OuterContourVertices = {};
  s.OuterContourStart = {};
  s.BoundaryPixels = {};
  s.BoundaryPixelStart = {};
  s.InnerContourVertices = {};
  s.InnerContourStart = {};
  s.SegmentArea = {};
  s.NeighbourStart = {};
  s.NeighbourList = {};
  s.NeighbourDistance = {};
  s.NearestEntry = {};
  s.MergeMap = {};
  s.EntryMark = {};
  s.ChildCount = {};
  s.ParentSegment = {};
  s.TouchesBorder = {};
  s.Selected = {};
  s.Features = {};
  s.SelectionMean = {};
  s.SelectionVariance = {};
  s.FeatureUnitFactors = {};
  s.EdgeDiffH = {};
  s.EdgeDiffV = {};
  for (auto& plane : s.Channel) plane = {};
}

void ResetForRetrace(Segmenter& s) {
  s.PixelCount = s.Width * s.Height;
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
