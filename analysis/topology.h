// Relations between segments: who touches whom, who encloses whom, who touches the image
// border, and each segment's most similar neighbour in colour.
//
// Neighbour table, compressed rows:
//   NeighbourStart[SegmentCount+1]; row s is NeighbourList[NeighbourStart[s] .. NeighbourStart[s+1]).
//   Row s holds first the parent of s (if ResolveHoles gave it one), then, in increasing order
//   and each once, every other segment whose outer contour runs along a crack bordering s.
//   A hole and its enclosing segment see each other through the parent entry, so the table
//   is symmetric for 4-adjacent segments, with one exception: a segment touching the border
//   does not examine the first crack of its outer contour (below its first pixel), so a
//   segment touching it only there lists it, but is not listed back.
//   NeighbourDistance[E]: squared colour distance of the row's segment and the entry's.
//   NearestEntry[SegmentCount]: entry index of each segment's most similar neighbour, or
//   NoNearestEntry for an empty row. EntryMark[E]: 1 on the chosen entries.
// ParentSegment[s]: after UpdateTopology the segment directly enclosing s, PixelCount if none;
//   a segment touching the image border never has one.
// MergeMap[m]: a group label per segment; only equality of labels matters.
//
// Every walk below uses an explicit stack or a union-find: a segmentation of noise has about
// a million segments, and a recursion that deep overflows the stack.
#pragma once

#include <cstdint>

#include "model/segmenter.h"

// NearestEntry of a segment whose neighbour row is empty.
inline constexpr std::uint32_t NoNearestEntry = 0xFFFFFFFFu;

// The pipeline step: MarkBorderSegments, BuildNeighbourTable, PropagateParents,
// FindNearestNeighbours, in this order.
void UpdateTopology(Segmenter& s, int distanceMeasure);

// NeighbourStart and NeighbourList from the outer contours, TouchesBorder and ParentSegment.
void BuildNeighbourTable(Segmenter& s);
// The same table without any list beside it but one segment's neighbours: the outer contours
// are walked twice, to count the rows and to fill them, each in bands of segments on up to
// `threads` threads. Slower on one; for where the table is made beside everything else an
// analysis keeps.
void BuildNeighbourTableInTwoWalks(Segmenter& s, int threads = 1);
// Gives every segment that lies in a hole without touching its boundary the hole's parent.
void PropagateParents(Segmenter& s);
// NeighbourDistance, NearestEntry and EntryMark; with two segments or fewer nothing changes.
void FindNearestNeighbours(Segmenter& s, int distanceMeasure);
// NeighbourDistance of every entry (also the merge costs of the Grow trackbar).
void ComputeNeighbourDistances(Segmenter& s, int distanceMeasure);
// Squared distance of the mean colours of segments a and b under a distance measure.
float SegmentColourDistance(const Segmenter& s, int distanceMeasure, std::uint32_t a, std::uint32_t b);
// MergeMap for segments 0 .. count-1: one label per group of segments connected through
// entries with EntryMark 1 (in either direction); groups are numbered 0, 1, ... in the
// order of their lowest segment.
void LabelComponents(Segmenter& s, std::uint32_t count);
