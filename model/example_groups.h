// The two group lists of the program, shared by every document: the example groups that the
// keys A, S, L, C, 1, 2, 3 work on, and the colour groups that Pick Groups fills for the Group
// method and the One Group / Two groups threshold types.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/segment_features.h"

inline constexpr std::uint32_t GroupCapacity = 20;
// The group number meaning "no group": no classification answered.
inline constexpr std::int32_t NoGroup = -1;

struct ExampleGroupTable {
  // The group found by the last classification, NoGroup when it found none.
  std::int32_t NearestGroupResult = 0;
  std::uint32_t GroupCount = 0;
  // [GroupCapacity * FeatureCount] each once a group exists; group g at FeatureCount * g.
  std::vector<float> GroupMean, GroupVariance;
};

struct ColourGroupList {
  // Up to GroupCapacity records; the readers use the blue, green and red means only.
  std::vector<SegmentFeatures> Groups;
  // Blue, green, red: the normalised difference of the second group's mean colour and the
  // first's; 0 until two groups were picked.
  std::array<float, 3> GroupColourDifference{};
};

ExampleGroupTable& ExampleGroups();
ColourGroupList& ColourGroups();
// Both lists empty, as at start.
void ResetGroups();
