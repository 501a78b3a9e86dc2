// The Group method: every current segment takes the number of its nearest colour group.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/segmenter.h"

// The colour group nearest to a blue, green, red mean: the smallest squared distance, a
// strictly smaller one needed to move on from an earlier group. 0 with no groups.
std::uint32_t NearestColourGroup(const std::vector<std::array<float, 3>>& groups, float blue, float green, float red);
// Every pixel of segment s gets class NearestColourGroup of the segment's colour means. Needs
// a segmentation of this image with its features; before one LabelMap stays as it is.
void GroupLabels(Segmenter& s, const std::vector<std::array<float, 3>>& groups);
