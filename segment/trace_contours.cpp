// Walking the crack graph into outer and hole contours; the outer walks also collect the
// boundary pixels and the enclosed areas.
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/row_bands.h"
#include "segment/trace.h"
#include "segment/trace_tables.h"
#include "segment/trace_walk.h"

namespace {

// Both walks keep the vertex as a pointer into the grid and the turning row as a pointer into
// the move table, so that each step's chain is two loads and an add: the vertex's mask, the
// move it selects, the pointer moved on.
std::uint32_t WalkHole(std::uint8_t* grid, const MoveTable& moves, std::uint32_t k, std::uint32_t* out,
                       std::uintptr_t ahead) {
  std::uint8_t* const start = grid + k;
  std::uint8_t* at = start;
  std::uint32_t n = 0;
  // As if arrived going x-1: of the two cracks at k, y+1 wins.
  const Move* row = moves.Row(TurnOrderRow[4]);
  const unsigned first = row[*start].Bit;
  do {
    do {
      const unsigned mask = *at;
      const Move move = row[mask];
      *at = std::uint8_t(mask - move.Bit);
      out[n++] = std::uint32_t(at - grid);
      at += move.Offset;
      PrefetchRowsAround(at, ahead);
      row = moves.Row(move.NextRow);
    } while (at != start);
  } while (!ClosesAt(*start, unsigned(row - moves.Row(0)), first));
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
OuterWalk WalkOuter(std::uint8_t* grid, const MoveTable& moves, std::uint32_t k, std::int64_t y,
                    std::uint32_t* out, std::uint32_t* boundary, std::int64_t last, std::uintptr_t ahead) {
  std::uint8_t* const start = grid + k;
  std::uint8_t* at = start;
  std::uint32_t n = 0, b = 0;
  const Move* row = moves.Row(TurnOrderRow[8]);  // as if arrived going y-1: x+1 is tried first
  // The closing step arrives at k going y-1, and its inside pixel is the first pixel.
  const std::int64_t firstPixel = std::int64_t{k} - y;
  std::int64_t pending = firstPixel, sum = 0;
  const unsigned first = row[*start].Bit;
  do {
    do {
      boundary[b] = std::uint32_t(pending);
      b += pending != last;
      last = pending;
      const unsigned mask = *at;
      const Move move = row[mask];
      *at = std::uint8_t(mask - move.Bit);
      out[n++] = std::uint32_t(at - grid);
      at += move.Offset;
      PrefetchRowsAround(at, ahead);
      row = moves.Row(move.NextRow);
      y += move.Dy;
      sum += move.Dx * y;
      pending = (at - grid) - y + moves.Inside[move.Bit];
    } while (at != start);
  } while (!ClosesAt(*start, unsigned(row - moves.Row(0)), first));
  assert(pending == firstPixel);
  return {n, b, std::uint32_t(-sum), last};
}

}  // namespace

void TraceContours(Segmenter& s, int threads) {
  if (threads > 1) return TraceContoursInBands(s, threads, MinBandRows(s.Width));
  s.SegmentCount = 0;
  s.InnerContourCount = 0;
  const std::size_t capacity = std::size_t(s.ContourCapacity);
  // The start tables and the areas grow as segments are found: one entry per pixel reserved
  // in advance was four words a pixel, where even noise has about one segment in eight pixels.
  StartLists(s.OuterContourVertices, s.OuterContourStart, capacity);
  StartLists(s.InnerContourVertices, s.InnerContourStart, capacity);
  StartLists(s.BoundaryPixels, s.BoundaryPixelStart, capacity);
  s.SegmentArea.clear();
  const MoveTable moves = MakeMoves(s.Width);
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
  const std::uint32_t blockRow = CrackBlockRow(s.Width);
  const std::uint8_t* blocks =
      s.CrackBlocks.size() == std::size_t{blockRow} * (std::size_t{s.Height} + 1) ? s.CrackBlocks.data() : nullptr;
  for (std::uint32_t y = 0; y <= s.Height; ++y) {
    std::uint8_t* row = grid + std::size_t{a} * y;
    for (std::uint32_t x = 0; x < a; ++x) {
      // Most vertices of a photograph have no crack: skip runs of 64 the grid's builder saw
      // empty, then 32, then 8, at a time.
      if ((x & 63) == 0 && blocks && blocks[std::size_t{blockRow} * y + x / 64] == 0) {
        x += 63;
        continue;
      }
      if (x + 32 <= a && NoCracks32(row + x, 0x0F)) {
        x += 31;
        continue;
      }
      if (x + 8 <= a && NoCracks8(row + x, 0x0F)) {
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
