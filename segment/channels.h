// Channel planes, the decision plane and the recursive Gaussian pre-blur.
//
// Every plane is float[PixelCount] in pixel order (p = x + Width*y, row 0 at the bottom).
// With B, G, R the bytes of a PackedImage pixel:
//   grey            Channel 0 = (B + G + R) / 3
//   RGB             Channel 0, 1, 2 = B, G, R
//   hue/saturation  Channel 0 = (B - G)*InvSqrt2, Channel 1 = (B + G)*InvSqrt6 - R*SqrtTwoThirds
//   projection      Channel 0 = (B*w0 + G*w1 + R*w2) / 3, w = ProjectionWeights
// DistanceMeasure picks RGB, grey or hue/saturation as "the planes of the distance measure".
// DecisionPlane holds the values Threshold and Binarize compare; DecisionMin/DecisionMax
// always describe the last range measured, whichever step measured it. A range starts at
// (1e36, 1e-35), so an all-black image keeps the maximum 1e-35, and a plane of negative
// values keeps it too.
// Values are computed in double and stored as float.
#pragma once

#include <cstdint>
#include <vector>

#include "model/segmenter.h"
#include "model/settings.h"

// Frees GradientPlane, DecisionPlane and the channels, builds the planes the current
// method, threshold type and distance measure need, pre-blurs them when BlurSigma > 0.1,
// and for Threshold (pixels mode) and Binarize hands Channel 0 over to DecisionPlane.
// With colour groups in the options, One Group compares each pixel's distance to the first
// group's colour (range from 0) and Two groups projects on the direction between the first
// two groups.
// Threshold without Pixels paints the segment values into the plane, which reads the labels.
void BuildChannels(Segmenter& s, const AnalysisOptions& options);
// Whether BuildChannels reads the label arrays (Threshold without Pixels).
bool ChannelsReadLabels(const AnalysisOptions& options);
// Resets ProjectionWeights to sqrt(1/3) each and measures the range of
// B*w0 + G*w1 + R*w2 over the packed image (note: not divided by 3).
void ComputeProjection(Segmenter& s);
// Only the first half of ComputeProjection: the weights back to sqrt(1/3), the range kept.
void ResetProjectionWeights(Segmenter& s);
// Whether BuildChannels with these options measures the decision range itself (Threshold
// with Pixels on, Binarize), so a range measured just before it would be overwritten.
bool BuildsDecisionRange(const AnalysisOptions& options);
// Blurs a width x height plane in place with a recursive Gaussian of scale sigma, normalised
// at the borders so a constant plane stays constant. Cost per pixel does not depend on sigma.
// Does nothing for sigma <= 0 or an empty plane.
void RecursiveGaussian(std::vector<float>& plane, std::uint32_t width, std::uint32_t height, float sigma);
// Moves Channel 0 into DecisionPlane (Channel 0 is then absent) and measures its range.
void MakeDecisionPlane(Segmenter& s);
// A new DecisionPlane holding SegmentValue[s] on every pixel of segment s; the range is kept.
// Does nothing unless a segmentation of the current image with its values exists.
void PaintSegmentValues(Segmenter& s);
// SegmentValue[s] = mean of the segment's blue, green and red means (features 6, 7, 8).
// With colour groups, One Group gives the segment's colour distance to the first group and
// Two groups its projection on the groups' colour direction, as the pixels get them.
// Does nothing before the first segmentation with features.
void ComputeSegmentValues(Segmenter& s, const AnalysisOptions& options = AnalysisOptions{});
// Scales every pixel of PackedImage to the brightness sum 255, keeping its hue: each byte
// becomes trunc(value * 255 / (B + G + R)). Black pixels stay black.
void NormaliseColours(Segmenter& s);
