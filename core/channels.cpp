// Placeholder bodies until the channel work lands.
#include "core/channels.h"

void BuildChannels(Segmenter&) {}
void ComputeProjection(Segmenter&) {}
void RecursiveGaussian(std::vector<float>&, std::uint32_t, std::uint32_t, float) {}
void MakeDecisionPlane(Segmenter&) {}
void PaintSegmentValues(Segmenter&) {}
void ComputeSegmentValues(Segmenter&) {}
void NormaliseColours(Segmenter&) {}
