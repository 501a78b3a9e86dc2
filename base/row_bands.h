// Row bands for the per-row passes that may run on several threads.
#pragma once

#include <algorithm>
#include <cstdint>

// Runs call(context, b) for b in [0, count): b = 0 on the calling thread, the others on a
// small pool of threads kept for the life of the program, since starting threads on every
// drag step costs more than the bands save. A call made while the pool is busy (from a band
// or from another thread) runs its bands one after another on its own thread instead, and so
// does every band whose thread the system would not start. A band that throws (memory running
// out) ends the call with that exception on the calling thread, once the other bands are done.
void RunBandsInPool(std::uint32_t count, void (*call)(void*, std::uint32_t), void* context);

// The fewest rows of `width` pixels worth a band of a per-pixel pass: a band of fewer pixels
// costs more in handing it over than it saves.
inline std::uint32_t MinBandRows(std::uint32_t width) {
  return std::max<std::uint32_t>(64, (std::uint32_t{1} << 18) / std::max<std::uint32_t>(1, width));
}

// The fewest segments worth a band of a per-segment pass: on noise some thousand segments'
// contours take a fraction of a millisecond, well above what handing a band over costs.
constexpr std::uint32_t MinSegmentsPerBand = 1024;

// How many bands ForEachRowBand makes of `rows`.
inline std::uint32_t RowBandCount(std::uint32_t rows, int threads, std::uint32_t minRows) {
  const std::uint32_t most = std::max<std::uint32_t>(1, rows / std::max<std::uint32_t>(1, minRows));
  return std::min<std::uint32_t>(std::uint32_t(std::max(threads, 1)), most);
}

// Where band i of `bands` bands of rows [0, rows) begins (band i ends where band i + 1 begins).
inline std::uint32_t RowBandEdge(std::uint32_t rows, std::uint32_t bands, std::uint32_t i) {
  return std::uint32_t(std::uint64_t{rows} * i / bands);
}

// Splits rows [0, rows) into `bands` contiguous bands (RowBandEdge) and runs fn(b, begin, end)
// on each, band 0 on the calling thread; for passes that keep something per band.
template <class Fn>
void ForEachNumberedRowBand(std::uint32_t rows, std::uint32_t bands, Fn&& fn) {
  if (bands <= 1) {
    fn(std::uint32_t{0}, std::uint32_t{0}, rows);
    return;
  }
  struct Context {
    Fn& Body;
    std::uint32_t Rows, Bands;
  } context{fn, rows, bands};
  RunBandsInPool(
      bands,
      [](void* opaque, std::uint32_t b) {
        const Context& c = *static_cast<const Context*>(opaque);
        c.Body(b, RowBandEdge(c.Rows, c.Bands, b), RowBandEdge(c.Rows, c.Bands, b + 1));
      },
      &context);
}

// Splits rows [0, rows) into at most `threads` contiguous bands of at least `minRows` rows
// and runs fn(begin, end) on each, the first band on the calling thread. The bands must
// write disjoint memory; then the result is the same for every thread count.
template <class Fn>
void ForEachRowBand(std::uint32_t rows, int threads, std::uint32_t minRows, Fn&& fn) {
  ForEachNumberedRowBand(rows, RowBandCount(rows, threads, minRows),
                         [&fn](std::uint32_t, std::uint32_t begin, std::uint32_t end) { fn(begin, end); });
}
