// The example-group classifier and the table changes behind the keys A, C and 1, 2, 3.
//
// Distance of a segment to group g: the sum, over the shown features j, of
// (feature j - mean j)^2 / variance j, summed in float. A zero variance gives an infinite
// term unless the feature equals the mean, so a group learnt from one segment with a colour
// channel of 0 never attracts segments that differ in it. The nearest group is the first one
// whose distance is strictly below every earlier one and below 1e38; infinite or NaN
// distances never win.
#pragma once

#include <cstdint>
#include <vector>

#include "model/example_groups.h"
#include "model/segmenter.h"

// The nearest group of one feature record, or NoGroup when there are fewer than two groups or
// no group wins. NearestGroupResult becomes the answer, NoGroup included: a caller never sees
// an earlier segment's group.
std::int32_t NearestGroup(ExampleGroupTable& table, const SegmentFeatures& features,
                          const std::vector<std::uint8_t>& shown);

// Appends SelectionMean and SelectionVariance as the next group. False, and nothing changes,
// when the table is full or the statistics are not there.
bool AppendGroup(ExampleGroupTable& table, const Segmenter& s);

// Every segment selected exactly when its nearest group is g, then recounted. False, and
// nothing changes, when g > GroupCount. With fewer than two groups, or g = GroupCount, every
// segment is deselected.
bool SelectGroupMembers(Segmenter& s, ExampleGroupTable& table, std::uint32_t g);
