// The list splitter, the number reader and the word lists every tilvax-cli option reads through.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/option_text.h"
#include "tools/cli/vocabulary.h"

namespace {

// Checks the parsing of option values through tables of texts and expected results. SplitList cuts
// a text into parts, ReadNumber turns a text into a number of the type of its limits, and a
// Vocabulary maps fixed words to values. ReadNumber accepts the whole text or nothing: malformed
// text and values outside the inclusive limits both give an empty optional.
TEST(CliOptionText, SplitListKeepsEveryPartEmptyOnesToo) {
  const struct {
    const char* Text;
    std::vector<std::string_view> Parts;
  } cases[] = {
      {"", {""}}, {"7", {"7"}}, {"1,2", {"1", "2"}}, {"1,,2", {"1", "", "2"}}, {"1,", {"1", ""}}, {",", {"", ""}},
  };
  // There is one part more than there are separators: "1,,2" has two commas and three parts, and
  // an empty text still has one empty part.
  for (const auto& c : cases) EXPECT_EQ(SplitList(c.Text, ','), c.Parts) << '"' << c.Text << '"';
}

// The forms strtod took: white space first, a sign, ".3", "3e-1", hexadecimal after 0x.
TEST(CliOptionText, RealNumbersInTheFormsOfTheCLibrary) {
  // An empty Value means refused. White space may lead but not trail, and a comma is no decimal
  // point. 0x1p-2 is 1 * 2^-2 = 0.25, and 0X.8 is 8/16 = 0.5. Underflow is accepted as zero, while
  // overflow is refused.
  const struct {
    const char* Text;
    std::optional<float> Value;
  } cases[] = {
      {"0.3", 0.3f},      {" \t0.3", 0.3f},   {"+0.3", 0.3f},    {".3", 0.3f},        {"3e-1", 0.3f},
      {"1", 1.0f},        {"0x1p-2", 0.25f},  {"0X.8", 0.5f},    {"0", 0.0f},
      // Too small for a float, or even for a double: the nearest float.
      {"1e-50", 0.0f},    {"1e-400", 0.0f},
      {"1.5", {}},        {"-0.1", {}},       {"1e400", {}},     {"inf", {}},         {"nan", {}},
      {"", {}},           {" ", {}},          {"0.3 ", {}},      {"0.3e", {}},        {"+-0.3", {}},
      {"--0.3", {}},      {"0x", {}},         {"0x-1p-2", {}},   {"half", {}},        {"0,5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.Text, 0.0f, 1.0f), c.Value) << '"' << c.Text << '"';
  // -1e-400 is -0, inside [0, 1] as strtod's -0 was.
  const std::optional<float> negativeZero = ReadNumber("-1e-400", 0.0f, 1.0f);
  // Reading an empty optional in the next line would be undefined, so the test stops here if the
  // text was refused.
  ASSERT_TRUE(negativeZero);
  // -0 == 0 holds, so only signbit can tell that the sign was kept.
  EXPECT_TRUE(*negativeZero == 0 && std::signbit(*negativeZero));
  // The limits are compared in double: 1e30f is 1.0000000150474662e30.
  EXPECT_TRUE(ReadNumber("1.00000001e30", -1e30f, 1e30f));
  // 1.0000001 lies above the limit's 1.000000015, whereas 1.00000001 lies below it.
  EXPECT_FALSE(ReadNumber("1.0000001e30", -1e30f, 1e30f));
  EXPECT_EQ(ReadNumber("-1e-310", -1.0, 1.0), -1e-310) << "a subnormal double";
  // The lower limit is -max() because min() of a floating type is its smallest positive normal
  // value.
  EXPECT_EQ(ReadNumber("-2.5", -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()), -2.5);
}

TEST(CliOptionText, WholeNumbersAreDigitsWithASignWhereNegativeOnesAreAllowed) {
  // The unsigned reader refuses any minus sign, even in "-0", whose value would fit. Exponents,
  // decimal points and hexadecimal are refused for both types, although the real reader takes
  // them.
  const struct {
    const char* Text;
    std::optional<int> Signed;         // from -1000 to 1000
    std::optional<unsigned> Unsigned;  // from 0 to 255
  } cases[] = {
      {"12", 12, 12u},     {" +12", 12, 12u},   {"0", 0, 0u},      {"255", 255, 255u},  {"-12", -12, {}},
      {"-0", 0, {}},       {"256", 256, {}},    {"1001", {}, {}},  {"-1001", {}, {}},   {"1e2", {}, {}},
      {"3.0", {}, {}},     {"0x3", {}, {}},     {"--3", {}, {}},   {"+-3", {}, {}},     {"-+3", {}, {}},
      {"", {}, {}},        {"+", {}, {}},       {"3 ", {}, {}},    {"99999999999999999999", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadNumber(c.Text, -1000, 1000), c.Signed) << '"' << c.Text << '"';
    EXPECT_EQ(ReadNumber(c.Text, 0u, 255u), c.Unsigned) << '"' << c.Text << '"';
  }
  EXPECT_EQ(ReadNumber("4294967295", 0u, std::numeric_limits<unsigned>::max()), 4294967295u);
  // One past the largest 32-bit value must be refused, not wrapped to 0.
  EXPECT_FALSE(ReadNumber("4294967296", 0u, std::numeric_limits<unsigned>::max()));
  // The lowest 64-bit value has a magnitude one larger than the highest, so its digits cannot be
  // read as a positive number and then negated.
  EXPECT_EQ(ReadNumber("-9223372036854775808", std::numeric_limits<std::int64_t>::min(), std::int64_t(0)),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(ReadNumber("9223372036854775808", std::int64_t(0), std::numeric_limits<std::int64_t>::max()));
}

TEST(CliOptionText, AVocabularyFindsItsWordsAndNamesThemForASynopsisAndASentence) {
  // One, two and three words cover each way of joining: a word alone, "or" between two, and commas
  // before the final "or".
  const Vocabulary<int> one{"one", {{"only", 7}}}, two{"two", {{"on", 1}, {"off", 0}}},
      three{"three", {{"rgb", 0}, {"gray", 1}, {"huesat", 2}}};
  EXPECT_EQ(three.Find("gray"), 1);
  EXPECT_EQ(three.Find("grey"), std::nullopt);
  // The joined form shown in a synopsis is not itself a word; Find matches single whole words.
  EXPECT_EQ(three.Find("rgb|gray"), std::nullopt);
  EXPECT_EQ(Alternatives(one), "only");
  EXPECT_EQ(Choices(one), "only");
  EXPECT_EQ(Alternatives(two), "on|off");
  EXPECT_EQ(Choices(two), "on or off");
  EXPECT_EQ(Alternatives(three), "rgb|gray|huesat");
  EXPECT_EQ(Choices(three), "rgb, gray or huesat");
}

}  // namespace
