/*
 * Names undo steps, measures the memory a history holds, trims it to a budget and packs selection
 * flags into bits. HistoryBytes counts pixel and label blocks by address, and DropOldestBeyond
 * calls it before each drop, so the cost of trimming grows with the number of steps. The functions
 * keep no state between calls.
 */
#include "document/edit_history.h"

#include <unordered_set>

namespace {

// Indexed by the value of EditStep, so the order must follow the enum; the assertion below catches
// a missing name but not two swapped ones.
constexpr const char* StepNames[] = {
    "Merge",
    "Connect Full", "Connect Partly", "Connect Only Pairs", "Connect Holes to Parent", "Connect Selected",
    "Connect Same Parent",
    "Rotate", "Crop", "Perspective", "Acquire", "Acquire Repeat", "Reload", "Paste", "Normalise Colours",
    "Select stroke", "Criteria", "Select All", "Select None", "Revert Selection",
    "Segmentation",
};
static_assert(std::size(StepNames) == std::size_t(EditStep::Segmentation) + 1, "one name per step");

constexpr EditStep ConnectSteps[] = {EditStep::ConnectFull,          EditStep::ConnectPartly,
                                     EditStep::ConnectOnlyPairs,     EditStep::ConnectHolesToParent,
                                     EditStep::ConnectSelected,      EditStep::ConnectSameParent};

std::size_t OwnBytes(const DocumentState& d) {
  return sizeof(HistoryStep) + d.Segmentation.SelectedBits.size() + d.FeatureShown.size() + d.UnitName.size();
}

}  // namespace

const char* EditStepName(EditStep step) { return StepNames[std::size_t(step)]; }

EditStep ConnectEditStep(ConnectModeKind mode) {
  // A negative mode becomes a huge unsigned value, so it too falls back to ConnectPartly.
  const auto k = std::size_t(mode);
  return k < std::size(ConnectSteps) ? ConnectSteps[k] : EditStep::ConnectPartly;
}

std::size_t HistoryBytes(const EditHistory& h) {
  std::unordered_set<const void*> counted;
  std::size_t bytes = 0;
  auto block = [&](const SharedBytes& b) {
    // insert reports false for an address already seen, so a block shared by several states adds
    // its size once.
    if (b && counted.insert(b.get()).second) bytes += sizeof(*b) + b->size();
  };
  auto state = [&](const DocumentState& d) {
    bytes += OwnBytes(d);
    block(d.Image.Pixels);
    block(d.Image.Untransformed);
    block(d.Segmentation.Labels);
  };
  for (const HistoryStep& step : h.Undo) state(step.State);
  for (const HistoryStep& step : h.Redo) state(step.State);
  if (h.Open) state(h.Open->State);
  return bytes;
}

std::vector<EditStep> DropOldestBeyond(EditHistory& h, std::size_t budget) {
  std::vector<EditStep> dropped;
  // The count is taken again after each drop: a block shared with a later step stays.
  while (HistoryBytes(h) > budget && !(h.Undo.empty() && h.Redo.empty())) {
    if (!h.Undo.empty()) {
      dropped.push_back(h.Undo.front().Kind);
      h.Undo.erase(h.Undo.begin());
    } else {
      // Redo.back() is redone next, so the front is the step farthest away.
      dropped.push_back(h.Redo.front().Kind);
      h.Redo.erase(h.Redo.begin());
    }
  }
  return dropped;
}

std::vector<std::uint8_t> PackFlags(const std::vector<std::uint8_t>& flags) {
  // Rounds up: 9 flags need (9 + 7) / 8 = 2 bytes, with flag 8 in bit 0 of byte 1.
  std::vector<std::uint8_t> bits((flags.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) bits[i / 8] = std::uint8_t(bits[i / 8] | (1u << (i % 8)));
  return bits;
}

std::vector<std::uint8_t> UnpackFlags(const std::vector<std::uint8_t>& bits, std::uint32_t count) {
  std::vector<std::uint8_t> flags(count, 0);
  // Flags beyond the end of a short bit array stay 0.
  for (std::size_t i = 0; i < count && i / 8 < bits.size(); ++i) flags[i] = (bits[i / 8] >> (i % 8)) & 1u;
  return flags;
}
