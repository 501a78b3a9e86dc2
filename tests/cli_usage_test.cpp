// The usage text of tilvax-cli segment lists every option of the table with every word of
// its vocabularies, laid out in the columns people read it in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/test_support.h"
#include "tools/cli/segment_options.h"

namespace {

// "--name VALUE", as the usage and the man page both show an option.
std::string Synopsis(const SegmentOptionRule& rule) {
  return rule.Value.empty() ? rule.Name : rule.Name + " " + rule.Value;
}

// Whether `word` stands in `text` between characters that cannot continue it.
bool HasWord(const std::string& text, const std::string& word) {
  const auto continues = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && continues(text[at - 1]);
    const bool after = at + word.size() < text.size() && continues(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// Whether the usage shows the synopsis at a line's start or two blanks after the option before
// it, followed by a blank or the line's end.
bool ListsOption(const std::string& usage, const std::string& synopsis) {
  const std::string shown = "  " + synopsis;
  for (std::size_t at = usage.find(shown); at != std::string::npos; at = usage.find(shown, at + 1)) {
    const std::size_t end = at + shown.size();
    if (end < usage.size() && (usage[end] == ' ' || usage[end] == '\n')) return true;
  }
  return false;
}

TEST(CliUsage, ListsEveryOptionAndEveryWordOfItsVocabularies) {
  const std::string usage = SegmentUsage();
  for (const SegmentOptionRule& rule : SegmentOptionRules()) {
    SCOPED_TRACE(rule.Name);
    EXPECT_TRUE(ListsOption(usage, Synopsis(rule))) << usage;
  }
  for (const WordList& list : SegmentWordLists())
    for (const std::string_view word : list.Words) EXPECT_TRUE(HasWord(usage, std::string(word))) << list.Name << ": " << word;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 90u) << line;
}

TEST(CliUsage, HelpAndStartValuesStandInTheirColumns) {
  const std::string usage = SegmentUsage();
  const char* const lines[] = {
      // A short synopsis: the help at column 25, the start value at column 56.
      "  --fraction F           threshold fraction 0..1        (0)\n",
      // Help past column 56: its start value two blanks after it.
      "  --unit-length S        length units per pixel side for the report  (1)\n",
      // A synopsis past column 25: the help three blanks after it, wrapped at 90 columns.
      "  --merge X,Y/X,Y/...[:keep]   a Merge stroke through those image positions, absorbing\n"
      "                         enclosed segments unless :keep; repeatable\n",
      // A synopsis past column 56 and no help: the start value three blanks after it.
      "  --method threshold|label|watershed|binarize|edgedif|group   (threshold)\n",
      // Several options on one line that reaches column 56: their help on the next.
      "  --rotate DEGREES  --crop X,Y,W,H  --warp X,Y,K  --unwarp X,Y,K\n"
      "                         transforms, in the order given, before segmenting\n",
      // A forced break, and a synopsis one short of the help column.
      "                         as --method first segments with threshold to pick them\n"
      "  --add-group            the segments the --select options since the last --add-group\n",
      "  --write-image FILE.bmp the transformed image\n",
  };
  for (const char* line : lines) EXPECT_NE(usage.find(line), std::string::npos) << line << "\nin\n" << usage;
}

TEST(CliUsage, SegmentAloneAndAnUnknownOptionPrintTheUsage) {
  const CliRun alone = RunCli("segment");
  EXPECT_EQ(alone.Status, 1);
  EXPECT_EQ(alone.Err, SegmentUsage());
  const CliRun unknown = RunCli("segment image.bmp --colour 3");
  EXPECT_EQ(unknown.Status, 1);
  EXPECT_EQ(unknown.Err, "segment: unknown option --colour\n" + SegmentUsage());
}

}  // namespace
