/*
 * Turns the current analysis into new pixel labels that join segments. Every mode of JoinSegments
 * except Selected goes through MergeMap, one label per segment, which ApplyMergeMap then writes
 * over LabelMap; Selected, RelabelOntoFirst and AbsorbChildren write LabelMap directly. The
 * segment tables keep describing the old segmentation until the caller traces again.
 */
#include "analysis/connect.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/topology.h"

namespace {

// No index below a segment count can equal this, so PairMutualNearest's test j < count also
// rejects a missing neighbour.
constexpr std::uint32_t Unassigned = 0xFFFFFFFFu;

// The size test comes first, so back() has an element to read even without segments.
bool HasNeighbourTable(const Segmenter& s) {
  return s.NeighbourStart.size() == std::size_t{s.SegmentCount} + 1 &&
         s.NeighbourList.size() == s.NeighbourStart.back();
}

bool HasParents(const Segmenter& s) { return s.ParentSegment.size() >= s.SegmentCount; }

// The segment a nearest entry names, or Unassigned for a segment without one.
std::uint32_t NearestOf(const Segmenter& s, std::uint32_t segment) {
  if (segment >= s.NearestEntry.size()) return Unassigned;
  // NearestEntry holds a position in NeighbourList, not a segment number, hence the second lookup.
  const std::uint32_t entry = s.NearestEntry[segment];
  return entry < s.NeighbourList.size() ? s.NeighbourList[entry] : Unassigned;
}

void LabelSelectedPixels(Segmenter& s) {
  ExpectLabels(s);
  if (s.Selected.size() < s.SegmentCount) return;
  for (std::uint32_t& label : s.LabelMap)
    if (label < s.SegmentCount && s.Selected[label]) label = s.PixelCount;
}

}  // namespace

void JoinSegments(Segmenter& s, ConnectModeKind mode, int distanceMeasure) {
  ExpectLabels(s);
  if (s.SegmentCount == 0 || s.LabelMap.size() != s.PixelCount) return;
  const bool nearestMode =
      mode == ConnectModeKind::Full || mode == ConnectModeKind::Partly || mode == ConnectModeKind::OnlyPairs;
  if (nearestMode && (s.SegmentCount <= 2 || !HasNeighbourTable(s))) return;
  switch (mode) {
    case ConnectModeKind::Full:
      FindNearestNeighbours(s, distanceMeasure);
      LabelComponents(s, s.SegmentCount);
      break;
    case ConnectModeKind::Partly:
      MarkCloseNeighbours(s, PartlyLimit, distanceMeasure);
      LabelComponents(s, s.SegmentCount);
      break;
    case ConnectModeKind::OnlyPairs:
      FindNearestNeighbours(s, distanceMeasure);
      PairMutualNearest(s);
      break;
    case ConnectModeKind::HolesToParent:
      if (!HasParents(s)) return;
      MapHolesToParent(s);
      break;
    case ConnectModeKind::Selected:
      LabelSelectedPixels(s);
      // The labels are already written; going on would apply a MergeMap left by an earlier rule.
      return;
    case ConnectModeKind::SameParent:
      if (!HasParents(s)) return;
      MapSameParent(s);
      break;
    default:
      return;
  }
  ApplyMergeMap(s);
}

void MarkCloseNeighbours(Segmenter& s, float limit, int distanceMeasure) {
  ExpectLabels(s);
  ComputeNeighbourDistances(s, distanceMeasure);
  s.EntryMark.assign(s.NeighbourList.size(), 0);
  // A distance that is not a number compares false, so it marks nothing.
  for (std::size_t e = 0; e < s.NeighbourDistance.size(); ++e)
    if (s.NeighbourDistance[e] <= limit) s.EntryMark[e] = 1;
}

void PairMutualNearest(Segmenter& s) {
  ExpectLabels(s);
  const std::uint32_t count = s.SegmentCount;
  s.MergeMap.assign(count, Unassigned);
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Already labelled as an earlier segment's partner. If 0 and 1 are nearest to each other and 2
    // is nearest to 1, then 0 and 1 get label 0, and 2 gets label 1 because 1 does not point back.
    if (s.MergeMap[i] != Unassigned) continue;
    s.MergeMap[i] = next;
    const std::uint32_t j = NearestOf(s, i);
    if (j < count && NearestOf(s, j) == i) s.MergeMap[j] = next;
    ++next;
  }
}

void MapHolesToParent(Segmenter& s) {
  ExpectLabels(s);
  const std::uint32_t count = s.SegmentCount;
  s.MergeMap.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t parent = s.ParentSegment[i];
    if (parent >= count) {
      s.MergeMap[i] = i;
    } else if (parent < i) {
      // Enclosing segments start earlier in raster order, so their label is final already.
      s.MergeMap[i] = s.MergeMap[parent];
    } else {
      // Not from the tracing; climb to the outermost ancestor, at most once per segment.
      std::uint32_t outer = i;
      for (std::uint32_t steps = 0; steps < count && s.ParentSegment[outer] < count; ++steps)
        outer = s.ParentSegment[outer];
      s.MergeMap[i] = outer;
    }
  }
}

void MapSameParent(Segmenter& s) {
  ExpectLabels(s);
  const std::uint32_t count = s.SegmentCount;
  s.MergeMap.resize(count);
  for (std::uint32_t i = count; i-- > 0;) {
    const std::uint32_t parent = s.ParentSegment[i];
    // Labels from count upwards are no segment's index, so children are not joined to the parent
    // itself: with 5 segments, the children of segment 2 get label 7.
    s.MergeMap[i] = parent < count ? count + parent : i;
  }
}

// One lookup per pixel and no chain is followed, so MergeMap must already hold final labels.
// Labels beyond the map stay as they are.
void ApplyMergeMap(Segmenter& s) {
  ExpectLabels(s);
  const std::size_t mapped = s.MergeMap.size();
  for (std::uint32_t& label : s.LabelMap)
    if (label < mapped) label = s.MergeMap[label];
}

// Walks the listed segments' pixel lists instead of scanning LabelMap. A repeated entry only
// writes the same label again, and a list holding just the target returns true without a change.
bool RelabelOntoFirst(Segmenter& s, const std::vector<std::uint32_t>& list) {
  ExpectLabels(s);
  if (list.empty() || s.SegmentPixelStart.size() != std::size_t{s.SegmentCount} + 1) return false;
  const std::uint32_t target = list.front();
  if (target >= s.SegmentCount) return false;
  for (std::size_t k = 1; k < list.size(); ++k) {
    const std::uint32_t segment = list[k];
    if (segment >= s.SegmentCount || segment == target) continue;
    for (std::uint32_t i = s.SegmentPixelStart[segment]; i < s.SegmentPixelStart[segment + 1]; ++i)
      s.LabelMap[s.SegmentPixels[i]] = target;
  }
  return true;
}

// Takes direct children only: each pixel is rewritten once, from its old label, so a grandchild
// keeps its own.
void AbsorbChildren(Segmenter& s, std::uint32_t enclosing) {
  ExpectLabels(s);
  if (!HasParents(s) || enclosing >= s.SegmentCount) return;
  for (std::uint32_t& label : s.LabelMap)
    if (label < s.SegmentCount && s.ParentSegment[label] == enclosing) label = enclosing;
}
