// Channel planes, the decision plane and the recursive Gaussian pre-blur.
// Planes are float[PixelCount] in pixel order (see segmenter.h). Channel 0/1/2 hold the
// planes of the chosen distance measure; DecisionPlane holds the values Threshold and
// Binarize compare, with their range in DecisionMin/DecisionMax.
#pragma once

#include <vector>

#include "core/segmenter.h"

void BuildChannels(Segmenter& s);
void ComputeProjection(Segmenter& s);
// Blurs a Width x Height plane in place; cost per pixel does not depend on sigma.
void RecursiveGaussian(std::vector<float>& plane, std::uint32_t width, std::uint32_t height, float sigma);
void MakeDecisionPlane(Segmenter& s);
void PaintSegmentValues(Segmenter& s);
void ComputeSegmentValues(Segmenter& s);
void NormaliseColours(Segmenter& s);
