/*
 * Splits pixels into classes 0 and 1 by a strict comparison, either with one level for the whole
 * plane or with a blurred copy that varies by place. The per-segment variant compares mean colours
 * instead and writes through the pixel lists of the previous segmentation. Without a decision
 * plane of PixelCount values, LabelMap stays untouched.
 */
#include "segment/methods.h"

#include "segment/channels.h"

float ThresholdLevel(const Segmenter& s, float fraction) {
  // With a range of 10 to 50, fraction 0.25 gives 10 + 40 * 0.25 = 20.
  return float(double(s.DecisionMin) + (double(s.DecisionMax) - double(s.DecisionMin)) * double(fraction));
}

void ThresholdLabels(Segmenter& s, float fraction) {
  if (s.DecisionPlane.size() != s.PixelCount) return;
  s.LabelMap.resize(s.PixelCount);
  const float level = ThresholdLevel(s, fraction);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap[p] = s.DecisionPlane[p] > level ? 1u : 0u;
}

namespace {

// Each current segment as a whole: its mean intensity against the blurred value at its
// centroid pixel. Needs a previous segmentation; before one LabelMap stays as it is.
void BinarizeSegments(Segmenter& s, const std::vector<float>& blurred) {
  ExpectLabels(s);
  if (s.Features.size() != s.SegmentCount || s.SegmentPixelStart.size() != s.SegmentCount + 1) return;
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const SegmentFeatures& f = s.Features[seg];
    const float value = (f[FeatureBlueMean] + f[FeatureGreenMean] + f[FeatureRedMean]) / 3.0f;
    const double centre = double(s.Width) * double(f[FeatureRowMean]) + double(f[FeatureColumnMean]);
    // A negative or NaN centre becomes 0 here, since casting it to unsigned can be undefined.
    const auto index = centre > 0 ? std::uint64_t(centre) : 0;
    // An index past the end takes the last pixel; BinarizeLabels has already returned for
    // PixelCount 0, so the subtraction cannot wrap.
    const float level = index < s.PixelCount ? blurred[index] : blurred[s.PixelCount - 1];
    const std::uint32_t cls = value > level ? 1u : 0u;
    for (std::uint32_t i = s.SegmentPixelStart[seg]; i < s.SegmentPixelStart[seg + 1]; ++i)
      s.LabelMap[s.SegmentPixels[i]] = cls;
  }
}

}  // namespace

void BinarizeLabels(Segmenter& s, bool perSegment) {
  if (s.DecisionPlane.size() != s.PixelCount || s.PixelCount == 0) return;
  s.LabelMap.resize(s.PixelCount);
  // The blur works in place, so it gets a copy: the per-pixel comparison below still needs the
  // unblurred values.
  std::vector<float> blurred = s.DecisionPlane;
  RecursiveGaussian(blurred, s.Width, s.Height, 0.5f);
  if (perSegment) {
    BinarizeSegments(s, blurred);
    return;
  }
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap[p] = s.DecisionPlane[p] > blurred[p] ? 1u : 0u;
}
