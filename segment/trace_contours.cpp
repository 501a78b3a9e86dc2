// Walking the crack graph into outer and hole contours; the outer walks also collect the
// boundary pixels and the enclosed areas.
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "segment/trace.h"
#include "segment/trace_tables.h"

namespace {

// One tracing step, precomputed for this image width, so that a step costs one look-up in
// a table indexed like TurnOrder (16*row + remaining mask).
struct Move {
  std::int32_t Offset;   // vertex index step of the direction taken
  std::int32_t Inside;   // its inside pixel, relative to x + Width*y of the vertex arrived at
  std::int16_t Dx, Dy;
  std::uint16_t Bit;      // the direction taken
  std::uint16_t NextRow;  // TurnOrder row of the next step
};
static_assert(sizeof(Move) == 16, "a power of two keeps the look-up a shift");

std::array<Move, 64> MakeMoves(std::uint32_t width) {
  const std::int32_t w = std::int32_t(width), a = w + 1;
  const auto offset = VertexSteps<std::int32_t>(a);
  const std::int16_t dx[9] = {0, 1, 0, 0, -1, 0, 0, 0, 0}, dy[9] = {0, 0, 1, 0, 0, 0, 0, 0, -1};
  std::array<Move, 64> moves{};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const unsigned d = TurnOrder[i];
    moves[i] = {offset[d], InsidePixel[d].Dx + w * InsidePixel[d].Dy, dx[d], dy[d], std::uint16_t(d), TurnOrderRow[d]};
  }
  return moves;
}

// Both walks go from vertex k round one contour until they are back at k about to repeat
// their first step. Every vertex of a correctly built grid has as many unwalked cracks out as
// in, so a walk cannot get stuck. Usually the first return to k closes the contour, but an
// Edge Dif crack structure can hang on the rest of the graph by its lowest vertex alone (two
// chains leaving k up and x+1, to loops that meet nowhere else): the contour round it passes
// k twice, and stopping at the first return would cut it in two, the second half traced as
// the outline of a segment that does not exist. Each writes its vertices to `out` and returns
// their count.
//
// Back at k with `row` the arrival's TurnOrder row, the contour is closed when the turn
// taken there, were the first step's crack still unwalked, would be that first step.
inline bool ClosesAt(const std::uint8_t* grid, std::uint32_t k, unsigned row, unsigned first) {
  return TurnOrder[row + (grid[k] | first)] == first;
}

// A walk that goes up or down steps to a new cache line with every vertex, and a large grid
// is no longer in the nearer caches: asking for the lines some rows either way ahead of time
// hides much of that wait (8 rows measured best on an 8 MP photograph). Addresses are
// formed as integers, since they may lie outside the grid, where a prefetch does nothing.
constexpr std::uint32_t PrefetchRows = 8;

inline void PrefetchRowsAround(const std::uint8_t* grid, std::uint32_t v, std::uintptr_t ahead) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(grid) + v;
  __builtin_prefetch(reinterpret_cast<const void*>(at + ahead), 1);
  __builtin_prefetch(reinterpret_cast<const void*>(at - ahead), 1);
}

std::uint32_t WalkHole(std::uint8_t* grid, const std::array<Move, 64>& moves, std::uint32_t k, std::uint32_t* out,
                       std::uintptr_t ahead) {
  std::uint32_t v = k, n = 0;
  unsigned row = TurnOrderRow[4];  // as if arrived going x-1: of the two cracks at k, y+1 wins
  const unsigned first = TurnOrder[row + grid[k]];
  do {
    do {
      const unsigned mask = grid[v];
      const Move& move = moves[row + mask];
      grid[v] = std::uint8_t(mask - move.Bit);
      out[n++] = v;
      v += std::uint32_t(move.Offset);
      PrefetchRowsAround(grid, v, ahead);
      row = move.NextRow;
    } while (v != k);
  } while (!ClosesAt(grid, k, row, first));
  return n;
}

struct OuterWalk {
  std::uint32_t Vertices, BoundaryPixels, Area;
  std::int64_t LastBoundaryPixel;
};

// The outer contour of the segment whose first pixel has k = (x, y) as its lower-left
// corner. Besides the vertices it appends the inside pixel of every step to `boundary`,
// skipping one equal to the entry before (`last`), in the order of the vertices arrived at,
// starting with the closing step's; and it sums the area, -sum(dx * y) over the steps.
OuterWalk WalkOuter(std::uint8_t* grid, const std::array<Move, 64>& moves, std::uint32_t k, std::int64_t y,
                    std::uint32_t* out, std::uint32_t* boundary, std::int64_t last, std::uintptr_t ahead) {
  std::uint32_t v = k, n = 0, b = 0;
  unsigned row = TurnOrderRow[8];  // as if arrived going y-1: x+1 is tried first
  // The closing step arrives at k going y-1, and its inside pixel is the first pixel.
  const std::int64_t firstPixel = std::int64_t{k} - y;
  std::int64_t pending = firstPixel, sum = 0;
  const unsigned first = TurnOrder[row + grid[k]];
  do {
    do {
      boundary[b] = std::uint32_t(pending);
      b += pending != last;
      last = pending;
      const unsigned mask = grid[v];
      const Move& move = moves[row + mask];
      grid[v] = std::uint8_t(mask - move.Bit);
      out[n++] = v;
      v += std::uint32_t(move.Offset);
      PrefetchRowsAround(grid, v, ahead);
      y += move.Dy;
      row = move.NextRow;
      sum += move.Dx * y;
      pending = std::int64_t{v} - y + move.Inside;
    } while (v != k);
  } while (!ClosesAt(grid, k, row, first));
  assert(pending == firstPixel);
  return {n, b, std::uint32_t(-sum), last};
}

inline bool AllZero8(const std::uint8_t* p) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  return eight == 0;
}

inline bool AllZero32(const std::uint8_t* p) {
  std::uint64_t q0, q1, q2, q3;  // four words, not an array, so they stay in registers
  std::memcpy(&q0, p, 8);
  std::memcpy(&q1, p + 8, 8);
  std::memcpy(&q2, p + 16, 8);
  std::memcpy(&q3, p + 24, 8);
  return ((q0 | q1) | (q2 | q3)) == 0;
}

// A list of lists about to be refilled: start table {0}, item storage at full capacity.
// The storage is kept from trace to trace and never cleared: only what the start table covers
// is meaningful, and the walks write all of that. Storage a trim gave back is allocated anew
// rather than grown, so that the trimmed entries are not copied over for nothing.
void StartLists(ContourList& items, std::vector<std::uint32_t>& start, std::size_t capacity) {
  if (items.size() < capacity) items.clear();
  items.resize(capacity);
  start.clear();
  start.push_back(0);
}

}  // namespace

void TraceContours(Segmenter& s) {
  s.SegmentCount = 0;
  s.InnerContourCount = 0;
  const std::size_t capacity = std::size_t(s.ContourCapacity);
  // The start tables and the areas grow as segments are found: one entry per pixel reserved
  // in advance was four words a pixel, where even noise has about one segment in eight pixels.
  StartLists(s.OuterContourVertices, s.OuterContourStart, capacity);
  StartLists(s.InnerContourVertices, s.InnerContourStart, capacity);
  StartLists(s.BoundaryPixels, s.BoundaryPixelStart, capacity);
  s.SegmentArea.clear();
  const std::array<Move, 64> moves = MakeMoves(s.Width);
  std::uint8_t* grid = s.CrackGrid.data();
  std::uint32_t* outer = s.OuterContourVertices.data();
  std::uint32_t* inner = s.InnerContourVertices.data();
  std::uint32_t* boundary = s.BoundaryPixels.data();
  std::uint32_t outerLength = 0, innerLength = 0, boundaryLength = 0;
  std::int64_t lastBoundary = -1;  // the repeat test spans segments
  const std::uint32_t a = s.Width + 1;
  const std::uintptr_t ahead = std::uintptr_t{PrefetchRows} * a;
  // Every unwalked half-edge at the scan position belongs to a contour whose lowest vertex
  // is k, leaving k going x+1 (the outer contour of the segment whose first pixel has k as
  // its lower-left corner) or y+1 (a hole boundary whose hole starts there). With both
  // left, the hole is walked first and k scanned again for the segment inside it.
  for (std::uint32_t y = 0; y <= s.Height; ++y) {
    std::uint8_t* row = grid + std::size_t{a} * y;
    for (std::uint32_t x = 0; x < a; ++x) {
      // Most vertices of a photograph have no crack: skip 32, then 8, at a time.
      if (x + 32 <= a && AllZero32(row + x)) {
        x += 31;
        continue;
      }
      if (x + 8 <= a && AllZero8(row + x)) {
        x += 7;
        continue;
      }
      const std::uint32_t k = x + a * y;
      while (row[x] != 0) {
        if (row[x] == 3) {
          innerLength += WalkHole(grid, moves, k, inner + innerLength, ahead);
          s.InnerContourStart.push_back(innerLength);
          ++s.InnerContourCount;
        } else {
          const OuterWalk walk =
              WalkOuter(grid, moves, k, y, outer + outerLength, boundary + boundaryLength, lastBoundary, ahead);
          lastBoundary = walk.LastBoundaryPixel;
          outerLength += walk.Vertices;
          boundaryLength += walk.BoundaryPixels;
          s.OuterContourStart.push_back(outerLength);
          s.BoundaryPixelStart.push_back(boundaryLength);
          s.SegmentArea.push_back(walk.Area);
          ++s.SegmentCount;
        }
      }
    }
  }
}
