// Constant tables of the crack tracer, computed at compile time.
//
// Directions are the bits of a vertex's crack mask: 1 = x+1, 2 = y+1, 4 = x-1, 8 = y-1.
// Every direction table is indexed by the bit itself; only entries 1, 2, 4 and 8 mean
// anything, the others are 0.
//
// TurnOrder[16*row + m] is the direction a walk takes from a vertex whose remaining mask
// is m, when it arrived with the direction of `row` (rows 0..3 for arrivals 1, 2, 4, 8;
// TurnOrderRow gives 16*row). The order tried is: the quarter turn (x, y) -> (-y, x) of the
// arrival, straight on, the other quarter turn, back. Turning that way first keeps the
// pixel on the inner side of every step (InsidePixel) on the same side of the path, so a
// walk hugs one region and goes round it. For m = 0 the entry is "back", a value a correct
// grid never asks for.
#pragma once

#include <array>
#include <cstdint>

namespace trace_tables {

// The rotation that turns each row's preferred direction into the next one tried.
constexpr unsigned NextTried(unsigned d) {
  switch (d) {
    case 1: return 8;
    case 2: return 1;
    case 4: return 2;
    default: return 4;
  }
}

constexpr std::array<std::uint8_t, 64> MakeTurnOrder() {
  std::array<std::uint8_t, 64> table{};
  constexpr unsigned rowStart[4] = {2, 4, 8, 1};  // quarter turns of arrivals 1, 2, 4, 8
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned m = 0; m < 16; ++m) {
      unsigned d = rowStart[row];
      for (int tries = 0; tries < 3 && (m & d) == 0; ++tries) d = NextTried(d);
      table[16 * row + m] = std::uint8_t(d);
    }
  return table;
}

constexpr std::array<std::uint8_t, 16> MakeBitCount() {
  std::array<std::uint8_t, 16> table{};
  for (unsigned m = 0; m < 16; ++m) table[m] = std::uint8_t((m & 1) + (m >> 1 & 1) + (m >> 2 & 1) + (m >> 3 & 1));
  return table;
}

}  // namespace trace_tables

// Vertex-index offset of a one-step move in each direction, on a grid whose rows hold
// rowLength (Width + 1) vertices. Derived from the width at each use, so it always fits the
// grid being walked.
template <class Index>
constexpr std::array<Index, 9> VertexSteps(Index rowLength) {
  return {0, 1, rowLength, 0, -1, 0, 0, 0, Index(-rowLength)};
}

inline constexpr std::array<std::uint8_t, 64> TurnOrder = trace_tables::MakeTurnOrder();
inline constexpr std::array<std::uint8_t, 9> TurnOrderRow = {0, 0, 16, 0, 32, 0, 0, 0, 48};
inline constexpr std::array<std::uint8_t, 9> OppositeDirection = {0, 4, 8, 0, 1, 0, 0, 0, 2};
inline constexpr std::array<std::uint8_t, 16> BitCount = trace_tables::MakeBitCount();

// The pixel on the inner side of the crack just walked, relative to the vertex (x, y) the
// step arrived at: pixel (x + Dx, y + Dy).
struct InsideOffset {
  std::int8_t Dx, Dy;
};
inline constexpr std::array<InsideOffset, 9> InsidePixel = {{
    {0, 0}, {-1, 0}, {-1, -1}, {0, 0}, {0, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};

// Index of the inside pixel for an arrival at vertex (x, y) with direction d.
inline constexpr std::int64_t InsidePixelIndex(std::int64_t x, std::int64_t y, unsigned d, std::int64_t width) {
  return (x + InsidePixel[d].Dx) + width * (y + InsidePixel[d].Dy);
}
