// A double sum of integer terms found without adding them one at a time must be the very
// double the plain additions give: ties to even, binade edges, both signs, every power.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "analysis/rounded_sum.h"

namespace {

double PlainSum(double sum, std::int64_t factor, int power, std::int64_t first, std::int64_t last) {
  for (std::int64_t d = first; d <= last; ++d) sum += double(factor) * std::pow(double(d), power);
  return sum;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RoundedSum, EqualsAddingTheTermsOneByOne) {
  const double big = 0x1p53, top = 0x1p62;
  const struct {
    double Sum;
    std::int64_t Factor;
    int Power;
    std::int64_t First, Last;
  } cases[] = {
      {0, 7, 2, 0, 1000},                     // exact all the way
      {big - 4000, 1, 3, 0, 30},              // passes 2^53 on the way
      {big + 2, 1, 0, 0, 5000},               // odd terms on a 2-ulp grid: every one a tie
      {big + 2, 3, 0, 0, 5000},               // ties that alternate the parity
      {big + 4, 5, 1, 0, 3000},               // ties at every other step
      {-(big + 2), -1, 0, 0, 5000},           // a negative sum moving away from 0
      {-(big * 1.5), 9, 2, -2000, 0},         // a negative sum moving toward 0
      {big * 1.999999, 1000001, 0, 0, 20000}, // crosses into the next binade
      {big * 2 + 8, -1000001, 0, 0, 20000},   // falls back into the binade below
      {top + 4096, -123457, 1, -30000, -1},   // a wide ulp, negative offsets, odd power
      {big * 3, 32767, 2, -32767, -30000},    // the largest offsets
      {big * 5, 0, 3, 0, 100},                // zero terms
      {big * 7, 11, 3, 5, 4},                 // no terms
  };
  for (const auto& c : cases) {
    const double plain = PlainSum(c.Sum, c.Factor, c.Power, c.First, c.Last);
    EXPECT_TRUE(SameBits(AddTermsInTurn(c.Sum, c.Factor, c.Power, c.First, c.Last), plain))
        << "sum " << c.Sum << " factor " << c.Factor << " power " << c.Power << " d " << c.First << ".." << c.Last
        << ": " << AddTermsInTurn(c.Sum, c.Factor, c.Power, c.First, c.Last) << " against " << plain;
  }
}

TEST(RoundedSum, EqualsAddingTheTermsOneByOneOnRandomStretches) {
  std::mt19937_64 random(53);
  const auto below = [&](std::int64_t n) { return std::int64_t(random() % std::uint64_t(n)); };
  for (int trial = 0; trial < 6000; ++trial) {
    const int power = int(below(4));
    // Offsets below 2^15 and terms below 2^46, as a segment's third moments have them.
    const std::int64_t reach = std::int64_t{1} << 15, length = below(3000);
    std::int64_t first = below(reach - length), last = first + length;
    if (below(2) == 1) first = -first, last = -last, std::swap(first, last);
    const std::int64_t largest = std::max(std::llabs(first), std::llabs(last)) + 1;
    std::int64_t factorLimit = std::int64_t{1} << 45;
    for (int k = 0; k < power; ++k) factorLimit /= largest;
    const std::int64_t factor = (below(2) == 1 ? -1 : 1) * below(std::max<std::int64_t>(1, factorLimit));
    // Sums from below 2^53 to far above, of both signs.
    const double sum = (below(2) == 1 ? -1.0 : 1.0) * std::ldexp(double(below(std::int64_t{1} << 52)) + 0x1p52, int(below(14)));
    const double plain = PlainSum(sum, factor, power, first, last);
    ASSERT_TRUE(SameBits(AddTermsInTurn(sum, factor, power, first, last), plain))
        << "sum " << sum << " factor " << factor << " power " << power << " d " << first << ".." << last;
  }
}

}  // namespace
