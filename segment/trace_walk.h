// What the contour walks share: the step table for an image width, the closing test, the
// prefetch of the rows a vertical step reaches, the tests that skip crackless vertices, and
// the refill of the contour lists.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/contour_list.h"
#include "segment/trace_tables.h"

// One tracing step, precomputed for this image width, so that a step costs one look-up in
// a table indexed like TurnOrder (16*row + remaining mask). The walk is a chain of loads, the
// vertex's mask and then its move: eight bytes an entry let the move be addressed from the
// row's entries and the mask in one instruction, and the inside pixel, which no later step
// waits for, is looked up by direction beside it.
struct Move {
  std::int32_t Offset;    // vertex index step of the direction taken
  std::uint8_t Bit;       // the direction taken
  std::int8_t Dx, Dy;
  std::uint8_t NextRow;   // TurnOrder row of the next step
};
static_assert(sizeof(Move) == 8, "the look-up scales the mask by eight");

struct MoveTable {
  std::array<Move, 64> Moves;
  // By direction: the inside pixel of a step, relative to x + Width*y of the vertex arrived at.
  std::array<std::int32_t, 9> Inside;
  const Move& operator[](std::size_t i) const { return Moves[i]; }
  // The entries of one TurnOrder row, to be indexed by the remaining mask.
  const Move* Row(unsigned row) const { return Moves.data() + row; }
};

inline MoveTable MakeMoves(std::uint32_t width) {
  const std::int32_t w = std::int32_t(width), a = w + 1;
  const auto offset = VertexSteps<std::int32_t>(a);
  const std::int8_t dx[9] = {0, 1, 0, 0, -1, 0, 0, 0, 0}, dy[9] = {0, 0, 1, 0, 0, 0, 0, 0, -1};
  MoveTable moves{};
  for (std::size_t i = 0; i < moves.Moves.size(); ++i) {
    const unsigned d = TurnOrder[i];
    moves.Moves[i] = {offset[d], std::uint8_t(d), dx[d], dy[d], TurnOrderRow[d]};
  }
  for (std::size_t d = 0; d < moves.Inside.size(); ++d) moves.Inside[d] = InsidePixel[d].Dx + w * InsidePixel[d].Dy;
  return moves;
}

// Both walks go from vertex k round one contour until they are back at k about to repeat
// their first step. Every vertex of a correctly built grid has as many unwalked cracks out as
// in, so a walk cannot get stuck. Usually the first return to k closes the contour, but an
// Edge Dif crack structure can hang on the rest of the graph by its lowest vertex alone (two
// chains leaving k up and x+1, to loops that meet nowhere else): the contour round it passes
// k twice, and stopping at the first return would cut it in two, the second half traced as
// the outline of a segment that does not exist.
//
// Back at k with `row` the arrival's TurnOrder row and `remaining` the unwalked cracks out of
// k, the contour is closed when the turn taken there, were the first step's crack still
// unwalked, would be that first step.
inline bool ClosesAt(unsigned remaining, unsigned row, unsigned first) {
  return TurnOrder[row + (remaining | first)] == first;
}

// A walk that goes up or down steps to a new cache line with every vertex, and a large grid
// is no longer in the nearer caches: asking for the lines some rows either way ahead of time
// hides much of that wait (8 rows measured best on an 8 MP photograph). Addresses are
// formed as integers, since they may lie outside the grid, where a prefetch does nothing.
constexpr std::uint32_t PrefetchRows = 8;

inline void PrefetchRowsAround(const std::uint8_t* vertex, std::uintptr_t ahead) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(vertex);
  __builtin_prefetch(reinterpret_cast<const void*>(at + ahead), 1);
  __builtin_prefetch(reinterpret_cast<const void*>(at - ahead), 1);
}

// The entries of Segmenter::CrackBlocks per grid row: one per 64 vertices.
inline std::uint32_t CrackBlockRow(std::uint32_t width) { return (width + 1 + 63) / 64; }

// Whether 8 or 32 vertices from p have no crack among the bits of `bits` (0x0F: all cracks).
inline bool NoCracks8(const std::uint8_t* p, std::uint8_t bits) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  return (eight & 0x0101010101010101ull * bits) == 0;
}

inline bool NoCracks32(const std::uint8_t* p, std::uint8_t bits) {
  std::uint64_t q0, q1, q2, q3;  // four words, not an array, so they stay in registers
  std::memcpy(&q0, p, 8);
  std::memcpy(&q1, p + 8, 8);
  std::memcpy(&q2, p + 16, 8);
  std::memcpy(&q3, p + 24, 8);
  return (((q0 | q1) | (q2 | q3)) & 0x0101010101010101ull * bits) == 0;
}

// A list of lists about to be refilled: start table {0}, item storage at full capacity.
// The storage is kept from trace to trace and never cleared: only what the start table covers
// is meaningful, and the walks write all of that. Storage a trim gave back is allocated anew
// rather than grown, so that the trimmed entries are not copied over for nothing.
inline void StartLists(ContourList& items, std::vector<std::uint32_t>& start, std::size_t capacity) {
  if (items.size() < capacity) items.clear();
  items.resize(capacity);
  start.clear();
  start.push_back(0);
}
