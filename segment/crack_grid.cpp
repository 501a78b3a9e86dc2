// Building the crack graph: from class boundaries, or for Edge Dif from colour differences.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/row_bands.h"
#include "model/settings.h"
#include "segment/trace.h"
#include "segment/trace_tables.h"
#include "segment/trace_walk.h"

namespace {

// Each vertex mask is gathered from the four cracks that meet there, rather than adding
// both ends of every crack: one store per vertex and no read-modify-write.
//   bit 1: the horizontal crack right of (x, y), between pixels (x, y-1) and (x, y);
//   bit 2: the vertical crack above (x, y), between pixels (x-1, y) and (x, y);
//   bit 4: the horizontal crack left of it, between (x-1, y-1) and (x-1, y);
//   bit 8: the vertical crack below it, between (x-1, y-1) and (x, y-1).
// Cracks::Row(x, y) tells whether pixels (x, y-1) and (x, y) are split (0 < y < Height),
// Cracks::Column(x, y) whether (x-1, y) and (x, y) are (0 < x < Width); the frame is
// always cracked. Cracks::Interior(out, y) may fill vertices 1 .. Width-1 of row y faster.
template <class Cracks>
std::uint8_t GatherMask(const Cracks& cracks, std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y) {
  const auto row = [&](std::int64_t cx) { return cx >= 0 && cx < w && (y == 0 || y == h || cracks.Row(std::uint32_t(cx), y)); };
  const auto column = [&](std::int64_t cy) {
    return cy >= 0 && cy < h && (x == 0 || x == w || cracks.Column(x, std::uint32_t(cy)));
  };
  return std::uint8_t(row(x) | column(y) << 1 | row(std::int64_t{x} - 1) << 2 | column(std::int64_t{y} - 1) << 3);
}

template <class Cracks>
void GatherMasks(Segmenter& s, const Cracks& cracks) {
  const std::uint32_t w = s.Width, h = s.Height, a = w + 1;
  std::uint8_t* grid = s.CrackGrid.data();
  for (std::uint32_t y = 0; y <= h; ++y) {
    std::uint8_t* out = grid + std::size_t{a} * y;
    if (y == 0 || y == h) {
      for (std::uint32_t x = 0; x <= w; ++x) out[x] = GatherMask(cracks, w, h, x, y);
      continue;
    }
    out[0] = GatherMask(cracks, w, h, 0, y);
    cracks.Interior(out, y);
    out[w] = GatherMask(cracks, w, h, w, y);
  }
}

struct ClassCracks {
  const std::uint32_t* Label;
  std::uint32_t W;
  bool Row(std::uint32_t x, std::uint32_t y) const { return Label[x + std::size_t{W} * (y - 1)] != Label[x + std::size_t{W} * y]; }
  bool Column(std::uint32_t x, std::uint32_t y) const { return Label[x - 1 + std::size_t{W} * y] != Label[x + std::size_t{W} * y]; }
  // The hot loop of tracing a class map: four vertices at a time in vector registers
  // (compiler vector extensions, so no instruction set is assumed), the rest one by one.
  void Interior(std::uint8_t* out, std::uint32_t y) const {
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    using Bytes = std::uint8_t __attribute__((vector_size(4)));
    const std::uint32_t* below = Label + std::size_t{W} * (y - 1);
    const std::uint32_t* above = below + W;
    const auto load = [](const std::uint32_t* p) {
      Lanes v;
      std::memcpy(&v, p, sizeof v);
      return v;
    };
    std::uint32_t x = 1;
    for (; x + 4 <= W; x += 4) {
      const Lanes b = load(below + x), bl = load(below + x - 1), u = load(above + x), ul = load(above + x - 1);
      const auto mask = ((b != u) & 1) | ((ul != u) & 2) | ((bl != ul) & 4) | ((bl != b) & 8);
      const Bytes bytes = __builtin_convertvector(mask, Bytes);
      std::memcpy(out + x, &bytes, sizeof bytes);
    }
    for (; x < W; ++x)
      out[x] = std::uint8_t((below[x] != above[x]) | (above[x - 1] != above[x]) << 1 | (below[x - 1] != above[x - 1]) << 2 |
                            (below[x - 1] != below[x]) << 3);
  }
};

// Edge Dif: a crack wherever the squared colour distance of the pair exceeds t. Both
// comparisons are strict, so a pair exactly at the threshold stays joined.
struct DifferenceCracks {
  const float* H;  // EdgeDiffH
  const float* V;  // EdgeDiffV
  std::uint32_t W, Height;
  float T;
  bool Row(std::uint32_t x, std::uint32_t y) const { return V[x + std::size_t{W} * (y - 1)] > T; }
  bool Column(std::uint32_t x, std::uint32_t y) const { return T < H[x - 1 + std::size_t{W - 1} * y]; }
  void Interior(std::uint8_t* out, std::uint32_t y) const {
    for (std::uint32_t x = 1; x < W; ++x) out[x] = GatherMask(*this, W, Height, x, y);
  }
};

// The mask bits (half-edges) of n grid vertices: 8 vertices at a time, summed per byte (at
// most 4 a word) for 60 words before the bytes are added up, a plain loop without the
// popcount instruction the baseline processor may lack.
std::uint64_t CountHalfEdges(const std::uint8_t* grid, std::size_t n) {
  constexpr std::uint64_t Ones = 0x0101010101010101ull;
  const std::size_t words = n / 8;
  std::uint64_t halfEdges = 0;
  for (std::size_t first = 0; first < words; first += 60) {
    const std::size_t end = std::min(words, first + 60);
    std::uint64_t lanes = 0;
    for (std::size_t w = first; w < end; ++w) {
      std::uint64_t eight;
      std::memcpy(&eight, grid + 8 * w, 8);
      eight &= 0x0F * Ones;
      eight = (eight & 0x05 * Ones) + ((eight >> 1) & 0x05 * Ones);
      eight = (eight & 0x03 * Ones) + ((eight >> 2) & 0x03 * Ones);
      lanes += eight;
    }
    lanes = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
    halfEdges += (lanes * 0x0001000100010001ull) >> 48;
  }
  for (std::size_t k = 8 * words; k < n; ++k) halfEdges += std::uint64_t(std::popcount(unsigned(grid[k] & 0x0F)));
  return halfEdges;
}

// Threshold classes, two rows at a time: Below holds the classes of pixel row y-1, Above
// those of row y, one byte (0 or 1) per pixel, while vertex row y is gathered.
struct ThresholdRowCracks {
  const std::uint8_t* Below;
  const std::uint8_t* Above;
  std::uint32_t W, Y;
  bool Row(std::uint32_t x, std::uint32_t) const { return Below[x] != Above[x]; }
  bool Column(std::uint32_t x, std::uint32_t cy) const {
    const std::uint8_t* classes = cy == Y ? Above : Below;
    return classes[x - 1] != classes[x];
  }
  // Classes are 0 or 1, so a byte's difference is its XOR and the four cracks' bits can be
  // shifted into place sixteen (SSE2) or eight vertices at a time without carrying over.
  // Returns the half-edges written, counted while the masks are still in registers.
  std::uint64_t Interior(std::uint8_t* out, std::uint32_t) const {
    std::uint64_t halfEdges = 0;
    std::uint32_t x = 1;
#ifdef __SSE2__
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; x + 16 <= W; x += 16) {
      const __m128i b = load(Below + x), bl = load(Below + x - 1), u = load(Above + x), ul = load(Above + x - 1);
      const __m128i bu = _mm_xor_si128(b, u), lu = _mm_xor_si128(ul, u);
      const __m128i lb = _mm_xor_si128(bl, ul), bb = _mm_xor_si128(bl, b);
      const __m128i mask = _mm_or_si128(_mm_or_si128(bu, _mm_slli_epi64(lu, 1)),
                                        _mm_or_si128(_mm_slli_epi64(lb, 2), _mm_slli_epi64(bb, 3)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), mask);
      // Each crack bit is one of the four 0/1 differences: their sum per byte is the count.
      const __m128i count = _mm_add_epi8(_mm_add_epi8(bu, lu), _mm_add_epi8(lb, bb));
      const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
      halfEdges += std::uint64_t(_mm_cvtsi128_si32(sums)) + std::uint64_t(_mm_extract_epi16(sums, 4));
    }
#else
    const auto load = [](const std::uint8_t* p) {
      std::uint64_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    };
    for (; x + 8 <= W; x += 8) {
      const std::uint64_t b = load(Below + x), bl = load(Below + x - 1), u = load(Above + x), ul = load(Above + x - 1);
      const std::uint64_t mask = (b ^ u) | (ul ^ u) << 1 | (bl ^ ul) << 2 | (bl ^ b) << 3;
      std::memcpy(out + x, &mask, sizeof mask);
      halfEdges += CountHalfEdges(out + x, 8);
    }
#endif
    for (; x < W; ++x) {
      const unsigned mask = unsigned((Below[x] ^ Above[x]) | (Above[x - 1] ^ Above[x]) << 1 |
                                     (Below[x - 1] ^ Above[x - 1]) << 2 | (Below[x - 1] ^ Below[x]) << 3);
      out[x] = std::uint8_t(mask);
      halfEdges += BitCount[mask];
    }
    return halfEdges;
  }
};

// Sixteen pixels at a time where SSE2 is there (every x86-64): an ordered comparison, so NaN
// is class 0 as in the scalar loop. The plane is read once per step and is larger than the
// caches; asking for it 8 KB ahead keeps the stream ahead of the loop (measured on 8 MP).
// The address is formed as an integer: near the end it lies past the plane.
constexpr std::uintptr_t PlanePrefetchAhead = 8192;

void ThresholdRow(const float* plane, float level, std::uint32_t w, std::uint8_t* classes) {
  std::uint32_t x = 0;
#ifdef __SSE2__
  const __m128 l = _mm_set1_ps(level);
  const __m128i one = _mm_set1_epi8(1);
  for (; x + 16 <= w; x += 16) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(plane + x) + PlanePrefetchAhead));
    const __m128i a = _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(plane + x), l));
    const __m128i b = _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(plane + x + 4), l));
    const __m128i c = _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(plane + x + 8), l));
    const __m128i d = _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(plane + x + 12), l));
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(classes + x), _mm_and_si128(bytes, one));
  }
#endif
  for (; x < w; ++x) classes[x] = plane[x] > level ? 1 : 0;
}

// The step of a plane value (Segmenter::DecisionStepPlane): monotone in the value, NaN in 0.
inline std::uint16_t StepOf(float v, float lo, float scale) {
  const float t = (v - lo) * scale;
  if (!(t >= 0.0f)) return 0;
  return t >= 65535.0f ? 65535 : std::uint16_t(t);
}

// ThresholdRow, also writing the row's steps.
void ThresholdAndStepRow(const float* plane, float level, float lo, float scale, std::uint32_t w, std::uint8_t* classes,
                         std::uint16_t* steps) {
  ThresholdRow(plane, level, w, classes);
  std::uint32_t x = 0;
#ifdef __SSE2__
  const __m128 l = _mm_set1_ps(lo), k = _mm_set1_ps(scale), zero = _mm_setzero_ps(), top = _mm_set1_ps(65535.0f);
  const __m128i half = _mm_set1_epi32(32768), flip = _mm_set1_epi16(std::int16_t(-32768));
  // max(NaN, 0) is 0: the second operand is taken when either is NaN. Without an unsigned
  // pack, the steps are packed less 32768 and their top bits flipped back.
  const auto step4 = [&](const float* p) {
    const __m128 t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(p), l), k), zero), top);
    return _mm_sub_epi32(_mm_cvttps_epi32(t), half);
  };
  for (; x + 8 <= w; x += 8) {
    const __m128i packed = _mm_xor_si128(_mm_packs_epi32(step4(plane + x), step4(plane + x + 4)), flip);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + x), packed);
  }
#endif
  for (; x < w; ++x) steps[x] = StepOf(plane[x], lo, scale);
}

// The classes of a row from its steps: above the level's step is class 1, below it class 0,
// and only a pixel in the level's own step compares its plane value.
void ThresholdRowBySteps(const std::uint16_t* steps, const float* plane, std::uint16_t levelStep, float level,
                         std::uint32_t w, std::uint8_t* classes) {
  std::uint32_t x = 0;
#ifdef __SSE2__
  const __m128i flip = _mm_set1_epi16(std::int16_t(-32768));
  const __m128i biasedLevel = _mm_set1_epi16(std::int16_t(levelStep ^ 0x8000u));
  const __m128i exact = _mm_set1_epi16(std::int16_t(levelStep)), one = _mm_set1_epi8(1);
  const auto load = [](const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  for (; x + 16 <= w; x += 16) {
    const __m128i v0 = load(steps + x), v1 = load(steps + x + 8);
    // Unsigned halves compared as signed ones with their top bits flipped.
    const __m128i above = _mm_packs_epi16(_mm_cmpgt_epi16(_mm_xor_si128(v0, flip), biasedLevel),
                                          _mm_cmpgt_epi16(_mm_xor_si128(v1, flip), biasedLevel));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(classes + x), _mm_and_si128(above, one));
    const __m128i ties = _mm_packs_epi16(_mm_cmpeq_epi16(v0, exact), _mm_cmpeq_epi16(v1, exact));
    for (unsigned tie = unsigned(_mm_movemask_epi8(ties)); tie != 0; tie &= tie - 1) {
      const std::uint32_t at = x + unsigned(std::countr_zero(tie));
      classes[at] = plane[at] > level ? 1 : 0;
    }
  }
#endif
  for (; x < w; ++x)
    classes[x] = steps[x] > levelStep ? 1 : steps[x] < levelStep ? 0 : (plane[x] > level ? 1 : 0);
}

// How a band reads the plane's rows: from the steps, or from the floats writing the steps.
struct PlaneReading {
  const float* Plane;
  float Level;
  std::uint16_t* Steps;  // null: the floats alone
  bool StepsMade;        // the steps describe the plane already
  float Lo, Scale;
  std::uint16_t LevelStep;
  // Row y into classes; `own` rows are this band's, whose steps it writes.
  void Row(std::uint32_t w, std::uint32_t y, std::uint8_t* classes, bool own) const {
    const std::size_t at = std::size_t{w} * y;
    if (Steps && StepsMade)
      ThresholdRowBySteps(Steps + at, Plane + at, LevelStep, Level, w, classes);
    else if (Steps && own)
      ThresholdAndStepRow(Plane + at, Level, Lo, Scale, w, classes, Steps + at);
    else
      ThresholdRow(Plane + at, Level, w, classes);
  }
};

// The planes the current distance measure builds; a plane that is missing or of another
// size is left out rather than read past its end.
std::vector<const float*> DistancePlanes(const Segmenter& s, int measure) {
  const int count = DistancePlaneCount(measure);
  std::vector<const float*> planes;
  for (int c = 0; c < count; ++c)
    if (s.Channel[c].size() == s.PixelCount) planes.push_back(s.Channel[c].data());
  return planes;
}

// Every step of a walk consumes one half-edge of the grid, so no contour list can hold more
// entries than the grid has half-edges. Sizing the lists by that count instead of by four per
// pixel saves most of their memory; it is rounded up to an eighth of the pixels so that
// successive traces of a drag mostly find their lists the right size already.
std::int32_t ContourCapacityFor(std::uint64_t halfEdges, std::uint32_t pixels) {
  const std::uint64_t step = std::max<std::uint64_t>(pixels / 8, 1024);
  return std::int32_t((halfEdges + step - 1) / step * step);
}

}  // namespace

void ComputeEdgeDifferences(Segmenter& s, int distanceMeasure) {
  const std::uint32_t w = s.Width, h = s.Height;
  const std::vector<const float*> planes = DistancePlanes(s, distanceMeasure);
  float lo = 1e8f, hi = 0.0f;
  const auto distance = [&](std::size_t p, std::size_t q) {
    double sum = 0;
    for (const float* c : planes) {
      const double d = double(c[p]) - double(c[q]);
      sum += d * d;
    }
    const float value = float(sum);
    lo = std::min(lo, value);
    hi = std::max(hi, value);
    return value;
  };
  s.EdgeDiffH.assign(std::size_t{w > 0 ? w - 1 : 0} * h, 0.0f);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x + 1 < w; ++x) {
      const std::size_t p = x + std::size_t{w} * y;
      s.EdgeDiffH[x + std::size_t{w - 1} * y] = distance(p, p + 1);
    }
  s.EdgeDiffV.assign(std::size_t{w} * (h > 0 ? h - 1 : 0), 0.0f);
  for (std::uint32_t x = 0; x < w; ++x)
    for (std::uint32_t y = 0; y + 1 < h; ++y) {
      const std::size_t p = x + std::size_t{w} * y;
      s.EdgeDiffV[p] = distance(p, p + w);
    }
  s.EdgeDiffMin = lo;
  s.EdgeDiffMax = hi;
}

void PruneDeadEnds(Segmenter& s) {
  const std::uint32_t w = s.Width, h = s.Height;
  const std::int64_t a = std::int64_t{w} + 1;
  const auto step = VertexSteps<std::int64_t>(a);
  std::uint8_t* grid = s.CrackGrid.data();
  // Frame vertices always keep two frame cracks, so dead ends are interior and a chain
  // that reaches the frame stops there.
  for (std::uint32_t x = 1; x < w; ++x)
    for (std::uint32_t y = 1; y < h; ++y) {
      std::int64_t v = x + a * y;
      if (BitCount[grid[v]] != 1) continue;
      unsigned d = unsigned(grid[v]);
      // Every vertex passed has one crack back and one onward; TurnOrder tries "back" last.
      do {
        d = TurnOrder[TurnOrderRow[d] + grid[v]];
        grid[v] = 0;
        v += step[d];
      } while (BitCount[grid[v]] == 2);
      grid[v] = std::uint8_t(grid[v] - OppositeDirection[d]);
    }
}

void BuildCrackGrid(Segmenter& s, const AnalysisOptions& options) {
  const std::size_t vertices = (std::size_t{s.Width} + 1) * (std::size_t{s.Height} + 1);
  s.CrackGrid.resize(vertices);  // every entry is written below
  std::vector<std::uint8_t>().swap(s.CrackBlocks);
  const bool edgeDif = options.SegmentMethod == MethodEdgeDif && !options.TraceLabels;
  if (edgeDif) {
    ComputeEdgeDifferences(s, options.DistanceMeasure);
    const double f = options.ThresholdFraction;
    const float t = float(double(s.EdgeDiffMin) + (double(s.EdgeDiffMax) - double(s.EdgeDiffMin)) * f * f);
    GatherMasks(s, DifferenceCracks{s.EdgeDiffH.data(), s.EdgeDiffV.data(), s.Width, s.Height, t});
  } else {
    // A method that left no classes leaves one class.
    if (s.LabelMap.size() != s.PixelCount) s.LabelMap.assign(s.PixelCount, 0);
    GatherMasks(s, ClassCracks{s.LabelMap.data(), s.Width});
  }
  if (edgeDif) PruneDeadEnds(s);
  s.ContourCapacity = ContourCapacityFor(CountHalfEdges(s.CrackGrid.data(), s.CrackGrid.size()), s.PixelCount);
}

namespace {

// Grid rows [first, end) of BuildThresholdCrackGrid; each needs the classes of the pixel rows
// below and above it only, so bands of rows are independent.
// Returns the half-edges of the rows written.
std::uint64_t BuildThresholdGridRows(Segmenter& s, const PlaneReading& reading, std::uint32_t first, std::uint32_t end) {
  const std::uint32_t w = s.Width, h = s.Height, a = w + 1;
  std::vector<std::uint8_t> rows(2 * std::size_t{w}, 0);
  std::uint8_t* below = rows.data();
  std::uint8_t* above = below + w;
  if (first > 0) reading.Row(w, first - 1, below, false);
  std::uint64_t halfEdges = 0;
  for (std::uint32_t y = first; y < end; ++y) {
    if (y < h) reading.Row(w, y, above, true);
    const ThresholdRowCracks cracks{below, above, w, y};
    std::uint8_t* out = s.CrackGrid.data() + std::size_t{a} * y;
    if (y == 0 || y == h) {
      for (std::uint32_t x = 0; x <= w; ++x) out[x] = GatherMask(cracks, w, h, x, y);
      halfEdges += CountHalfEdges(out, a);
    } else {
      out[0] = GatherMask(cracks, w, h, 0, y);
      out[w] = GatherMask(cracks, w, h, w, y);
      halfEdges += cracks.Interior(out, y);
      halfEdges += std::uint64_t(BitCount[out[0]] + BitCount[out[w]]);
    }
    // The row is still in the nearest cache: mark its runs of 64 vertices that have cracks.
    std::uint8_t* blocks = s.CrackBlocks.data() + std::size_t{CrackBlockRow(w)} * y;
    std::uint32_t x = 0, i = 0;
    for (; x + 64 <= a; x += 64, ++i) {
      std::uint64_t words[8];
      std::memcpy(words, out + x, sizeof words);
      const std::uint64_t any = (words[0] | words[1]) | (words[2] | words[3]) | (words[4] | words[5]) | (words[6] | words[7]);
      blocks[i] = any != 0;
    }
    if (x < a) {
      std::uint8_t any = 0;
      for (; x < a; ++x) any |= out[x];
      blocks[i] = any;
    }
    std::swap(below, above);
  }
  return halfEdges;
}

}  // namespace

void BuildThresholdCrackGrid(Segmenter& s, float level, int threads, bool keepSteps) {
  const std::uint32_t a = s.Width + 1, h = s.Height;
  s.CrackGrid.resize(std::size_t{a} * (std::size_t{h} + 1));  // every entry is written below
  s.CrackBlocks.resize(std::size_t{CrackBlockRow(s.Width)} * (std::size_t{h} + 1));  // and here
  Segmenter::DecisionStepPlane& steps = s.DecisionSteps;
  const bool made = steps.Of == s.DecisionPlane.data() && steps.Size == s.DecisionPlane.size() &&
                    steps.Steps.size() == s.PixelCount && s.PixelCount > 0;
  PlaneReading reading{s.DecisionPlane.data(), level, nullptr, made, steps.Lo, steps.Scale, 0};
  // A NaN level puts every pixel in class 0, which no step tells.
  if (made && level == level) {
    reading.Steps = steps.Steps.data();
  } else if (!made && keepSteps && level == level) {
    const float lo = s.DecisionMin, range = s.DecisionMax - s.DecisionMin, scale = 65536.0f / range;
    if (std::isfinite(lo) && std::isfinite(range) && range > 0 && std::isfinite(scale)) {
      ForgetDecisionSteps(s);
      steps.Steps.resize(s.PixelCount);  // every entry is written below
      steps.Lo = lo, steps.Scale = scale;
      reading = {s.DecisionPlane.data(), level, steps.Steps.data(), false, lo, scale, 0};
    }
  }
  reading.LevelStep = StepOf(level, reading.Lo, reading.Scale);
  std::atomic<std::uint64_t> halfEdges{0};
  ForEachRowBand(h + 1, threads, MinBandRows(s.Width), [&](std::uint32_t first, std::uint32_t end) {
    halfEdges += BuildThresholdGridRows(s, reading, first, end);
  });
  if (reading.Steps && !made) {
    steps.Of = s.DecisionPlane.data();
    steps.Size = s.DecisionPlane.size();
  }
  s.ContourCapacity = ContourCapacityFor(halfEdges.load(), s.PixelCount);
}
