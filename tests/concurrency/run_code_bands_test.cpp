// The label code written and compared in bands from two threads at once: one call has the
// band pool, the other runs its bands itself, and both give what one thread gives. Under
// ThreadSanitizer the bands' shared counters must report nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "base/run_length.h"

namespace {

// Runs of 1 to 300 values over four bands and a little more.
std::vector<std::uint32_t> SomeLabels(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> values;
  const std::size_t count = 4 * MinValuesPerRunBand + 5;
  while (values.size() < count) {
    const std::uint32_t value = std::uint32_t(random() % 5000);
    values.insert(values.end(), std::min<std::size_t>(1 + random() % 300, count - values.size()), value);
  }
  return values;
}

struct Outcome {
  std::vector<std::uint8_t> Code;
  bool Equal = false, Differs = true;
};

Outcome EncodeAndCompare(std::vector<std::uint32_t> values) {
  Outcome o;
  o.Code = EncodeRuns(values, 4);
  o.Equal = RunsEqual(o.Code, values, 4);
  values[values.size() / 2] ^= 1;
  o.Differs = !RunsEqual(o.Code, values, 4);
  return o;
}

TEST(RunCodeBands, TwoThreadsAtOnceEachGetWhatOneThreadGets) {
  const std::vector<std::uint32_t> first = SomeLabels(1), second = SomeLabels(2);
  Outcome a, b;
  for (int round = 0; round < 5; ++round) {
    std::thread other([&] { b = EncodeAndCompare(second); });
    a = EncodeAndCompare(first);
    other.join();
    EXPECT_EQ(a.Code, EncodeRuns(first));
    EXPECT_EQ(b.Code, EncodeRuns(second));
    EXPECT_TRUE(a.Equal && b.Equal);
    EXPECT_TRUE(a.Differs && b.Differs);
  }
}

}  // namespace
