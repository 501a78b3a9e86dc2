// A compact, lossless code for long sequences of 32-bit values that come in runs, such as a
// label map (one segment number per pixel, rows one after the other).
//
// Code layout: one mode byte, the value count as a varint, then
//   mode 0 (runs): per run, zigzag(value - value of the run before) and (length - 1), both
//                  varints (LEB128: seven bits a byte, low bits first, high bit = more);
//   mode 1 (raw):  every value as 4 bytes, little-endian.
// The encoder writes the raw form whenever the runs would be longer, so a code is never more
// than 4 bytes a value plus a few bytes of header. Neighbouring runs of a label map belong to
// neighbouring segments, whose numbers are close, so the differences mostly fit in one byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// EncodeRuns and RunsEqual split the values into at most `threads` bands on the band pool
// (base/row_bands.h), band b holding values [n*b/bands, n*(b+1)/bands), each band at least
// MinValuesPerRunBand values; the code and the answer are the same for every thread count.
constexpr std::size_t MinValuesPerRunBand = std::size_t{1} << 18;

std::vector<std::uint8_t> EncodeRuns(std::span<const std::uint32_t> values, int threads = 1);
// The `expected` values of a code, or nothing when the code is damaged (cut short, runs past
// its count) or holds another number of values.
std::optional<std::vector<std::uint32_t>> DecodeRuns(std::span<const std::uint8_t> code, std::size_t expected);
// Whether the code holds exactly `values`, without decoding it into memory. A damaged code
// holds nothing.
bool RunsEqual(std::span<const std::uint8_t> code, std::span<const std::uint32_t> values, int threads = 1);
