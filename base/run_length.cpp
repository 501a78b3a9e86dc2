#include "base/run_length.h"

#include <bit>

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

// Calls run(value, length) for every run of the code, in order; false when the code is
// damaged or `run` asks to stop (returns false).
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
      if (!run(v, 1)) return false;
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
    if (!run(std::uint32_t(value), *extra + 1)) return false;
    seen += *extra + 1;
  }
  return in.At == code.size();
}

}  // namespace

std::vector<std::uint8_t> EncodeRuns(std::span<const std::uint32_t> values) {
  std::vector<std::uint8_t> code{RunsMode};
  PutVarint(code, values.size());
  const std::size_t header = code.size();
  const std::size_t rawSize = header + 4 * values.size();
  std::int64_t previous = 0;
  for (std::size_t at = 0; at < values.size();) {
    const std::size_t end = RunEnd(values.data(), at, values.size());
    PutVarint(code, Zigzag(std::int64_t(values[at]) - previous));
    PutVarint(code, end - at - 1);
    previous = values[at];
    at = end;
    // Runs that come out longer than the values themselves (noise) are written raw.
    if (code.size() > rawSize) break;
  }
  if (code.size() <= rawSize) return code;
  code.resize(rawSize);
  code[0] = RawMode;
  std::uint8_t* out = code.data() + header;
  for (const std::uint32_t v : values) {
    for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(v >> (8 * k));
    out += 4;
  }
  return code;
}

std::optional<std::vector<std::uint32_t>> DecodeRuns(std::span<const std::uint8_t> code, std::size_t expected) {
  std::vector<std::uint32_t> values;
  values.reserve(expected);
  std::uint64_t count = 0;
  const bool whole = ForEachRun(code, count, [&](std::uint32_t v, std::uint64_t length) {
    if (count != expected) return false;
    values.insert(values.end(), std::size_t(length), v);
    return true;
  });
  if (!whole || count != expected || values.size() != expected) return std::nullopt;
  return values;
}

bool RunsEqual(std::span<const std::uint8_t> code, std::span<const std::uint32_t> values) {
  std::size_t at = 0;
  std::uint64_t count = 0;
  const bool whole = ForEachRun(code, count, [&](std::uint32_t v, std::uint64_t length) {
    if (count != values.size() || length > values.size() - at) return false;
    if (!AllEqual(values.data() + at, std::size_t(length), v)) return false;
    at += std::size_t(length);
    return true;
  });
  return whole && at == values.size();
}
