#include "base/run_length.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "base/row_bands.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint8_t RunsMode = 0, RawMode = 1;

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  // Nearly every delta and length of a label map fits one byte.
  if (v < 0x80) {
    out.push_back(std::uint8_t(v));
    return;
  }
  while (v >= 0x80) {
    out.push_back(std::uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(std::uint8_t(v));
}

// Small differences of either sign become small numbers: 0, -1, 1, -2 ... -> 0, 1, 2, 3 ...
std::uint64_t Zigzag(std::int64_t d) { return d < 0 ? (std::uint64_t(-(d + 1)) << 1) | 1 : std::uint64_t(d) << 1; }
std::int64_t Unzigzag(std::uint64_t z) { return (z & 1) ? -std::int64_t(z >> 1) - 1 : std::int64_t(z >> 1); }

// The end of the run of values[at]: the first index after `at` that holds another value, or
// n. A photograph's label map has runs hundreds of values long, so four are compared at once.
std::size_t RunEnd(const std::uint32_t* values, std::size_t at, std::size_t n) {
  const std::uint32_t value = values[at];
  std::size_t end = at + 1;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi32(int(value));
  for (; end + 4 <= n; end += 4) {
    const __m128i found = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + end));
    const auto same = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(found, wanted))));
    if (same != 0xF) return end + unsigned(std::countr_one(same));
  }
#endif
  while (end < n && values[end] == value) ++end;
  return end;
}

// Whether values[0 .. n) all equal `value`.
bool AllEqual(const std::uint32_t* values, std::size_t n, std::uint32_t value) {
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi32(int(value));
  for (; k + 8 <= n; k += 8) {
    const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k)), wanted);
    const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k + 4)), wanted);
    if (_mm_movemask_epi8(_mm_and_si128(a, b)) != 0xFFFF) return false;
  }
#endif
  for (; k < n; ++k)
    if (values[k] != value) return false;
  return true;
}

// Reads a code front to back; every read checks the end, so a damaged code only fails.
struct CodeReader {
  std::span<const std::uint8_t> Code;
  std::size_t At = 0;

  std::optional<std::uint64_t> Varint() {
    // Deltas and lengths take one or two bytes, in no order a branch could learn: both are
    // read without branching on which.
    if (At + 2 <= Code.size()) {
      const std::uint32_t first = Code[At], second = Code[At + 1], more = first >> 7;
      if (!(more & (second >> 7))) {
        At += 1 + more;
        return (first & 0x7f) | ((second & 0x7f) << 7 & (0u - more));
      }
    }
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (At >= Code.size()) return std::nullopt;
      const std::uint8_t byte = Code[At++];
      v |= std::uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    return std::nullopt;
  }
};

// Calls run(value, length, codeAfter) for every run of the code, in order, codeAfter being
// where the next run begins in the code; false when the code is damaged or `run` asks to stop
// (returns false).
template <typename Run>
bool ForEachRun(std::span<const std::uint8_t> code, std::uint64_t& count, Run run) {
  CodeReader in{code};
  if (code.empty()) return false;
  const std::uint8_t mode = code[in.At++];
  const auto total = in.Varint();
  if (!total) return false;
  count = *total;
  if (mode == RawMode) {
    if (code.size() - in.At != 4 * count) return false;
    for (std::uint64_t k = 0; k < count; ++k, in.At += 4) {
      const std::uint32_t v = std::uint32_t(code[in.At]) | std::uint32_t(code[in.At + 1]) << 8 |
                              std::uint32_t(code[in.At + 2]) << 16 | std::uint32_t(code[in.At + 3]) << 24;
      if (!run(v, 1, in.At + 4)) return false;
    }
    return true;
  }
  if (mode != RunsMode) return false;
  std::int64_t value = 0;
  std::uint64_t seen = 0;
  while (seen < count) {
    const auto delta = in.Varint();
    const auto extra = in.Varint();
    if (!delta || !extra || *extra >= count - seen) return false;
    value += Unzigzag(*delta);
    if (value < 0 || value > std::int64_t(UINT32_MAX)) return false;
    if (!run(std::uint32_t(value), *extra + 1, in.At)) return false;
    seen += *extra + 1;
  }
  return in.At == code.size();
}

bool RunsEqualInOrder(std::span<const std::uint8_t> code, std::span<const std::uint32_t> values) {
  std::size_t at = 0;
  std::uint64_t count = 0;
  const bool whole = ForEachRun(code, count, [&](std::uint32_t v, std::uint64_t length, std::size_t) {
    if (count != values.size() || length > values.size() - at) return false;
    if (!AllEqual(values.data() + at, std::size_t(length), v)) return false;
    at += std::size_t(length);
    return true;
  });
  return whole && at == values.size();
}

// The bands of n values, as the header describes them.
std::uint32_t RunBandCount(std::size_t n, int threads) {
  const std::size_t most = std::max<std::size_t>(1, n / MinValuesPerRunBand);
  return std::uint32_t(std::min<std::size_t>(std::size_t(std::max(threads, 1)), most));
}

// Band b holds values [edges[b], edges[b + 1]): edges[b] = n * b / bands, without the product.
std::vector<std::size_t> BandEdges(std::size_t n, std::uint32_t bands) {
  std::vector<std::size_t> edges(bands + 1);
  for (std::uint32_t b = 0; b <= bands; ++b) edges[b] = n / bands * b + n % bands * b / bands;
  return edges;
}

// fn(b) for every band b on the band pool, one band a thread.
template <class Fn>
void ForEachBand(std::uint32_t bands, Fn&& fn) {
  ForEachRowBand(bands, int(bands), 1, [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t b = first; b < end; ++b) fn(b);
  });
}

// The raw form of values[from, to) at `out`, 4 bytes a value, little-endian.
void PutRaw(const std::uint32_t* values, std::size_t from, std::size_t to, std::uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, values + from, 4 * (to - from));
  } else {
    for (std::size_t k = from; k < to; ++k, out += 4)
      for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(values[k] >> (8 * i));
  }
}

// Whether values[0, n) are the raw form at `raw`.
bool RawEqual(const std::uint32_t* values, const std::uint8_t* raw, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::memcmp(values, raw, 4 * n) == 0;
  } else {
    for (std::size_t k = 0; k < n; ++k, raw += 4)
      if (values[k] != (std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 |
                        std::uint32_t(raw[3]) << 24))
        return false;
    return true;
  }
}

// `out` with the runs that start in values[from, to) of a band after it, the first delta taken
// from the value before it: a run that goes on past `to` is written whole here, and the next
// band starts after it, so the bands joined are the code written in one go. A band stops once
// the bands together have written more than `rawBytes`, when the raw form is shorter whatever
// follows. The vector is the band's own while it grows (see EncodeRunsInBands).
std::vector<std::uint8_t> PutBandRuns(std::span<const std::uint32_t> values, std::size_t from, std::size_t to,
                                      std::atomic<std::size_t>& written, std::size_t rawBytes,
                                      std::vector<std::uint8_t> out) {
  constexpr std::size_t ReportEvery = std::size_t{1} << 16;
  const std::uint32_t* v = values.data();
  // Past the run going on from the band before (a plain loop: the vector one, called here too,
  // would no longer be inlined into the loop below, and a seam rarely falls in a long run).
  std::size_t at = from;
  while (from > 0 && at < to && v[at] == v[from - 1]) ++at;
  std::int64_t previous = at > 0 ? v[at - 1] : 0;
  std::size_t reported = out.size();
  while (at < to) {
    const std::size_t end = RunEnd(v, at, values.size());
    PutVarint(out, Zigzag(std::int64_t(v[at]) - previous));
    PutVarint(out, end - at - 1);
    previous = v[at];
    at = end;
    if (const std::size_t unreported = out.size() - reported; unreported >= ReportEvery) {
      const std::size_t sum = written.fetch_add(unreported, std::memory_order_relaxed) + unreported;
      reported = out.size();
      if (sum > rawBytes) return out;
    }
  }
  written.fetch_add(out.size() - reported, std::memory_order_relaxed);
  return out;
}

// One band is the whole code written in one go, on the calling thread.
std::vector<std::uint8_t> EncodeRunsInBands(std::span<const std::uint32_t> values, std::uint32_t bands) {
  const std::size_t n = values.size();
  const std::vector<std::size_t> edges = BandEdges(n, bands);
  std::vector<std::vector<std::uint8_t>> parts(bands);
  parts[0].push_back(RunsMode);
  PutVarint(parts[0], n);
  const std::size_t header = parts[0].size();
  std::atomic<std::size_t> written{0};
  ForEachBand(bands, [&](std::uint32_t b) {
    // Written apart from `parts`, whose vectors share cache lines: a push_back there would
    // move their line from core to core, which made four threads slower than one.
    parts[b] = PutBandRuns(values, edges[b], edges[b + 1], written, 4 * n, std::move(parts[b]));
  });
  std::vector<std::uint8_t> code = std::move(parts[0]);
  if (written.load() <= 4 * n) {
    code.reserve(header + written.load());
    for (std::uint32_t b = 1; b < bands; ++b) code.insert(code.end(), parts[b].begin(), parts[b].end());
    return code;
  }
  // Runs that come out longer than the values themselves (noise) are written raw.
  parts.clear();
  code[0] = RawMode;
  code.resize(header + 4 * n);
  std::uint8_t* raw = code.data() + header;
  ForEachBand(bands, [&](std::uint32_t b) { PutRaw(values.data(), edges[b], edges[b + 1], raw + 4 * edges[b]); });
  return code;
}

// Compares a band's values in pieces, so that it stops soon after another band found a
// difference, or at its own first one (and tells the others).
class BandComparison {
 public:
  BandComparison(const std::uint32_t* values, std::atomic<bool>& differ) : values_(values), differ_(differ) {}

  // Whether values[from, to) all equal `value` and no band has found a difference.
  bool Same(std::size_t from, std::size_t to, std::uint32_t value) {
    while (from < to) {
      const std::size_t piece = std::min(to - from, Piece - sinceLook_);
      if (!AllEqual(values_ + from, piece, value)) return Differs();
      from += piece;
      if ((sinceLook_ += piece) == Piece && !Look()) return false;
    }
    return true;
  }
  // The same for the raw form: whether values[from, to) are the ones at raw + 4 * from.
  bool SameRaw(std::size_t from, std::size_t to, const std::uint8_t* raw) {
    for (; from < to; from += Piece) {
      if (!RawEqual(values_ + from, raw + 4 * from, std::min(to - from, Piece))) return Differs();
      if (!Look()) return false;
    }
    return true;
  }

 private:
  // 32K values, 128 KB: reading them takes some microseconds.
  static constexpr std::size_t Piece = std::size_t{1} << 15;
  bool Look() {
    sinceLook_ = 0;
    return !differ_.load(std::memory_order_relaxed);
  }
  bool Differs() {
    differ_.store(true, std::memory_order_relaxed);
    return false;
  }
  const std::uint32_t* values_;
  std::atomic<bool>& differ_;
  std::size_t sinceLook_ = 0;
};

// Where a band begins in a runs code: the run holding the band's first value.
struct BandStart {
  std::size_t CodeAfter = 0;  // where the run after it begins in the code
  std::size_t RunEnd = 0;     // the index after its last value
  std::uint32_t Value = 0;
};

// The code is read once on the calling thread, which checks it whole and notes where each
// band begins (the code is far shorter than the values); then each band reads its own runs
// again and compares them with its values.
bool RunsEqualInBands(std::span<const std::uint8_t> code, std::span<const std::uint32_t> values,
                      std::uint32_t bands) {
  const std::size_t n = values.size();
  CodeReader in{code};
  if (code.empty()) return false;
  const std::uint8_t mode = code[in.At++];
  if (const auto count = in.Varint(); !count || *count != n) return false;
  const std::vector<std::size_t> edges = BandEdges(n, bands);
  std::atomic<bool> differ{false};
  if (mode == RawMode) {
    if (code.size() - in.At != 4 * n) return false;
    const std::uint8_t* raw = code.data() + in.At;
    ForEachBand(bands, [&](std::uint32_t b) {
      BandComparison(values.data(), differ).SameRaw(edges[b], edges[b + 1], raw);
    });
    return !differ.load();
  }
  std::vector<BandStart> starts(bands);
  starts[0].CodeAfter = in.At;  // before the first run, whose delta counts from 0
  std::uint32_t next = 1;
  std::size_t at = 0;
  std::uint64_t count = 0;
  const bool whole = ForEachRun(code, count, [&](std::uint32_t v, std::uint64_t length, std::size_t codeAfter) {
    at += std::size_t(length);
    for (; next < bands && edges[next] < at; ++next) starts[next] = {codeAfter, at, v};
    return true;
  });
  if (!whole) return false;
  ForEachBand(bands, [&](std::uint32_t b) {
    const std::size_t to = edges[b + 1];
    const BandStart& start = starts[b];
    BandComparison band(values.data(), differ);
    if (!band.Same(edges[b], std::min(start.RunEnd, to), start.Value)) return;
    CodeReader runs{code, start.CodeAfter};
    std::int64_t value = start.Value;
    // The code was checked whole above, so every read succeeds.
    for (std::size_t first = start.RunEnd; first < to;) {
      value += Unzigzag(*runs.Varint());
      const std::size_t end = first + std::size_t(*runs.Varint()) + 1;
      if (!band.Same(first, std::min(end, to), std::uint32_t(value))) return;
      first = end;
    }
  });
  return !differ.load();
}

}  // namespace

std::vector<std::uint8_t> EncodeRuns(std::span<const std::uint32_t> values, int threads) {
  return EncodeRunsInBands(values, RunBandCount(values.size(), threads));
}

std::optional<std::vector<std::uint32_t>> DecodeRuns(std::span<const std::uint8_t> code, std::size_t expected) {
  std::vector<std::uint32_t> values;
  values.reserve(expected);
  std::uint64_t count = 0;
  const bool whole = ForEachRun(code, count, [&](std::uint32_t v, std::uint64_t length, std::size_t) {
    if (count != expected) return false;
    values.insert(values.end(), std::size_t(length), v);
    return true;
  });
  if (!whole || count != expected || values.size() != expected) return std::nullopt;
  return values;
}

bool RunsEqual(std::span<const std::uint8_t> code, std::span<const std::uint32_t> values, int threads) {
  const std::uint32_t bands = RunBandCount(values.size(), threads);
  return bands > 1 ? RunsEqualInBands(code, values, bands) : RunsEqualInOrder(code, values);
}
