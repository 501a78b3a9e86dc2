// Row bands for the per-row passes that may run on several threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

// Splits rows [0, rows) into at most `threads` contiguous bands of at least `minRows` rows
// and runs fn(begin, end) on each, the first band on the calling thread. The bands must
// write disjoint memory; then the result is the same for every thread count.
template <class Fn>
void ForEachRowBand(std::uint32_t rows, int threads, std::uint32_t minRows, Fn&& fn) {
  const std::uint32_t most = std::max<std::uint32_t>(1, rows / std::max<std::uint32_t>(1, minRows));
  const std::uint32_t bands = std::min<std::uint32_t>(std::uint32_t(std::max(threads, 1)), most);
  if (bands <= 1) {
    fn(std::uint32_t{0}, rows);
    return;
  }
  const auto edge = [&](std::uint32_t b) { return std::uint32_t(std::uint64_t{rows} * b / bands); };
  std::vector<std::thread> workers;
  workers.reserve(bands - 1);
  for (std::uint32_t b = 1; b < bands; ++b) workers.emplace_back([&fn, begin = edge(b), end = edge(b + 1)] { fn(begin, end); });
  fn(std::uint32_t{0}, edge(1));
  for (std::thread& worker : workers) worker.join();
}
