// The undo history of one document: what the user saw before each step, so that Undo can put
// it back, and what was there when a step was undone, so that Redo can put that back.
//
// A DocumentState is everything the document showed: the image (with the untransformed copy
// that Reload and the next rotation read), the segmentation as its label map (features,
// topology and display follow from it by analysing it again), the selection flags, the
// current segment, the shown features, the unit, and the selection criteria.
// Images and label maps are held as shared, immutable byte blocks: states that saw the same
// image or the same segmentation hold one block, and the memory count takes each block once.
//
// Undo[0 .. n) runs from the oldest step to the newest; Redo.back() is the next to redo.
// Open is a step begun and not yet ended (a drag from its press to its release).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/settings.h"

// What the user did, by the name the Edit menu shows after "Undo " and "Redo ".
enum class EditStep : int {
  Merge,
  ConnectFull, ConnectPartly, ConnectOnlyPairs, ConnectHolesToParent, ConnectSelected, ConnectSameParent,
  Rotate, Crop, Perspective, Acquire, AcquireRepeat, Reload, Paste, NormaliseColours,
  SelectStroke, Criteria, SelectAll, SelectNone, RevertSelection,
  Segmentation,
};

// "Merge", "Connect Full", "Select stroke" ...
const char* EditStepName(EditStep step);
// The step of a Connect mode (AppSettings().ConnectMode: 0 Full ... 5 Same Parent).
EditStep ConnectEditStep(ConnectModeKind mode);

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct ImageState {
  SharedBytes Pixels;  // PackedImage, [3*Width*Height]
  std::uint32_t Width = 0, Height = 0;
  SharedBytes Untransformed;  // null while there is no untransformed copy
  std::uint32_t UntransformedWidth = 0, UntransformedHeight = 0;
  // The ImageBytes serials the blocks were captured from: an image that still has its serial
  // holds the block's bytes.
  std::uint64_t PixelsSerial = 0, UntransformedSerial = 0;
};

struct SegmentationState {
  SharedBytes Labels;  // LabelMap as EncodeRuns (base/run_length.h); null without segments
  std::uint32_t SegmentCount = 0;
  // How the segments were analysed (Segmenter::Analysed).
  int Method = 0;
  bool FromLabels = false;
  float Fraction = 0;
  std::vector<std::uint8_t> SelectedBits;  // [(SegmentCount+7)/8], segment i in bit i%8 of byte i/8
  // These three are kept without segments too.
  std::uint32_t SelectedCount = 0;
  float SelectedArea = 0;
  std::uint32_t CurrentSegment = 0;
};

struct DocumentState {
  ImageState Image;
  SegmentationState Segmentation;
  float UnitLength = 1;
  std::string UnitName;
  std::vector<std::uint8_t> FeatureShown;
  // Settings shared by all documents; put back only by the Criteria step that changed them.
  std::array<SelectCriterion, CriterionCount> Criteria{};
};

struct HistoryStep {
  EditStep Kind = EditStep::Merge;
  DocumentState State;  // before the step (on Undo), or when it was undone (on Redo)
};

struct EditHistory {
  std::vector<HistoryStep> Undo;
  std::vector<HistoryStep> Redo;
  std::optional<HistoryStep> Open;
  // While a state is being put back, nothing it sets off is recorded.
  bool Restoring = false;
  // The blocks captured last, to be shared by the next capture that sees the same bytes. Weak:
  // a block no step holds any more is freed.
  std::weak_ptr<const std::vector<std::uint8_t>> LastImage, LastUntransformed, LastLabels;
  // The ImageBytes serials whose bytes LastImage and LastUntransformed were last found to hold.
  std::uint64_t LastImageSerial = 0, LastUntransformedSerial = 0;
  std::uint64_t LastLabelsSerial = 0;  // the SegmentationSerial LastLabels was encoded from
  // The code of the segmentation shown, kept when a step that changed nothing went (a
  // release at the position the thumb was pressed at): the next capture of this segmentation
  // shares it instead of encoding the label map again. Only a code of at most a byte a
  // pixel is kept; the next capture hands it to its step.
  std::shared_ptr<const std::vector<std::uint8_t>> KeptLabels;
};

// Bytes the history holds: every distinct block once, plus each state's own flags and texts.
std::size_t HistoryBytes(const EditHistory& h);
// Drops the oldest undo steps, then the redo steps farthest away, until HistoryBytes is at
// most `budget`; the open step is never dropped. Returns the dropped steps, oldest first.
std::vector<EditStep> DropOldestBeyond(EditHistory& h, std::size_t budget);

// Selection flags (one byte each, nonzero = selected) as bits, and back.
std::vector<std::uint8_t> PackFlags(const std::vector<std::uint8_t>& flags);
std::vector<std::uint8_t> UnpackFlags(const std::vector<std::uint8_t>& bits, std::uint32_t count);
