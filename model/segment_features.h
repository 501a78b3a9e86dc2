// The fixed 34-float feature record of one segment, in pixel units. Feature k of segment s
// is Features[s][k]; the index order is also the order of every list and file that carries
// features. Calibrated units are applied only where values are shown or written.
#pragma once

#include <array>

inline constexpr int FeatureCount = 34;
using SegmentFeatures = std::array<float, FeatureCount>;
