#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "segment/comb_sort.h"

namespace {

struct SortCase {
  const char* Name;
  std::vector<float> Values;
  std::vector<std::uint32_t> Order;
};

TEST(CombSortOrder, GivesTheOrderOfTheFixedPasses) {
  const float nan = std::nanf("");
  const std::vector<SortCase> cases = {
      {"empty", {}, {}},
      {"one value", {7}, {0}},
      // gap 2 swaps 3 and 2, gap 1 swaps 2 and 1
      {"three values", {3, 1, 2}, {1, 2, 0}},
      {"two equal values stay", {5, 5}, {0, 1}},
      {"equal values keep their order", {2, 2, 2, 2, 2, 2}, {0, 1, 2, 3, 4, 5}},
      // NaN compares false both ways, so it is never swapped; the rest sort around it.
      {"NaN stays in place", {nan, 3, 1, nan, 2}, {0, 2, 4, 3, 1}},
      // The passes stop after gap 1 even though the result is not yet ascending. Values in
      // sorted position after each pass (gaps 11, 9, 7, 5, 4, 3, 2, 1):
      //   01010001101110 (11, 9, 7 alike), 00010011001111 (5, 4), 00010001011111 (3),
      //   00000101011111 (2), 00000010111111 (1): one 1 is left before the last 0.
      {"stops after the pass of gap 1",
       {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0},
       {11, 6, 2, 5, 4, 9, 3, 13, 7, 1, 10, 0, 12, 8}},
  };
  for (const SortCase& c : cases) {
    EXPECT_EQ(CombSortOrder(c.Values.data(), static_cast<std::uint32_t>(c.Values.size())), c.Order) << c.Name;
  }
}

TEST(CombSortOrder, GapsShrinkByTheFactorOnePointTwo) {
  // trunc(g / 1.2); 6 and 60 divide exactly and must not drop to 4 and 49.
  std::vector<std::uint32_t> gaps;
  for (std::uint32_t g = CombGapAfter(100); g > 0; g = CombGapAfter(g)) gaps.push_back(g);
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{83, 69, 57, 47, 39, 32, 26, 21, 17, 14, 11, 9, 7, 5, 4, 3, 2, 1}));
  EXPECT_EQ(CombGapAfter(6), 5u);
  EXPECT_EQ(CombGapAfter(60), 50u);
  EXPECT_EQ(CombGapAfter(1), 0u);
}

// The passes exactly as defined, one pair at a time through the permutation: the oracle for
// the block-wise, vectorised passes of the real sort.
std::vector<std::uint32_t> PlainCombSortOrder(const std::vector<float>& v) {
  const auto n = static_cast<std::uint32_t>(v.size());
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
  for (std::uint32_t g0 = n;;) {
    const auto gap = static_cast<std::uint32_t>(g0 / 1.2);
    for (std::uint32_t i = 0; i + gap < n; ++i)
      if (v[order[i]] > v[order[i + gap]]) std::swap(order[i], order[i + gap]);
    if (gap <= 1) break;
    g0 = gap;
  }
  return order;
}

TEST(CombSortOrder, MatchesThePassesTakenOnePairAtATime) {
  std::mt19937 random(19);
  for (const std::uint32_t n : {2u, 5u, 17u, 100u, 1001u, 40000u}) {
    std::uniform_int_distribution<int> level(0, 9);  // many ties
    std::vector<float> values(n);
    for (float& v : values) v = level(random) == 0 ? std::nanf("") : float(level(random));
    EXPECT_EQ(CombSortOrder(values.data(), n), PlainCombSortOrder(values)) << "n = " << n;
  }
}

TEST(CombSortOrder, IsAPermutationAndNearlyAscendingOnRandomValues) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(0.0f, 1000.0f);
  std::vector<float> values(100000);
  for (float& v : values) v = uniform(random);
  const std::vector<std::uint32_t> order = CombSortOrder(values.data(), static_cast<std::uint32_t>(values.size()));
  ASSERT_EQ(order.size(), values.size());
  std::vector<std::uint32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (std::uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "not a permutation";
  std::size_t descents = 0;
  for (std::size_t i = 0; i + 1 < order.size(); ++i) descents += values[order[i]] > values[order[i + 1]];
  EXPECT_LT(descents, values.size() / 1000) << "the passes should leave very few pairs out of order";
}

}  // namespace
