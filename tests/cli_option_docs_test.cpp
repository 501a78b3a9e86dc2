// The usage text and the man page of tilvax-cli segment list every option of the table with
// every word of its vocabularies; the usage is laid out in the columns people read it in, and
// the man page is made from a page that names each option once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "tests/test_support.h"
#include "tools/cli/man_page.h"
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
  std::set<std::string> names;
  for (const SegmentOptionRule& rule : SegmentOptionRules()) {
    SCOPED_TRACE(rule.Name);
    EXPECT_TRUE(names.insert(rule.Name).second) << "named twice in the table";
    EXPECT_TRUE(rule.Name.starts_with("--") && rule.Parse);
    EXPECT_EQ(rule.Meaning.empty(), rule.Value.empty()) << "a value needs the words its errors name it by";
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
      "  --estimate-horizon X,Y print \"horizon X Y K\" for the segment under that pixel\n",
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

// The built man page as a reader sees it: plain text, lines long enough that no option's tag
// breaks and no word is hyphenated.
std::string RenderedManPage() {
  const std::string out = TempPath("tilvax-cli.1.txt");
  const std::string command = std::string("'") + TILVAX_GROFF + "' -man -Tascii -P-cbou -rLL=200n -rHY=0 '" +
                              TILVAX_MAN_PAGE + "' >'" + out + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(out);
  std::string text = ReadWholeFile(out);
  std::remove(out.c_str());
  return text;
}

TEST(CliManPage, TagsEveryOptionWithTheUsagesSynopsisAndNamesEveryWord) {
  const std::string page = RenderedManPage();
  std::vector<SegmentOptionRule> rules = SegmentOptionRules();
  rules.insert(rules.end(), BatchOptionRules().begin(), BatchOptionRules().end());
  for (const SegmentOptionRule& rule : rules) {
    SCOPED_TRACE(rule.Name);
    // A tag line is indented by seven blanks and names one option or several, ", " between them.
    bool tagged = false;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line) && !tagged;) {
      if (!line.starts_with("       --")) continue;
      std::string_view tag = std::string_view(line).substr(7);
      for (std::size_t comma = tag.find(", --");; comma = tag.find(", --")) {
        tagged = tagged || tag.substr(0, comma) == Synopsis(rule);
        if (comma == std::string_view::npos) break;
        tag.remove_prefix(comma + 2);
      }
    }
    EXPECT_TRUE(tagged) << page;
  }
  for (const WordList& list : SegmentWordLists())
    for (const std::string_view word : list.Words) EXPECT_TRUE(HasWord(page, std::string(word))) << list.Name << ": " << word;
  // What the old page had left out.
  for (const char* text : {"--report FILE", "--shown LIST|all", "--colour-group X,Y", "--add-group", "--save-groups FILE",
                           "--load-groups FILE", "--select-group G", "--rotate DEGREES", "--crop X,Y,W,H",
                           "--write-image FILE.bmp|.png|.tif|.jpg", "--estimate-horizon X,Y", "--unit-length S", "--calibrated"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
  EXPECT_NE(page.find("Tilvax " TILVAX_VERSION), std::string::npos);
  // The page names batch's @LIST files, so the marks are looked for in the page's source: a
  // literal at sign is written \(at there.
  EXPECT_EQ(ReadWholeFile(TILVAX_MAN_PAGE).find('@'), std::string::npos) << "a mark was left in the page";
  EXPECT_NE(page.find("@LIST"), std::string::npos);
}

TEST(CliManPage, TagsSetNamesBoldPlaceholdersItalicAndTheSyntaxRoman) {
  EXPECT_EQ(RoffSynopsis("--calibrated", ""), "\\fB\\-\\-calibrated");
  EXPECT_EQ(RoffSynopsis("--render", "FILE.bmp"), "\\fB\\-\\-render\\fR \\fIFILE\\fB.bmp");
  EXPECT_EQ(RoffSynopsis("--select", "NAME:over|under[:VALUE]"),
            "\\fB\\-\\-select\\fR \\fINAME\\fB:over\\fR|\\fBunder\\fR[\\fB:\\fIVALUE\\fR]");
  EXPECT_EQ(RoffSynopsis("--merge", "X,Y/...[:keep]"),
            "\\fB\\-\\-merge\\fR \\fIX\\fB,\\fIY\\fB/\\fR...[\\fB:keep\\fR]");
}

TEST(CliManPage, APageMustTagEachOptionOnceAndUseOnlyMarksItKnows) {
  std::string everyOption = "@option";
  for (const auto* table : {&SegmentOptionRules(), &BatchOptionRules()})
    for (const SegmentOptionRule& rule : *table) everyOption += " " + rule.Name;
  everyOption += "@\n";
  const ManPage whole = ExpandManPage(".TH X 1 \"Tilvax @TILVAX_VERSION@\"\n" + everyOption + "NAME is @words sides@.\n", "9.9");
  EXPECT_TRUE(whole.Problems.empty()) << whole.Problems.front();
  EXPECT_TRUE(whole.Text.starts_with(".TH X 1 \"Tilvax 9.9\"\n.TP\n\\fB\\-\\-method\\fR \\fBthreshold\\fR|")) << whole.Text;
  EXPECT_TRUE(whole.Text.ends_with("\\fR\nNAME is over or under.\n")) << whole.Text;

  const struct {
    std::string Page;
    std::string Problem;
  } faults[] = {
      {everyOption + "@option --method@\n", "line 2: --method already tags line 1"},
      {everyOption + "@option --colour@\n", "line 2: no option --colour"},
      {everyOption + "see @words shades@\n", "line 2: no vocabulary shades"},
      {everyOption + "mail me@example\n", "line 2: an @ without its closing @"},
      {everyOption + "@NAME@\n", "line 2: unknown mark @NAME@"},
      {"@option --method@\n", "--then is in no @option line"},
  };
  for (const auto& f : faults) {
    const ManPage page = ExpandManPage(f.Page, "9.9");
    EXPECT_NE(std::find(page.Problems.begin(), page.Problems.end(), f.Problem), page.Problems.end())
        << f.Problem << "\nfrom\n" << f.Page;
  }
}

}  // namespace
