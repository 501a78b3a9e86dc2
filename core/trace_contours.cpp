// Walking the crack graph into outer and hole contours, and the pixels inside them.
#include <array>
#include <cstdint>
#include <vector>

#include "core/contour_walk.h"
#include "core/trace.h"
#include "core/trace_tables.h"

namespace {

// One tracing step, precomputed for this image width so the walk does a single table look-up
// per step: indexed like TurnOrder, it holds the direction taken, its vertex offset and the
// TurnOrder row of the next step.
struct Move {
  std::int32_t Offset;
  std::uint8_t Bit;
  std::uint8_t NextRow;
};

std::array<Move, 64> MakeMoves(std::uint32_t width) {
  const std::int32_t a = std::int32_t(width) + 1;
  const std::int32_t offset[9] = {0, 1, a, 0, -1, 0, 0, 0, -a};
  std::array<Move, 64> moves{};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const unsigned d = TurnOrder[i];
    moves[i] = {offset[d], std::uint8_t(d), TurnOrderRow[d]};
  }
  return moves;
}

// Walks from vertex k, as if it had been reached with direction `arrival`, until the walk is
// back at k; writes the vertices to `out` and returns their count. Every vertex of a
// correctly built grid has as many unwalked cracks out as in, so the walk cannot get stuck,
// and it meets k again only at its end.
std::uint32_t Walk(std::int16_t* grid, const std::array<Move, 64>& moves, std::uint32_t k, unsigned arrival,
                   std::uint32_t* out) {
  std::uint32_t v = k, n = 0;
  unsigned row = TurnOrderRow[arrival];
  do {
    const unsigned mask = unsigned(grid[v]);
    const Move move = moves[row + mask];
    grid[v] = std::int16_t(mask - move.Bit);
    out[n++] = v;
    v += std::uint32_t(move.Offset);
    row = move.NextRow;
  } while (v != k);
  return n;
}

// A list of lists about to be refilled: start table {0}, vertex storage at full capacity.
// The storage is kept across traces; only the part the start table covers is meaningful.
void StartLists(std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& start, std::size_t capacity,
                std::size_t maxLists) {
  if (items.size() != capacity) items.assign(capacity, 0);
  start.clear();
  start.reserve(maxLists + 1);
  start.push_back(0);
}

}  // namespace

void TraceContours(Segmenter& s) {
  s.SegmentCount = 0;
  s.InnerContourCount = 0;
  const std::size_t capacity = std::size_t(s.ContourCapacity);
  StartLists(s.OuterContourVertices, s.OuterContourStart, capacity, s.PixelCount);
  StartLists(s.InnerContourVertices, s.InnerContourStart, capacity, s.PixelCount);
  const std::array<Move, 64> moves = MakeMoves(s.Width);
  std::int16_t* grid = s.CrackGrid.data();
  std::uint32_t* outer = s.OuterContourVertices.data();
  std::uint32_t* inner = s.InnerContourVertices.data();
  std::uint32_t outerLength = 0, innerLength = 0;
  const auto vertexCount = std::uint32_t(s.CrackGrid.size());
  // Every unwalked half-edge at the scan position belongs to a contour whose lowest vertex
  // is k, leaving k in direction x+1 (the outer contour of the segment whose first pixel has
  // k as its lower-left corner) or y+1 (a hole boundary whose hole starts there). With both
  // left, the hole is walked first and k scanned again for the segment inside it.
  for (std::uint32_t k = 0; k < vertexCount; ++k) {
    while (grid[k] != 0) {
      if (grid[k] == 3) {
        innerLength += Walk(grid, moves, k, 4, inner + innerLength);
        s.InnerContourStart.push_back(innerLength);
        ++s.InnerContourCount;
      } else {
        outerLength += Walk(grid, moves, k, 8, outer + outerLength);
        s.OuterContourStart.push_back(outerLength);
        ++s.SegmentCount;
      }
    }
  }
  s.CrackGrid = {};
  CollectBoundaryPixels(s);
}

void CollectBoundaryPixels(Segmenter& s) {
  StartLists(s.BoundaryPixels, s.BoundaryPixelStart, std::size_t(s.ContourCapacity), s.PixelCount);
  std::uint32_t* out = s.BoundaryPixels.data();
  std::uint32_t n = 0;
  std::int64_t last = -1;  // the comparison with the previous entry spans segments
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const std::uint32_t begin = s.OuterContourStart[seg];
    ForEachArrival(s.Width, s.OuterContourVertices.data() + begin, s.OuterContourStart[seg + 1] - begin, false,
                   [&](unsigned, std::int64_t pixel) {
                     out[n] = std::uint32_t(pixel);
                     n += pixel != last;
                     last = pixel;
                   });
    s.BoundaryPixelStart.push_back(n);
  }
}
