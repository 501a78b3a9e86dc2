#include "base/run_length.h"

namespace {

constexpr std::uint8_t RunsMode = 0, RawMode = 1;

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(std::uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(std::uint8_t(v));
}

// Small differences of either sign become small numbers: 0, -1, 1, -2 ... -> 0, 1, 2, 3 ...
std::uint64_t Zigzag(std::int64_t d) { return d < 0 ? (std::uint64_t(-(d + 1)) << 1) | 1 : std::uint64_t(d) << 1; }
std::int64_t Unzigzag(std::uint64_t z) { return (z & 1) ? -std::int64_t(z >> 1) - 1 : std::int64_t(z >> 1); }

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
    std::size_t end = at + 1;
    while (end < values.size() && values[end] == values[at]) ++end;
    PutVarint(code, Zigzag(std::int64_t(values[at]) - previous));
    PutVarint(code, end - at - 1);
    previous = values[at];
    at = end;
    // Runs that come out longer than the values themselves (noise) are written raw.
    if (code.size() > rawSize) break;
  }
  if (code.size() <= rawSize) return code;
  code.resize(header);
  code[0] = RawMode;
  code.reserve(rawSize);
  for (std::uint32_t v : values)
    for (int k = 0; k < 4; ++k) code.push_back(std::uint8_t(v >> (8 * k)));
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
    for (const std::size_t end = at + std::size_t(length); at < end; ++at)
      if (values[at] != v) return false;
    return true;
  });
  return whole && at == values.size();
}
