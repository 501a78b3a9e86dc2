// The row bands cover every row once, whoever calls and however busy the pool is.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "base/row_bands.h"

namespace {

// Each row's visits, counted across every band of one call.
std::vector<int> VisitsOf(std::uint32_t rows, int threads, std::uint32_t minRows) {
  std::vector<std::atomic<int>> visits(rows);
  ForEachRowBand(rows, threads, minRows, [&](std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t y = begin; y < end; ++y) ++visits[y];
  });
  std::vector<int> counts;
  for (const std::atomic<int>& v : visits) counts.push_back(v.load());
  return counts;
}

TEST(RowBands, EveryRowIsVisitedOnceForEveryThreadCount) {
  struct Case {
    std::uint32_t Rows;
    int Threads;
    std::uint32_t MinRows;
  };
  for (const Case c : {Case{1, 4, 64}, Case{63, 4, 64}, Case{129, 2, 64}, Case{1000, 4, 64}, Case{1001, 3, 1},
                       Case{7, 4, 1}, Case{500, 0, 64}}) {
    EXPECT_EQ(VisitsOf(c.Rows, c.Threads, c.MinRows), std::vector<int>(c.Rows, 1))
        << c.Rows << " rows, " << c.Threads << " threads";
  }
}

TEST(RowBands, CallsFromBandsAndFromOtherThreadsRunTheirOwnBands) {
  // A band that splits again finds the pool busy and must still run its inner bands.
  std::atomic<int> inner{0};
  ForEachRowBand(400, 4, 1, [&](std::uint32_t, std::uint32_t) {
    ForEachRowBand(40, 4, 1, [&](std::uint32_t begin, std::uint32_t end) { inner += int(end - begin); });
  });
  EXPECT_EQ(inner.load(), 4 * 40);
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        if (VisitsOf(300, 4, 16) != std::vector<int>(300, 1)) ++wrong;
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

namespace {

struct FailingBands {
  std::uint32_t Failing;
  std::vector<std::atomic<int>> Done = std::vector<std::atomic<int>>(4);
};

// A band that runs out of memory on a helper thread ends the call with that failure on the
// calling thread, as the same band would run alone, once every other band has finished; the
// pool serves the next call as before.
TEST(RowBands, AFailureInAnyBandReachesTheCallerAfterTheOtherBands) {
  for (const std::uint32_t failing : {0u, 1u, 3u}) {
    FailingBands bands{failing};
    const auto band = [](void* context, std::uint32_t b) {
      auto& c = *static_cast<FailingBands*>(context);
      if (b == c.Failing) throw std::bad_alloc();
      ++c.Done[b];
    };
    EXPECT_THROW(RunBandsInPool(4, band, &bands), std::bad_alloc) << "band " << failing;
    for (std::uint32_t b = 0; b < 4; ++b) {
      if (b == failing) continue;
      EXPECT_EQ(bands.Done[b].load(), 1) << "band " << b << " with band " << failing << " failing";
    }
  }
  EXPECT_EQ(VisitsOf(1000, 4, 64), std::vector<int>(1000, 1));
}

}  // namespace
