// A segment's runs and pixel sums found piece by piece, for a segment too big for one thread:
// its pixel list cut at row starts (RowStartIndex), each piece measured on its own, perhaps
// on different threads and in any order. A run never crosses a row, so the pieces' runs in
// piece order are the segment's runs, and the integer sums of the pieces add up exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/pixel_runs.h"
#include "analysis/pixel_sums.h"
#include "base/release_storage.h"
#include "model/segmenter.h"

class PieceRuns {
 public:
  explicit PieceRuns(std::uint32_t pieces) : Runs(pieces), Sums(pieces) {}

  // Piece k, SegmentPixels[first .. end); each piece once.
  void Measure(const Segmenter& s, std::uint32_t k, std::uint32_t first, std::uint32_t end) {
    AppendPixelRuns(s, first, end, Runs[k]);
    Sums[k] = SumPixelRuns(s, Runs[k]);
  }

  // Once every piece is measured: the segment's runs, the pieces' own lists given back.
  std::vector<PixelRun> TakeRuns() {
    std::size_t total = 0;
    for (const std::vector<PixelRun>& piece : Runs) total += piece.size();
    std::vector<PixelRun> runs;
    runs.reserve(total);
    for (std::vector<PixelRun>& piece : Runs) {
      runs.insert(runs.end(), piece.begin(), piece.end());
      ReleaseStorage(piece);
    }
    return runs;
  }

  PixelSums Total() const {
    PixelSums t;
    for (const PixelSums& piece : Sums) t += piece;
    return t;
  }

 private:
  std::vector<std::vector<PixelRun>> Runs;
  std::vector<PixelSums> Sums;
};
