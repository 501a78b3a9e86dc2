// The shape factors of one segment, for the passes that measure segment by segment.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/features.h"
#include "analysis/pixel_runs.h"
#include "model/segmenter.h"

// Features 16-19 and 21-27 of segment seg into its record f, from features 0-5 and its pixels,
// as ComputeShapeFactors makes them. `runs` holds the segment's runs when they were collected
// already (CollectPixelRuns, for a segment that HasLongRuns), else it is null.
void ComputeSegmentShape(const Segmenter& s, std::uint32_t seg, float* f, PixelPasses passes,
                         const std::vector<PixelRun>* runs);
