// The undo history's own bookkeeping: memory counted once per shared block, the oldest steps
// dropped first, and the selection flags kept as bits.
#include <gtest/gtest.h>

#include "document/edit_history.h"

namespace {

// Each call makes a separate block of size bytes, while copies of the returned pointer refer to
// the same one, so a test decides which states share memory.
SharedBytes BlockOf(std::size_t size) { return std::make_shared<const std::vector<std::uint8_t>>(size, 1); }

HistoryStep StepWith(EditStep kind, SharedBytes image, SharedBytes labels = {}) {
  HistoryStep step;
  step.Kind = kind;
  step.State.Image.Pixels = std::move(image);
  step.State.Segmentation.Labels = std::move(labels);
  return step;
}

// What a block costs besides its data: BlockOf(1000) counts as Block + 1000.
constexpr std::size_t Block = sizeof(std::vector<std::uint8_t>);
constexpr std::size_t Step = sizeof(HistoryStep);

TEST(EditHistory, ABlockSharedByStatesIsCountedOnce) {
  EditHistory h;
  EXPECT_EQ(HistoryBytes(h), 0u);
  const SharedBytes image = BlockOf(1000), labels = BlockOf(30);
  h.Undo.push_back(StepWith(EditStep::Merge, image, labels));
  h.Undo.push_back(StepWith(EditStep::SelectStroke, image, labels));
  h.Redo.push_back(StepWith(EditStep::Crop, BlockOf(400)));
  h.Open = StepWith(EditStep::Rotate, image);
  // All four steps count, the open one included. Three of them hold image and two hold labels, yet
  // each block enters the sum once.
  EXPECT_EQ(HistoryBytes(h), 4 * Step + (Block + 1000) + (Block + 30) + (Block + 400));
}

TEST(EditHistory, TheOldestUndoStepsGoFirstThenTheFarthestRedoStepsNeverTheOpenOne) {
  EditHistory h;
  const SharedBytes shared = BlockOf(1000);
  h.Undo.push_back(StepWith(EditStep::Merge, BlockOf(1000)));
  h.Undo.push_back(StepWith(EditStep::Crop, shared));
  h.Undo.push_back(StepWith(EditStep::Rotate, shared));
  h.Redo.push_back(StepWith(EditStep::Paste, BlockOf(1000)));
  h.Redo.push_back(StepWith(EditStep::Reload, BlockOf(1000)));
  h.Open = StepWith(EditStep::Acquire, BlockOf(1000));
  const std::size_t all = HistoryBytes(h);
  // The limit is inclusive: a history of exactly that size loses nothing, and one byte less costs
  // the oldest undo step.
  EXPECT_TRUE(DropOldestBeyond(h, all).empty());
  EXPECT_EQ(DropOldestBeyond(h, all - 1), (std::vector<EditStep>{EditStep::Merge}));
  // Dropping Crop frees only its own record: Rotate still holds the image. So Rotate goes too.
  EXPECT_EQ(DropOldestBeyond(h, HistoryBytes(h) - Step - 1), (std::vector<EditStep>{EditStep::Crop, EditStep::Rotate}));
  // With Undo empty, Redo is emptied from its front. The open step keeps the total above the limit
  // of 0, so dropping has to end when both lists are empty.
  EXPECT_EQ(DropOldestBeyond(h, 0), (std::vector<EditStep>{EditStep::Paste, EditStep::Reload}));
  EXPECT_TRUE(h.Undo.empty());
  EXPECT_TRUE(h.Redo.empty());
  ASSERT_TRUE(h.Open.has_value()) << "the step being made stays";
  EXPECT_EQ(h.Open->Kind, EditStep::Acquire);
}

TEST(EditHistory, SelectionFlagsRoundTripAsBits) {
  const std::vector<std::uint8_t> flags = {1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0};
  const std::vector<std::uint8_t> bits = PackFlags(flags);
  // Flag i is bit i % 8 of byte i / 8, lowest bit first: flags 0, 3, 4 and 6 give the first byte,
  // flags 8 and 9 the second.
  EXPECT_EQ(bits, (std::vector<std::uint8_t>{0b01011001, 0b011}));
  // The count has to be passed in, because two bytes could hold anything from 9 to 16 flags.
  EXPECT_EQ(UnpackFlags(bits, std::uint32_t(flags.size())), flags);
  EXPECT_EQ(UnpackFlags({}, 3), (std::vector<std::uint8_t>{0, 0, 0})) << "missing bits read as rejected";
}

}  // namespace
