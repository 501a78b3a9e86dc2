// Joining segments: each rule writes the labels the pixels of the segments to be joined
// share into LabelMap; the next tracing turns every 4-connected set of equal labels into one
// segment. Nothing here traces or analyses; the caller does that afterwards.
//
// Every pass is linear in segments plus neighbour entries, then one pass over the pixels;
// no walk recurses, since noise gives hundreds of thousands of segments.
#pragma once

#include <cstdint>
#include <vector>

#include "model/panel_modes.h"
#include "model/segmenter.h"

// The largest squared colour distance at which Partly joins two neighbours (100 between the
// mean colours in RGB).
inline constexpr float PartlyLimit = 10000.0f;

// Rewrites LabelMap by the rule of `mode` over the current analysis (neighbour table,
// features, parents, selection); colour distances under `distanceMeasure`. With two segments or fewer the nearest-neighbour modes
// (Full, Partly, Only Pairs) leave LabelMap alone: the nearest-neighbour fields then still
// describe an earlier segmentation. Does nothing without segments or for an unknown mode.
void JoinSegments(Segmenter& s, ConnectModeKind mode, int distanceMeasure);

// The rules' own steps, for the tests.
// EntryMark 1 on every entry whose NeighbourDistance (recomputed) is at most `limit`.
void MarkCloseNeighbours(Segmenter& s, float limit, int distanceMeasure);
// MergeMap: a segment and its nearest neighbour share a label when each is the other's
// nearest; every other segment keeps a label of its own. A segment without a nearest entry
// joins nothing.
void PairMutualNearest(Segmenter& s);
// MergeMap: every segment the label of its outermost enclosing segment.
void MapHolesToParent(Segmenter& s);
// MergeMap: the children of one parent share a label distinct from every segment index.
void MapSameParent(Segmenter& s);
// Every pixel's label becomes MergeMap of its label.
void ApplyMergeMap(Segmenter& s);

// The pixels of every listed segment after the first get the first's label; entries that
// are no segment are ignored. False when the list names no segment to join into.
bool RelabelOntoFirst(Segmenter& s, const std::vector<std::uint32_t>& list);
// Every pixel of a segment whose parent is `enclosing` gets its label.
void AbsorbChildren(Segmenter& s, std::uint32_t enclosing);
