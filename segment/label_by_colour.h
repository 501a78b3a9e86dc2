// Label: regroup the current segments by colour.
//
// Input: a completed segmentation, LabelMap[p] = segment index < SegmentCount, and its
// Features (FeatureBlueMean, FeatureGreenMean, FeatureRedMean, FeatureArea). Output:
// LabelMap[p] = colour class 0 .. 31 of p's segment. The segments' mean colours are
// clustered into at most 32 classes; tracing afterwards fuses touching segments of one
// class, while distant segments of the same class stay separate segments.
//
// Clusters start at the 32 fullest bins of a histogram of 32 levels per channel (bin =
// R/8*1024 + G/8*32 + B/8, counting segments, not pixels), ordered by the comb sort; cluster 0
// is the fullest. Each segment goes to the nearest cluster in RGB (ties to the lower number),
// then two refinements move every cluster to the area-weighted mean colour of its segments
// and reassign the segments among the clusters that have members.
#pragma once

#include "model/segmenter.h"

inline constexpr int ColourClusterCount = 32;
inline constexpr int ColourBinCount = 32 * 32 * 32;

// Does nothing before the first segmentation (SegmentCount 0 or no features).
void LabelByColour(Segmenter& s);
