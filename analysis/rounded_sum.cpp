#include "analysis/rounded_sum.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace {

std::int64_t Term(std::int64_t factor, int power, std::int64_t d) {
  std::int64_t t = factor;
  for (int k = 0; k < power; ++k) t *= d;
  return t;
}

double AddOneByOne(double sum, std::int64_t factor, int power, std::int64_t first, std::int64_t last) {
  for (std::int64_t d = first; d <= last; ++d) sum += double(Term(factor, power, d));
  return sum;
}

// The sum of i^power for i = 0 .. n (n >= 0; 0^0 counts 1).
std::int64_t PowerSumTo(std::int64_t n, int power) {
  const std::int64_t s1 = n * (n + 1) / 2;
  switch (power) {
    case 0: return n + 1;
    case 1: return s1;
    case 2: return n * (n + 1) * (2 * n + 1) / 6;
    default: return s1 * s1;
  }
}

// The sum of d^power for d = first .. last, on one side of 0.
std::int64_t PowerSum(std::int64_t first, std::int64_t last, int power) {
  if (first >= 0) return PowerSumTo(last, power) - (first > 0 ? PowerSumTo(first - 1, power) : 0);
  const std::int64_t mirrored = PowerSum(-last, -first, power);
  return power % 2 == 1 ? -mirrored : mirrored;
}

// The units of 2^shift that one term adds to a sum of m such units: to the nearest, a tie to
// the even sum, as a double's addition rounds inside a binade whose ulp is that unit.
std::int64_t RoundedUnits(std::int64_t term, int shift, std::int64_t m) {
  const std::int64_t unit = std::int64_t{1} << shift, whole = term >> shift;
  const std::int64_t twiceRest = (term - whole * unit) * 2;
  if (twiceRest != unit) return whole + (twiceRest > unit ? 1 : 0);
  return whole + ((m + whole) & 1);
}

// Steps d = first .. first + count - 1 from a sum of the given parity (in units): what the
// terms lose or gain to rounding (term - units * unit, summed), and the parity at the end.
// Only the parity of the sum decides a tie, so these depend on nothing else.
struct Walk {
  std::int64_t Rest = 0;
  std::int64_t Parity = 0;
};
Walk WalkTerms(std::int64_t factor, int power, int shift, std::int64_t first, std::int64_t count, std::int64_t parity) {
  Walk w{0, parity};
  for (std::int64_t d = first; d < first + count; ++d) {
    const std::int64_t t = Term(factor, power, d), units = RoundedUnits(t, shift, w.Parity);
    w.Rest += t - units * (std::int64_t{1} << shift);
    w.Parity = (w.Parity + units) & 1;
  }
  return w;
}

}  // namespace

double AddTermsInTurn(double sum, std::int64_t factor, int power, std::int64_t first, std::int64_t last) {
  assert(power >= 0 && power <= 3 && (last <= 0 || first >= 0));
  if (first > last) return sum;
  const std::int64_t total = factor * PowerSum(first, last, power);
  constexpr double ExactLimit = 0x1p53;
  // Every integer up to 2^53 is a double, and the partial sums lie between the first and
  // the last: where both are within it, no addition rounds.
  if (std::fabs(sum) <= ExactLimit) {
    const std::int64_t end = std::int64_t(sum) + total;
    if (std::llabs(end) <= std::int64_t{1} << 53) return double(end);
    return AddOneByOne(sum, factor, power, first, last);
  }
  int exponent = 0;
  std::frexp(sum, &exponent);
  const int shift = exponent - 53;  // the ulp of sum is 2^shift, at least 2
  if (shift > 40) return AddOneByOne(sum, factor, power, first, last);
  const std::int64_t unit = std::int64_t{1} << shift, start = std::int64_t(std::ldexp(sum, -shift));
  // A term's rounding depends on it modulo twice the unit, which repeats every 2 * unit
  // steps of d, and on the sum's parity: each period of steps takes the sum from one parity
  // to the next the same way, so two periods walked stand for all of them.
  const std::int64_t period = 2 * unit, count = last - first + 1, periods = count / period;
  std::int64_t rest = 0, parity = start & 1, d = first;
  if (periods > 2) {
    const Walk one = WalkTerms(factor, power, shift, first, period, parity);
    const Walk two = WalkTerms(factor, power, shift, first + period, period, one.Parity);
    if (one.Parity == parity) {
      rest = periods * one.Rest;  // every period starts and ends at this parity
    } else if (two.Parity == one.Parity) {
      rest = one.Rest + (periods - 1) * two.Rest, parity = one.Parity;
    } else {
      rest = (periods + 1) / 2 * one.Rest + periods / 2 * two.Rest, parity = periods % 2 == 0 ? parity : one.Parity;
    }
    d = first + periods * period;
  }
  rest += WalkTerms(factor, power, shift, d, last + 1 - d, parity).Rest;
  const std::int64_t end = start + (total - rest) / unit;
  // One binade throughout: the terms have one sign, so the partial sums lie between the
  // start and the end; a margin of one unit above the binade's floor keeps each exact sum
  // before rounding inside it too.
  const std::int64_t floor = (std::int64_t{1} << 52) + 1, ceiling = std::int64_t{1} << 53;
  if (std::llabs(start) < floor || std::llabs(end) < floor || std::llabs(end) >= ceiling || (end < 0) != (start < 0))
    return AddOneByOne(sum, factor, power, first, last);
  return std::ldexp(double(end), shift);
}
