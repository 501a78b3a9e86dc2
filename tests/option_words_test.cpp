// The option words of operations/option_words.h, which the Python module reads, are the words
// tilvax-cli segment's option table offers, in the same order: one word, one code, whichever
// front end it is typed into.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "operations/option_words.h"
#include "tools/cli/segment_options.h"

namespace {

template <class Words>
std::vector<std::string_view> WordsOf(const Words& words) {
  std::vector<std::string_view> list;
  for (const auto& word : words) list.push_back(word.first);
  return list;
}

const WordList& CliList(std::string_view name) {
  for (const WordList& list : SegmentWordLists())
    if (list.Name == name) return list;
  static const WordList none;
  ADD_FAILURE() << "tilvax-cli has no word list " << name;
  return none;
}

TEST(OptionWords, AreTheCommandLinesWords) {
  const struct {
    std::string_view CliName;
    std::vector<std::string_view> Words;
  } cases[] = {{"methods", WordsOf(MethodWords)},        {"distances", WordsOf(DistanceWords)},
               {"threshold-types", WordsOf(ThresholdTypeWords)}, {"criteria", WordsOf(CriterionWords)},
               {"sides", WordsOf(SideWords)},            {"connect-modes", WordsOf(ConnectModeWords)},
               {"area-types", WordsOf(AreaTypeWords)}};
  for (const auto& c : cases) EXPECT_EQ(c.Words, CliList(c.CliName).Words) << c.CliName;
}

// Each word stands for its own code, so that a table maps a word to one code and back.
TEST(OptionWords, FindTheirOwnCodeAndNameTheChoices) {
  EXPECT_EQ(FindOptionWord(MethodWords, "edgedif"), MethodEdgeDif);
  EXPECT_EQ(FindOptionWord(CriterionWords, "border"), CriterionBorder);
  EXPECT_EQ(FindOptionWord(ConnectModeWords, "pairs"), ConnectModeKind::OnlyPairs);
  EXPECT_EQ(FindOptionWord(SideWords, "under"), false);
  EXPECT_EQ(FindOptionWord(AreaTypeWords, "Circle"), std::nullopt);
  EXPECT_EQ(FindOptionWord(DistanceWords, ""), std::nullopt);
  EXPECT_EQ(OptionWordChoices(SideWords), "over or under");
  EXPECT_EQ(OptionWordChoices(DistanceWords), "rgb, gray or huesat");
}

}  // namespace
