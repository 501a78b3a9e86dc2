// The run code of label maps: round trips, the raw form for values without runs, the
// comparison without decoding, and damaged codes refused.
#include <gtest/gtest.h>

#include "base/run_length.h"

namespace {

struct RunCase {
  const char* Name;
  std::vector<std::uint32_t> Values;
  std::size_t Size;  // the code's length, worked out by hand
};

std::vector<std::uint32_t> Repeated(std::uint32_t value, std::size_t count) { return std::vector<std::uint32_t>(count, value); }

// Sizes: mode byte + count varint, then per run the zigzag delta and (length - 1) as varints.
const RunCase RunCases[] = {
    {"empty", {}, 2},
    {"one value", {7}, 2 + 2},                            // delta 14, length 0
    {"one long run", Repeated(3, 1000), 3 + 1 + 2},       // count 1000 takes 2 bytes, so does 999
    {"two runs going down", {5, 5, 5, 2, 2}, 2 + 2 + 2},  // deltas +5 (10) and -3 (5)
    {"a large label", {300000, 300000}, 2 + 3 + 1},       // zigzag 600000 takes 3 bytes
    {"rising by one", {1, 2, 3, 4, 5, 6, 7, 8}, 2 + 8 * 2},  // every delta +1 (2), every length 0
};

TEST(RunLength, RoundTripsAndHasTheSizeWorkedOutByHand) {
  for (const RunCase& c : RunCases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> code = EncodeRuns(c.Values);
    EXPECT_EQ(code.size(), c.Size);
    const auto back = DecodeRuns(code, c.Values.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.Values);
    EXPECT_TRUE(RunsEqual(code, c.Values));
  }
}

TEST(RunLength, ValuesWithoutRunsAreWrittenRawAndNoLongerThanFourBytesEach) {
  // Alternating far-apart values: each run would cost a 3-byte delta and a length byte.
  std::vector<std::uint32_t> noise;
  for (std::uint32_t k = 0; k < 500; ++k) noise.push_back(k % 2 ? 4000000u + k : k);
  const std::vector<std::uint8_t> code = EncodeRuns(noise);
  EXPECT_EQ(code.front(), 1) << "the raw form";
  EXPECT_EQ(code.size(), 1 + 2 + 4 * noise.size());
  EXPECT_EQ(DecodeRuns(code, noise.size()), noise);
  EXPECT_TRUE(RunsEqual(code, noise));
}

TEST(RunLength, EqualityNoticesOneValueOrOneLengthThatDiffers) {
  const std::vector<std::uint32_t> labels = {0, 0, 0, 1, 1, 2, 2, 2, 2, 0};
  const std::vector<std::uint8_t> code = EncodeRuns(labels);
  for (std::size_t at = 0; at < labels.size(); ++at) {
    std::vector<std::uint32_t> changed = labels;
    changed[at] += 1;
    EXPECT_FALSE(RunsEqual(code, changed)) << "value " << at;
  }
  std::vector<std::uint32_t> longer = labels;
  longer.push_back(0);
  EXPECT_FALSE(RunsEqual(code, longer));
  EXPECT_FALSE(RunsEqual(code, std::vector<std::uint32_t>(labels.begin(), labels.end() - 1)));
  EXPECT_FALSE(DecodeRuns(code, labels.size() + 1).has_value()) << "another count than asked";
}

TEST(RunLength, DamagedCodesAreRefused) {
  const std::vector<std::uint32_t> labels = {4, 4, 4, 9, 9, 1};
  const std::vector<std::uint8_t> code = EncodeRuns(labels);
  for (std::size_t cut = 0; cut < code.size(); ++cut) {
    const std::vector<std::uint8_t> shorter(code.begin(), code.begin() + std::ptrdiff_t(cut));
    EXPECT_FALSE(DecodeRuns(shorter, labels.size()).has_value()) << "cut to " << cut;
    EXPECT_FALSE(RunsEqual(shorter, labels)) << "cut to " << cut;
  }
  std::vector<std::uint8_t> trailing = code;
  trailing.push_back(0);
  EXPECT_FALSE(DecodeRuns(trailing, labels.size()).has_value()) << "bytes after the last run";
  std::vector<std::uint8_t> unknown = code;
  unknown[0] = 7;
  EXPECT_FALSE(DecodeRuns(unknown, labels.size()).has_value()) << "an unknown mode";
  // A run longer than the count says: the last length byte raised.
  std::vector<std::uint8_t> overlong = code;
  overlong.back() = 5;
  EXPECT_FALSE(DecodeRuns(overlong, labels.size()).has_value());
}

}  // namespace
