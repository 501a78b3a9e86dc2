#include "analysis/pixel_sums.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/features.h"
#include "analysis/pixel_runs.h"

namespace {

struct ColourSums {
  std::uint64_t B = 0, G = 0, R = 0, BB = 0, GG = 0, RR = 0;
};

void AddColoursOneByOne(const std::uint8_t* q, std::size_t n, ColourSums& c) {
  std::uint64_t b = 0, g = 0, r = 0, bb = 0, gg = 0, rr = 0;
  for (const std::uint8_t* end = q + 3 * n; q != end; q += 3) {
    const std::uint32_t qb = q[0], qg = q[1], qr = q[2];
    b += qb, g += qg, r += qr, bb += qb * qb, gg += qg * qg, rr += qr * qr;
  }
  c.B += b, c.G += g, c.R += r, c.BB += bb, c.GG += gg, c.RR += rr;
}

#if defined(__SSE2__)
// 16 pixels (48 bytes, three vectors) at a time. A run starts on a pixel, so byte j of every
// block belongs to channel j % 3 wherever the run lies: each of the 48 byte positions is
// summed on its own, across all runs of a segment, and the positions are shared out to the
// channels only when the segment is done (or before a 16-bit lane could overflow). Masking
// every vector by channel as it is read cost twice the instructions. The sums are exact
// integers, so their order does not matter.
class ColourAccumulator {
 public:
  explicit ColourAccumulator(ColourSums& sums) : Sums(sums) {}

  void Add(const std::uint8_t* q, std::size_t n) {
    for (std::size_t blocks = n / 16; blocks > 0;) {
      const std::size_t take = std::min(blocks, MaximumPending - Pending);
      AddBlocks<0>(q, take), AddBlocks<1>(q, take), AddBlocks<2>(q, take);
      q += 48 * take, blocks -= take, Pending += take;
      if (Pending == MaximumPending) Flush();
    }
    AddColoursOneByOne(q, n % 16, Sums);
  }

  // The position sums into the channel sums, and the positions back to zero: at the end, and
  // before a 16-bit lane could overflow.
  void Flush() {
    if (Pending == 0) return;
    std::uint64_t sum[3] = {}, square[3] = {};
    for (int v = 0; v < 3; ++v) {
      alignas(16) std::uint16_t sums[16];
      alignas(16) std::uint32_t evens[8], boths[8];
      const Position& t = Positions[v];
      _mm_store_si128(reinterpret_cast<__m128i*>(sums), t.SumLow);
      _mm_store_si128(reinterpret_cast<__m128i*>(sums + 8), t.SumHigh);
      _mm_store_si128(reinterpret_cast<__m128i*>(evens), t.EvenLow);
      _mm_store_si128(reinterpret_cast<__m128i*>(evens + 4), t.EvenHigh);
      _mm_store_si128(reinterpret_cast<__m128i*>(boths), t.BothLow);
      _mm_store_si128(reinterpret_cast<__m128i*>(boths + 4), t.BothHigh);
      for (int j = 0; j < 16; ++j) sum[(16 * v + j) % 3] += sums[j];
      for (int i = 0; i < 8; ++i) {
        square[(16 * v + 2 * i) % 3] += evens[i];
        square[(16 * v + 2 * i + 1) % 3] += boths[i] - evens[i];
      }
    }
    Sums.B += sum[0], Sums.G += sum[1], Sums.R += sum[2];
    Sums.BB += square[0], Sums.GG += square[1], Sums.RR += square[2];
    const __m128i zero = _mm_setzero_si128();
    for (Position& t : Positions) t = {zero, zero, zero, zero, zero, zero};
    Pending = 0;
  }

 private:
  // A 16-bit byte-sum lane gains at most 255 a block.
  static constexpr std::size_t MaximumPending = 256;
  // The running sums of the byte positions of vector v of a block: byte sums in 16-bit
  // lanes, and from the pairs of 16-bit halves multiplied and added, the squares of the
  // even positions and of both positions in 32-bit lanes (the odd ones are the difference).
  struct Position {
    __m128i SumLow, SumHigh, EvenLow, EvenHigh, BothLow, BothHigh;
  };

  // Vector v of `blocks` blocks from q, in a loop of its own: the three vectors' sums
  // together would not fit the registers.
  template <int V>
  void AddBlocks(const std::uint8_t* q, std::size_t blocks) {
    const __m128i zero = _mm_setzero_si128(), even = _mm_set1_epi32(0xFFFF);
    Position t = Positions[V];
    for (const std::uint8_t *bytes = q + 16 * V, *end = bytes + 48 * blocks; bytes != end; bytes += 48) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      const __m128i low = _mm_unpacklo_epi8(x, zero), high = _mm_unpackhi_epi8(x, zero);
      t.SumLow = _mm_add_epi16(t.SumLow, low);
      t.SumHigh = _mm_add_epi16(t.SumHigh, high);
      t.EvenLow = _mm_add_epi32(t.EvenLow, _mm_madd_epi16(_mm_and_si128(low, even), low));
      t.EvenHigh = _mm_add_epi32(t.EvenHigh, _mm_madd_epi16(_mm_and_si128(high, even), high));
      t.BothLow = _mm_add_epi32(t.BothLow, _mm_madd_epi16(low, low));
      t.BothHigh = _mm_add_epi32(t.BothHigh, _mm_madd_epi16(high, high));
    }
    Positions[V] = t;
  }

  ColourSums& Sums;
  Position Positions[3] = {};
  std::size_t Pending = 0;  // blocks in Positions
};
#else
class ColourAccumulator {
 public:
  explicit ColourAccumulator(ColourSums& sums) : Sums(sums) {}
  void Add(const std::uint8_t* q, std::size_t n) { AddColoursOneByOne(q, n, Sums); }
  void Flush() {}

 private:
  ColourSums& Sums;
};
#endif

// sum of k*k for k = 0 .. n-1, exact modulo 2^64 like the per-pixel sums: each factor is
// divided by what it holds of 2 and 3 before the product is formed.
std::uint64_t SumOfSquaresBelow(std::uint64_t n) {
  if (n == 0) return 0;
  std::uint64_t a = n - 1, b = n, c = 2 * n - 1;
  (a % 2 == 0 ? a : b) /= 2;
  (a % 3 == 0 ? a : b % 3 == 0 ? b : c) /= 3;
  return a * b * c;
}

}  // namespace

PixelSums SumPixelByPixel(const Segmenter& s, std::uint32_t seg) {
  PixelSums t;
  const std::uint8_t* bgr = s.PackedImage.data();
  const std::uint32_t begin = s.SegmentPixelStart[seg], end = s.SegmentPixelStart[seg + 1];
  if (begin == end) return t;
  PixelRowTracker rows(s.Width, s.SegmentPixels[begin]);
  // The segments summed this way are small or ragged, their pixels a few on each of many
  // rows, and nearly every colour byte read missed the cache: the bytes of the pixels a
  // little further on in the list (the next segments' too) are asked for ahead.
  constexpr std::uint32_t Ahead = 16;
  const std::uint32_t* pixels = s.SegmentPixels.data();
  const std::uint32_t listed = s.SegmentPixelStart.back();
  for (std::uint32_t i = begin; i < end; ++i) {
    if (i + Ahead < listed) __builtin_prefetch(bgr + 3 * std::size_t{pixels[i + Ahead]});
    const std::uint32_t p = pixels[i];
    const std::uint64_t x = rows.Column(p), y = rows.Row;
    const std::uint64_t b = bgr[3 * std::size_t{p}], g = bgr[3 * std::size_t{p} + 1], r = bgr[3 * std::size_t{p} + 2];
    t.X += x, t.Y += y, t.XX += x * x, t.YY += y * y, t.XY += x * y;
    t.B += b, t.G += g, t.R += r, t.BB += b * b, t.GG += g * g, t.RR += r * r;
  }
  return t;
}

// The same sums a row run at a time: positions in closed form, colours from contiguous bytes.
PixelSums SumPixelRuns(const Segmenter& s, std::uint32_t seg) {
  std::vector<PixelRun> runs;
  CollectPixelRuns(s, seg, runs);
  return SumPixelRuns(s, runs);
}

PixelSums SumPixelRuns(const Segmenter& s, std::span<const PixelRun> runs) {
  PixelSums t;
  ColourSums colours;
  ColourAccumulator adder(colours);
  const std::uint8_t* bgr = s.PackedImage.data();
  // Every run starts on a new row, far from the bytes of the last: every line of them is
  // asked for a few runs ahead (the first line alone left the reads of the rest waiting).
  constexpr std::size_t Ahead = 4;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k + Ahead < runs.size()) {
      const std::uint8_t* first = bgr + 3 * std::size_t{runs[k + Ahead].P0};
      for (std::size_t at = 0, bytes = 3 * std::size_t{runs[k + Ahead].Length}; at < bytes; at += 64)
        __builtin_prefetch(first + at);
    }
    const std::uint64_t y = runs[k].Y, x0 = runs[k].X0, n = runs[k].Length;
    // sum x = n*x0 + sum k, sum x*x = n*x0^2 + 2*x0*sum k + sum k^2 over k = 0 .. n-1.
    const std::uint64_t k1 = n % 2 == 0 ? n / 2 * (n - 1) : (n - 1) / 2 * n;
    const std::uint64_t sumX = n * x0 + k1;
    t.X += sumX, t.XX += n * x0 * x0 + 2 * x0 * k1 + SumOfSquaresBelow(n);
    t.Y += n * y, t.YY += n * y * y, t.XY += y * sumX;
    adder.Add(bgr + 3 * std::size_t{runs[k].P0}, n);
  }
  adder.Flush();
  t.B = colours.B, t.G = colours.G, t.R = colours.R, t.BB = colours.BB, t.GG = colours.GG, t.RR = colours.RR;
  return t;
}
