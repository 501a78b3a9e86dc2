// The run code of label maps: round trips, the raw form for values without runs, the
// comparison without decoding, damaged codes refused, and the same code and answers from
// bands on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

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

// The code written value by value, as the layout above describes it: the encoder, which
// compares several values at once, must write exactly these bytes.
std::vector<std::uint8_t> PlainCode(const std::vector<std::uint32_t>& values) {
  const auto put = [](std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (; v >= 0x80; v >>= 7) out.push_back(std::uint8_t(v | 0x80));
    out.push_back(std::uint8_t(v));
  };
  std::vector<std::uint8_t> runs{0};
  put(runs, values.size());
  const std::size_t header = runs.size();
  std::int64_t previous = 0;
  for (std::size_t at = 0; at < values.size();) {
    std::size_t end = at + 1;
    while (end < values.size() && values[end] == values[at]) ++end;
    const std::int64_t d = std::int64_t(values[at]) - previous;
    put(runs, d < 0 ? (std::uint64_t(-(d + 1)) << 1) | 1 : std::uint64_t(d) << 1);
    put(runs, end - at - 1);
    previous = values[at];
    at = end;
  }
  if (runs.size() <= header + 4 * values.size()) return runs;
  std::vector<std::uint8_t> raw(runs.begin(), runs.begin() + std::ptrdiff_t(header));
  raw[0] = 1;
  for (const std::uint32_t v : values)
    for (int k = 0; k < 4; ++k) raw.push_back(std::uint8_t(v >> (8 * k)));
  return raw;
}

// Runs of random lengths up to maxRun of values drawn from `labels` distinct ones (spread
// over `spread`, so that deltas take one to five bytes).
std::vector<std::uint32_t> RandomRuns(std::size_t count, std::uint32_t maxRun, std::uint32_t labels,
                                      std::uint32_t spread, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> values;
  while (values.size() < count) {
    const std::uint32_t value = std::uint32_t(random() % labels) * spread;
    values.insert(values.end(), std::min<std::size_t>(1 + random() % maxRun, count - values.size()), value);
  }
  return values;
}

TEST(RunLength, TheCodeIsTheOneWrittenValueByValue) {
  const struct {
    const char* Name;
    std::vector<std::uint32_t> Values;
  } cases[] = {
      {"single values far apart (noise: raw)", RandomRuns(4000, 1, 1u << 20, 4000, 1)},
      {"runs of 1 to 3", RandomRuns(4000, 3, 1u << 20, 1, 11)},
      {"runs of 1 to 9", RandomRuns(997, 9, 50, 1, 2)},
      {"runs of 1 to 40, a few labels", RandomRuns(5003, 40, 4, 1, 3)},
      {"runs of up to 700, large labels", RandomRuns(20011, 700, 1000, 4000000, 4)},
      {"one run of 70000", Repeated(UINT32_MAX, 70000)},
      {"three values", {9, 9, 0}},
      {"all distinct but one run of 5", {1, 2, 3, 4, 4, 4, 4, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> code = EncodeRuns(c.Values);
    EXPECT_EQ(code, PlainCode(c.Values));
    EXPECT_TRUE(RunsEqual(code, c.Values));
    EXPECT_EQ(DecodeRuns(code, c.Values.size()), c.Values);
  }
}

// Every position of a long run, checked four and eight values at a time, and the few left.
TEST(RunLength, EqualityNoticesAChangeAnywhereInALongRun) {
  for (const std::size_t length : {1u, 4u, 7u, 8u, 9u, 31u, 37u}) {
    std::vector<std::uint32_t> labels = {5};
    labels.insert(labels.end(), length, 2);
    labels.push_back(3);
    const std::vector<std::uint8_t> code = EncodeRuns(labels);
    ASSERT_EQ(code.front(), 0) << "the runs form";
    for (std::size_t at = 1; at <= length; ++at) {
      std::vector<std::uint32_t> changed = labels;
      changed[at] = 7;
      EXPECT_FALSE(RunsEqual(code, changed)) << "run of " << length << ", value " << at;
    }
  }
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

// Maps of four bands and a little more, so that 2, 3 and 4 threads cut them at different
// seams; the code and every answer must be those of one thread.
constexpr std::size_t BandedCount = 4 * MinValuesPerRunBand + 13;
constexpr int ThreadCounts[] = {1, 2, 3, 4};

// Where 2, 3 and 4 threads start a band in n values.
std::vector<std::size_t> Seams(std::size_t n) {
  std::vector<std::size_t> seams;
  for (std::size_t bands = 2; bands <= 4; ++bands)
    for (std::size_t b = 1; b < bands; ++b) seams.push_back(n * b / bands);
  return seams;
}

// Values numbered by how many of `boundaries` lie at or before each index: every boundary
// starts a run.
std::vector<std::uint32_t> RunsStartingAt(std::size_t n, const std::vector<std::size_t>& boundaries) {
  std::vector<std::uint32_t> values(n, 0);
  for (const std::size_t at : boundaries)
    for (std::size_t k = at; k < n; ++k) ++values[k];
  return values;
}

std::vector<std::size_t> AroundSeams(std::size_t n) {
  std::vector<std::size_t> around;
  for (const std::size_t seam : Seams(n)) around.insert(around.end(), {seam - 1, seam + 1});
  return around;
}

struct BandedCase {
  const char* Name;
  std::vector<std::uint32_t> Values;
  bool Raw = false;  // the raw form is the shorter
  // Where the bands' seams fall on runs in a way of their own; the others choose the form.
  bool SeamsMatter = true;
};

std::vector<BandedCase> BandedCases() {
  const std::size_t n = BandedCount, half = MinValuesPerRunBand / 2;
  std::vector<std::uint32_t> noiseBut = RandomRuns(n, 1, 1u << 20, 4000, 7);
  std::fill(noiseBut.end() - std::ptrdiff_t(n / 4), noiseBut.end(), 5u);
  std::vector<std::uint32_t> noiseFirst = RandomRuns(n, 1, 1u << 20, 4000, 8);
  std::fill(noiseFirst.begin() + std::ptrdiff_t(n / 4), noiseFirst.end(), 5u);
  std::vector<std::uint32_t> byOne(n);
  for (std::size_t k = 0; k < n; ++k) byOne[k] = std::uint32_t(k % 3);
  return {
      {"runs of up to 700, crossing the seams", RandomRuns(n, 700, 1000, 1, 5)},
      {"one value throughout", Repeated(9, n)},
      {"runs starting on every seam", RunsStartingAt(n, Seams(n))},
      {"runs of two across every seam", RunsStartingAt(n, AroundSeams(n))},
      {"a run over two whole bands", RunsStartingAt(n, {half, n - half})},
      {"runs of one, neighbours close", byOne, false, false},
      {"noise", RandomRuns(n, 1, 1u << 20, 4000, 6), true},
      {"noise but the last quarter", noiseBut, true, false},
      {"noise in the first quarter only", noiseFirst, false, false},
      {"fewer values than two bands", RandomRuns(2 * MinValuesPerRunBand - 1, 40, 4, 1, 9)},
      {"empty", {}},
  };
}

TEST(RunLengthBands, EveryThreadCountWritesTheCodeWrittenValueByValue) {
  for (const BandedCase& c : BandedCases()) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> plain = PlainCode(c.Values);
    EXPECT_EQ(plain.front(), c.Raw ? 1 : 0) << "the form the case is meant to have";
    for (const int threads : ThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const std::vector<std::uint8_t> code = EncodeRuns(c.Values, threads);
      EXPECT_EQ(code, plain);
      EXPECT_TRUE(RunsEqual(code, c.Values, threads));
    }
    EXPECT_EQ(DecodeRuns(plain, c.Values.size()), c.Values);
  }
}

// A value changed in the first band, the last, and on either side of every seam; a value
// more or less; a code cut short or with a byte more.
TEST(RunLengthBands, EveryThreadCountNoticesWhatDiffers) {
  for (BandedCase& c : BandedCases()) {
    if (c.Values.empty() || !c.SeamsMatter) continue;
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> code = PlainCode(c.Values);
    std::vector<std::size_t> changes = {0, c.Values.size() / 8, c.Values.size() - 1};
    for (const std::size_t seam : Seams(c.Values.size())) changes.insert(changes.end(), {seam - 1, seam});
    std::vector<std::uint8_t> cut(code.begin(), code.end() - 1), longer = code;
    longer.push_back(0);
    std::vector<std::uint32_t> more = c.Values;
    more.push_back(more.back());
    const std::span<const std::uint32_t> fewer(c.Values.data(), c.Values.size() - 1);
    for (const int threads : ThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      for (const std::size_t at : changes) {
        c.Values[at] ^= 1;
        EXPECT_FALSE(RunsEqual(code, c.Values, threads)) << "value " << at;
        c.Values[at] ^= 1;
      }
      EXPECT_FALSE(RunsEqual(code, more, threads)) << "a value more";
      EXPECT_FALSE(RunsEqual(code, fewer, threads)) << "a value less";
      EXPECT_FALSE(RunsEqual(PlainCode({}), c.Values, threads)) << "the code of no values";
      EXPECT_FALSE(RunsEqual(cut, c.Values, threads)) << "the code cut short";
      EXPECT_FALSE(RunsEqual(longer, c.Values, threads)) << "a byte after the code";
      EXPECT_TRUE(RunsEqual(code, c.Values, threads)) << "the values put back";
    }
  }
}
