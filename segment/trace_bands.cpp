// The contour walk in row bands of the crack grid, on several threads, with the lists the
// walk in raster order makes (TraceContours on one thread).
//
// Why bands can walk alone: at every vertex the walk leaves by the first unwalked crack in a
// fixed turning order after the one it arrived by, and that crack is never taken by another
// walk first, so each contour is one cycle of "the step after this one", whatever was walked
// before it. The walk in raster order starts each cycle at its lowest vertex k (lowest row,
// then lowest column), where only cracks going x+1 or y+1 leave: both unwalked make a hole
// contour from y+1, otherwise an outer contour leaves by the first of x+1, y+1.
//
// First pass, one band of vertex rows per thread: the steps into the band across its seams
// start pieces, walked until they leave it; every other cycle lies inside the band, and its
// lowest vertex is found by scanning the band in raster order as the plain walk does. Walked
// cracks move to the high nibble of their vertex; contours are measured (length, boundary
// entries, area), not yet written.
// The join, on the calling thread: the pieces are chained into the cycles that cross seams,
// each started at its lowest vertex by the rule above; the outer and the hole contours are
// put in the order of their start vertices, which gives every list its final positions.
// Second pass, one band per thread: each band walks its own contours again from the high
// nibble, straight into those positions, and clears the pieces' cracks.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/row_bands.h"
#include "segment/contour_walk.h"
#include "segment/trace.h"
#include "segment/trace_tables.h"
#include "segment/trace_walk.h"

namespace {

constexpr std::uint8_t Unwalked = 0x0F;     // the low nibble: cracks the first pass has not walked
constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;  // "no inside pixel before", as -1 in the plain walk

// A crack walked by the first pass moves to the high nibble, where the second pass walks it.
inline void MarkWalked(std::uint8_t* vertex, unsigned bit) { *vertex = std::uint8_t(*vertex - bit + (bit << 4)); }

// One contour that lies inside a band.
struct ContourRecord {
  std::uint32_t Start;        // its lowest vertex
  std::uint32_t Vertices;
  std::uint32_t Boundary;     // outer: boundary entries when nothing comes before the first
  std::uint32_t Area;         // outer: the area its contour encloses
  std::uint32_t LastPending;  // outer: the last inside pixel its walk compared
  std::uint8_t First;         // direction of the first step
  // Set by the join: where its lists go, and the inside pixel just before its first one (the
  // last of the segment before it), against which the first is compared.
  std::uint32_t VertexAt = 0, BoundaryAt = 0, Before = NoPixel;
};

// A walk from a step into the band across a seam until the step that leaves it.
struct Piece {
  std::uint32_t Entry;          // the vertex the step into the band arrived at
  std::uint32_t Exit;           // the vertex beyond the band the leaving step arrives at
  std::uint32_t Begin, End;     // its vertices in the band's PieceVertices
  std::uint32_t Lowest;
  std::uint8_t EntryDirection;  // direction of the step into the band
  std::uint8_t ExitDirection;
};

struct BandTrace {
  std::uint32_t FirstRow = 0, EndRow = 0;  // vertex rows [FirstRow, EndRow)
  std::vector<ContourRecord> Outer, Inner;
  std::vector<Piece> Pieces;
  std::vector<std::uint32_t> PieceVertices;
  // Vertices where only the crack y+1 was left for an outer walk: with the crack x+1 taken by
  // a piece of a cycle that also starts there, the plain walk would have made a hole here.
  std::vector<std::uint32_t> OuterFromAbove;
};

// A contour that crosses a seam, assembled by the join.
struct CrossingContour {
  std::uint32_t Start;
  bool Outer;
  unsigned First;  // direction of its first step
  std::vector<std::uint32_t> Vertices, Boundary;
  std::uint32_t Area = 0;
  std::uint32_t LastPending = NoPixel;
  std::uint32_t VertexAt = 0, BoundaryAt = 0;
};

template <class Fn>
void ForEachBand(std::uint32_t count, Fn&& fn) {
  RunBandsInPool(count, [](void* f, std::uint32_t b) { (*static_cast<Fn*>(f))(b); }, &fn);
}

// The first pass's walks, on the low nibble: as WalkHole and WalkOuter, counting instead of
// writing, with the vertex and the turning row as pointers as there. The boundary count starts
// from nothing before the first entry.
ContourRecord MeasureHole(std::uint8_t* grid, const MoveTable& moves, std::uint32_t k, std::uintptr_t ahead) {
  std::uint8_t* const start = grid + k;
  std::uint8_t* at = start;
  std::uint32_t n = 0;
  const Move* row = moves.Row(TurnOrderRow[4]);
  const unsigned first = row[*start & Unwalked].Bit;
  do {
    do {
      const Move move = row[*at & Unwalked];
      MarkWalked(at, move.Bit);
      ++n;
      at += move.Offset;
      PrefetchRowsAround(at, ahead);
      row = moves.Row(move.NextRow);
    } while (at != start);
  } while (!ClosesAt(*start & Unwalked, unsigned(row - moves.Row(0)), first));
  return {k, n, 0, 0, NoPixel, std::uint8_t(first)};
}

ContourRecord MeasureOuter(std::uint8_t* grid, const MoveTable& moves, std::uint32_t k, std::int64_t y,
                           std::uintptr_t ahead) {
  std::uint8_t* const start = grid + k;
  std::uint8_t* at = start;
  std::uint32_t n = 0, b = 0;
  const Move* row = moves.Row(TurnOrderRow[8]);
  std::int64_t pending = std::int64_t{k} - y, last = -1, sum = 0;
  const unsigned first = row[*start & Unwalked].Bit;
  do {
    do {
      b += pending != last;
      last = pending;
      const Move move = row[*at & Unwalked];
      MarkWalked(at, move.Bit);
      ++n;
      at += move.Offset;
      PrefetchRowsAround(at, ahead);
      row = moves.Row(move.NextRow);
      y += move.Dy;
      sum += move.Dx * y;
      pending = (at - grid) - y + moves.Inside[move.Bit];
    } while (at != start);
  } while (!ClosesAt(*start & Unwalked, unsigned(row - moves.Row(0)), first));
  return {k, n, b, std::uint32_t(-sum), std::uint32_t(last), std::uint8_t(first)};
}

// The second pass's walk of a measured contour, on the high nibble, from its recorded first
// step, writing the vertices (and for an outer contour the boundary pixels, compared first
// with r.Before) at the positions the join gave it. Entries are written only when counted:
// the next contour's list may already be written, by another band.
template <bool Outer>
void WriteContour(std::uint8_t* grid, const MoveTable& moves, std::uint32_t a, const ContourRecord& r,
                  std::uint32_t* vertices, std::uint32_t* boundary, std::uintptr_t ahead) {
  const std::uint32_t k = r.Start;
  std::uint8_t* const start = grid + k;
  std::uint8_t* at = start;
  std::uint32_t n = 0, b = 0;
  std::int64_t y = k / a;
  std::int64_t pending = std::int64_t{k} - y, last = r.Before == NoPixel ? -1 : std::int64_t{r.Before};
  const Move* row = moves.Row(TurnOrderRow[8]);
  unsigned mask = r.First;  // the only crack of mask First is First
  for (;;) {
    if constexpr (Outer) {
      if (pending != last) boundary[b++] = std::uint32_t(pending);
      last = pending;
    }
    const Move move = row[mask];
    *at = std::uint8_t(*at - (move.Bit << 4));
    vertices[n++] = std::uint32_t(at - grid);
    at += move.Offset;
    PrefetchRowsAround(at, ahead);
    if constexpr (Outer) {
      y += move.Dy;
      pending = (at - grid) - y + moves.Inside[move.Bit];
    }
    mask = *at >> 4u;
    if (at == start && ClosesAt(mask, move.NextRow, r.First)) break;
    row = moves.Row(move.NextRow);
  }
}

// Pieces first, from the seam steps read before anything in the band is walked; then the
// band's own contours in raster order.
void MeasureBand(std::uint8_t* grid, const std::uint8_t* blocks, const MoveTable& moves, std::uint32_t a,
                 std::uint32_t rows, BandTrace& band) {
  const std::uint32_t lo = band.FirstRow * a, hi = band.EndRow * a;
  std::vector<std::uint64_t> entries;  // vertex * 16 + direction of the arriving step
  // A crack across a seam is stored at both ends: the band's own end tells of the step in.
  if (band.FirstRow > 0)
    for (std::uint32_t v = lo; v < lo + a; ++v)
      if (grid[v] & 8) entries.push_back(std::uint64_t{v} * 16 + 2);
  if (band.EndRow < rows)
    for (std::uint32_t v = hi - a; v < hi; ++v)
      if (grid[v] & 2) entries.push_back(std::uint64_t{v} * 16 + 8);
  for (const std::uint64_t entry : entries) {
    const auto at = std::uint32_t(entry / 16);
    Piece piece{at, 0, std::uint32_t(band.PieceVertices.size()), 0, at, std::uint8_t(entry % 16), 0};
    std::uint32_t v = piece.Entry;
    unsigned row = TurnOrderRow[piece.EntryDirection];
    for (;;) {
      const Move& move = moves[row + (grid[v] & Unwalked)];
      MarkWalked(grid + v, move.Bit);
      band.PieceVertices.push_back(v);
      piece.Lowest = std::min(piece.Lowest, v);
      v += std::uint32_t(move.Offset);
      row = move.NextRow;
      if (v < lo || v >= hi) {
        piece.Exit = v;
        piece.ExitDirection = std::uint8_t(move.Bit);
        break;
      }
    }
    piece.End = std::uint32_t(band.PieceVertices.size());
    band.Pieces.push_back(piece);
  }
  const std::uintptr_t ahead = std::uintptr_t{PrefetchRows} * a;
  for (std::uint32_t y = band.FirstRow; y < band.EndRow; ++y) {
    std::uint8_t* row = grid + std::size_t{a} * y;
    const std::uint32_t blockRow = (a + 63) / 64;
    for (std::uint32_t x = 0; x < a; ++x) {
      if ((x & 63) == 0 && blocks && blocks[std::size_t{blockRow} * y + x / 64] == 0) {
        x += 63;
        continue;
      }
      if (x + 32 <= a && NoCracks32(row + x, Unwalked)) {
        x += 31;
        continue;
      }
      if (x + 8 <= a && NoCracks8(row + x, Unwalked)) {
        x += 7;
        continue;
      }
      const std::uint32_t k = x + a * y;
      while ((row[x] & Unwalked) != 0) {
        const unsigned remaining = row[x] & Unwalked;
        if (remaining == 3) {
          band.Inner.push_back(MeasureHole(grid, moves, k, ahead));
        } else {
          if (remaining == 2) band.OuterFromAbove.push_back(k);
          band.Outer.push_back(MeasureOuter(grid, moves, k, y, ahead));
        }
      }
    }
  }
}

// An outer contour's boundary entries (from nothing before) and area from its vertex list, as
// WalkOuter collects them.
void MeasureListedOuter(std::uint32_t width, CrossingContour& c) {
  const std::int64_t a = std::int64_t{width} + 1;
  const std::vector<std::uint32_t>& list = c.Vertices;
  std::int64_t y = std::int64_t{c.Start} / a;
  std::int64_t pending = std::int64_t{c.Start} - y, last = -1, sum = 0;
  c.Boundary.clear();
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (pending != last) c.Boundary.push_back(std::uint32_t(pending));
    last = pending;
    const std::int64_t v = list[j], next = list[j + 1 < list.size() ? j + 1 : 0];
    const unsigned d = contour_walk::StepDirection(next - v, a);
    y += (d == 2) - (d == 8);
    sum += ((d == 1) - (d == 4)) * y;
    pending = next - y + InsidePixel[d].Dx + std::int64_t{width} * InsidePixel[d].Dy;
  }
  c.Area = std::uint32_t(-sum);
  c.LastPending = std::uint32_t(last);
}

struct PieceRef {
  std::uint32_t Band, Index;
};

// Chains the pieces into the cycles that cross seams and starts each as the walk in raster
// order would. False when a start cannot be told apart from the band's own walks (an outer
// walk from y+1 where the plain walk would have had x+1 unwalked too): then the caller walks
// the grid in raster order instead.
bool JoinPieces(const std::vector<BandTrace>& bands, std::uint32_t width, std::vector<CrossingContour>& crossing) {
  const std::uint32_t a = width + 1;
  std::unordered_map<std::uint64_t, PieceRef> byEntry;
  std::size_t pieces = 0;
  for (const BandTrace& band : bands) pieces += band.Pieces.size();
  byEntry.reserve(pieces);
  const auto key = [](std::uint32_t v, unsigned d) { return std::uint64_t{v} * 16 + d; };
  for (std::uint32_t b = 0; b < bands.size(); ++b)
    for (std::uint32_t i = 0; i < bands[b].Pieces.size(); ++i)
      byEntry.emplace(key(bands[b].Pieces[i].Entry, bands[b].Pieces[i].EntryDirection), PieceRef{b, i});
  struct Cycle {
    std::uint32_t Start;
    unsigned Leaving;  // the directions in which it leaves Start
    std::vector<std::uint32_t> Vertices;
  };
  std::vector<Cycle> cycles;
  std::vector<std::vector<std::uint8_t>> seen(bands.size());
  for (std::uint32_t b = 0; b < bands.size(); ++b) seen[b].assign(bands[b].Pieces.size(), 0);
  for (std::uint32_t b0 = 0; b0 < bands.size(); ++b0)
    for (std::uint32_t i0 = 0; i0 < bands[b0].Pieces.size(); ++i0) {
      if (seen[b0][i0]) continue;
      Cycle cycle{0xFFFFFFFFu, 0, {}};
      PieceRef at{b0, i0};
      while (!seen[at.Band][at.Index]) {
        seen[at.Band][at.Index] = 1;
        const BandTrace& band = bands[at.Band];
        const Piece& piece = band.Pieces[at.Index];
        cycle.Start = std::min(cycle.Start, piece.Lowest);
        cycle.Vertices.insert(cycle.Vertices.end(), band.PieceVertices.begin() + piece.Begin,
                              band.PieceVertices.begin() + piece.End);
        const auto next = byEntry.find(key(piece.Exit, piece.ExitDirection));
        if (next == byEntry.end()) return false;  // not a grid of closed contours
        at = next->second;
      }
      const std::size_t n = cycle.Vertices.size();
      for (std::size_t j = 0; j < n; ++j)
        if (cycle.Vertices[j] == cycle.Start) cycle.Leaving |= cycle.Vertices[(j + 1) % n] == cycle.Start + 1 ? 1u : 2u;
      cycles.push_back(std::move(cycle));
    }
  // Which directions leave each start vertex on cycles that start there, crossing or not.
  std::unordered_map<std::uint32_t, unsigned> leaving;
  for (const Cycle& c : cycles) leaving[c.Start] |= c.Leaving;
  const auto bandOf = [&](std::uint32_t v) {
    const std::uint32_t row = v / a;
    std::size_t b = 0;
    while (bands[b].EndRow <= row) ++b;
    return b;
  };
  const auto starts = [](const std::vector<std::uint32_t>& sorted, std::uint32_t v) {
    return std::binary_search(sorted.begin(), sorted.end(), v);
  };
  for (Cycle& c : cycles) {
    const BandTrace& band = bands[bandOf(c.Start)];
    // A band's own outer contour starting here took x+1: it was left unwalked for it.
    const auto own = std::lower_bound(band.Outer.begin(), band.Outer.end(), c.Start,
                                      [](const ContourRecord& r, std::uint32_t v) { return r.Start < v; });
    const bool ownOuter = own != band.Outer.end() && own->Start == c.Start;
    const bool xUnwalked = (leaving[c.Start] & 1) != 0 || ownOuter;
    const bool hole = (c.Leaving & 2) != 0 && xUnwalked;
    if ((c.Leaving & 1) != 0 && (c.Leaving & 2) == 0 && starts(band.OuterFromAbove, c.Start)) return false;
    const unsigned first = hole ? 2 : ((c.Leaving & 1) ? 1 : 2);
    crossing.push_back({c.Start, !hole, first, std::move(c.Vertices), {}, 0, NoPixel, 0, 0});
  }
  // Each contour turned to start with its first step and, if outer, measured: the long ones
  // are most of the join, so the threads share them.
  ForEachBand(std::uint32_t(bands.size()), [&](std::uint32_t b) {
    for (std::size_t i = b; i < crossing.size(); i += bands.size()) {
      CrossingContour& c = crossing[i];
      const unsigned first = c.First;
      const std::size_t n = c.Vertices.size();
      std::size_t from = 0;
      while (!(c.Vertices[from] == c.Start && (c.Vertices[(from + 1) % n] == c.Start + 1 ? 1u : 2u) == first)) ++from;
      std::rotate(c.Vertices.begin(), c.Vertices.begin() + std::ptrdiff_t(from), c.Vertices.end());
      if (c.Outer) MeasureListedOuter(width, c);
    }
  });
  std::sort(crossing.begin(), crossing.end(),
            [](const CrossingContour& l, const CrossingContour& r) { return l.Start < r.Start; });
  return true;
}

// Calls fn(record or crossing contour) for every contour of one kind in order of start
// vertex: each band's own, which its raster scan found in order, merged with the crossing ones.
template <class Fn>
void InStartOrder(std::vector<BandTrace>& bands, std::vector<ContourRecord> BandTrace::*list,
                  std::vector<CrossingContour>& crossing, bool outer, Fn&& fn) {
  std::size_t c = 0;
  const auto nextCrossing = [&] {
    while (c < crossing.size() && crossing[c].Outer != outer) ++c;
  };
  nextCrossing();
  for (BandTrace& band : bands)
    for (ContourRecord& r : band.*list) {
      for (; c < crossing.size() && crossing[c].Start < r.Start; ++c, nextCrossing()) fn(nullptr, &crossing[c]);
      fn(&r, nullptr);
    }
  for (; c < crossing.size(); ++c, nextCrossing()) fn(nullptr, &crossing[c]);
}

}  // namespace

void TraceContoursInBands(Segmenter& s, int threads, std::uint32_t minBandRows) {
  const std::uint32_t rows = s.Height + 1, a = s.Width + 1;
  const std::uint32_t most = std::max<std::uint32_t>(1, rows / std::max<std::uint32_t>(1, minBandRows));
  const std::uint32_t count = std::min<std::uint32_t>(std::uint32_t(std::max(threads, 1)), most);
  if (count <= 1 || s.Width == 0 || s.Height == 0) return TraceContours(s, 1);
  std::vector<BandTrace> bands(count);
  for (std::uint32_t b = 0; b < count; ++b) {
    bands[b].FirstRow = std::uint32_t(std::uint64_t{rows} * b / count);
    bands[b].EndRow = std::uint32_t(std::uint64_t{rows} * (b + 1) / count);
  }
  std::uint8_t* grid = s.CrackGrid.data();
  const MoveTable moves = MakeMoves(s.Width);
  const std::uint8_t* blocks =
      s.CrackBlocks.size() == std::size_t{CrackBlockRow(s.Width)} * rows ? s.CrackBlocks.data() : nullptr;
  ForEachBand(count, [&](std::uint32_t b) { MeasureBand(grid, blocks, moves, a, rows, bands[b]); });
  std::vector<CrossingContour> crossing;
  if (!JoinPieces(bands, s.Width, crossing)) {
    // Every crack has moved to the high nibble: put them back and walk in raster order.
    for (std::uint8_t& mask : s.CrackGrid) mask = std::uint8_t(mask >> 4);
    return TraceContours(s, 1);
  }
  const std::size_t capacity = std::size_t(s.ContourCapacity);
  StartLists(s.OuterContourVertices, s.OuterContourStart, capacity);
  StartLists(s.InnerContourVertices, s.InnerContourStart, capacity);
  StartLists(s.BoundaryPixels, s.BoundaryPixelStart, capacity);
  s.SegmentArea.clear();
  // Positions in order of start vertex; a segment's first boundary entry is dropped when it
  // repeats the last inside pixel of the segment before, as the plain walk's test spans them.
  std::uint32_t vertexAt = 0, boundaryAt = 0;
  std::uint32_t before = NoPixel;
  InStartOrder(bands, &BandTrace::Outer, crossing, true, [&](ContourRecord* r, CrossingContour* c) {
    const std::uint32_t start = r ? r->Start : c->Start;
    const bool dropFirst = before != NoPixel && start - start / a == before;
    std::uint32_t entries;
    if (r) {
      r->VertexAt = vertexAt, r->BoundaryAt = boundaryAt, r->Before = before;
      vertexAt += r->Vertices;
      entries = r->Boundary - (dropFirst ? 1 : 0);
      before = r->LastPending;
      s.SegmentArea.push_back(r->Area);
    } else {
      // The first entry moved out by hand: GCC 12 takes an erase at the front here for a
      // write out of bounds when it builds for ThreadSanitizer.
      std::vector<std::uint32_t>& boundary = c->Boundary;
      if (dropFirst && !boundary.empty()) {
        std::copy(boundary.begin() + 1, boundary.end(), boundary.begin());
        boundary.pop_back();
      }
      c->VertexAt = vertexAt, c->BoundaryAt = boundaryAt;
      vertexAt += std::uint32_t(c->Vertices.size());
      entries = std::uint32_t(c->Boundary.size());
      before = c->LastPending;
      s.SegmentArea.push_back(c->Area);
    }
    boundaryAt += entries;
    s.OuterContourStart.push_back(vertexAt);
    s.BoundaryPixelStart.push_back(boundaryAt);
  });
  vertexAt = 0;
  InStartOrder(bands, &BandTrace::Inner, crossing, false, [&](ContourRecord* r, CrossingContour* c) {
    if (r) {
      r->VertexAt = vertexAt;
      vertexAt += r->Vertices;
    } else {
      c->VertexAt = vertexAt;
      vertexAt += std::uint32_t(c->Vertices.size());
    }
    s.InnerContourStart.push_back(vertexAt);
  });
  s.SegmentCount = std::uint32_t(s.OuterContourStart.size() - 1);
  s.InnerContourCount = std::uint32_t(s.InnerContourStart.size() - 1);
  std::uint32_t* outer = s.OuterContourVertices.data();
  std::uint32_t* inner = s.InnerContourVertices.data();
  std::uint32_t* boundary = s.BoundaryPixels.data();
  const std::uintptr_t ahead = std::uintptr_t{PrefetchRows} * a;
  ForEachBand(count, [&](std::uint32_t b) {
    BandTrace& band = bands[b];
    for (const ContourRecord& r : band.Outer)
      WriteContour<true>(grid, moves, a, r, outer + r.VertexAt, boundary + r.BoundaryAt, ahead);
    for (const ContourRecord& r : band.Inner) WriteContour<false>(grid, moves, a, r, inner + r.VertexAt, nullptr, ahead);
    for (const Piece& piece : band.Pieces)
      for (std::uint32_t j = piece.Begin; j < piece.End; ++j) {
        const std::uint32_t v = band.PieceVertices[j], next = j + 1 < piece.End ? band.PieceVertices[j + 1] : piece.Exit;
        grid[v] = std::uint8_t(grid[v] & ~(contour_walk::StepDirection(std::int64_t{next} - v, a) << 4));
      }
    // Every band copies its share of each crossing contour.
    const auto share = [&](const std::vector<std::uint32_t>& from, std::uint32_t* to) {
      const std::size_t begin = from.size() * b / count, end = from.size() * (b + 1) / count;
      std::copy(from.begin() + std::ptrdiff_t(begin), from.begin() + std::ptrdiff_t(end), to + begin);
    };
    for (const CrossingContour& c : crossing) {
      share(c.Vertices, (c.Outer ? outer : inner) + c.VertexAt);
      if (c.Outer) share(c.Boundary, boundary + c.BoundaryAt);
    }
  });
}
