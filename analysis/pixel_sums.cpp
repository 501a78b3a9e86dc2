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
// 16 pixels (48 bytes, three vectors) at a time. Byte j of the 48 is channel j % 3, so each
// vector has a fixed mask per channel: sums by sum-of-absolute-differences with zero on the
// masked bytes, squares by multiply-add of the masked 16-bit halves with themselves. The
// sums are exact integers, so their order does not matter.
// The channel masks of the three vectors: bytes of channel k, as bytes and as 16-bit halves.
struct ChannelMasks {
  alignas(16) std::uint8_t Bytes[3][3][16];
  alignas(16) std::uint16_t Low[3][3][8], High[3][3][8];
  constexpr ChannelMasks() : Bytes{}, Low{}, High{} {
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 16; ++j) {
          const bool own = (16 * v + j) % 3 == k;
          Bytes[v][k][j] = own ? 0xFF : 0;
          (j < 8 ? Low[v][k][j] : High[v][k][j - 8]) = own ? 0xFFFF : 0;
        }
  }
};
constexpr ChannelMasks Masks;

__m128i Load(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }

// The running sums of one call, each in a register of its own: kept in arrays indexed by
// channel they lived in memory, and every block waited on their stores.
struct VectorSums {
  __m128i B, G, All;       // byte sums, two 64-bit lanes each
  __m128i BB, GG, AllAll;  // square sums of the current stretch, four 32-bit lanes each
};

// Vector v (0, 1, 2) of a block of 16 pixels, at `bytes`.
template <int V>
inline __attribute__((always_inline)) void AddVector(const std::uint8_t* bytes, VectorSums& t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i low = _mm_unpacklo_epi8(x, zero), high = _mm_unpackhi_epi8(x, zero);
  // Blue and green masked, and all three together: red is what they leave.
  t.B = _mm_add_epi64(t.B, _mm_sad_epu8(_mm_and_si128(x, Load(Masks.Bytes[V][0])), zero));
  t.G = _mm_add_epi64(t.G, _mm_sad_epu8(_mm_and_si128(x, Load(Masks.Bytes[V][1])), zero));
  t.All = _mm_add_epi64(t.All, _mm_sad_epu8(x, zero));
  t.BB = _mm_add_epi32(t.BB, _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(low, Load(Masks.Low[V][0])), low),
                                           _mm_madd_epi16(_mm_and_si128(high, Load(Masks.High[V][0])), high)));
  t.GG = _mm_add_epi32(t.GG, _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(low, Load(Masks.Low[V][1])), low),
                                           _mm_madd_epi16(_mm_and_si128(high, Load(Masks.High[V][1])), high)));
  t.AllAll = _mm_add_epi32(t.AllAll, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
}

std::uint64_t LaneSum64(__m128i v) {
  alignas(16) std::uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[0] + lanes[1];
}

std::uint64_t LaneSum32(__m128i v) {
  alignas(16) std::uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}

void AddColours(const std::uint8_t* q, std::size_t n, ColourSums& c) {
  if (n < 16) return AddColoursOneByOne(q, n, c);
  const __m128i zero = _mm_setzero_si128();
  VectorSums t{zero, zero, zero, zero, zero, zero};
  while (n >= 16) {
    // Each 32-bit square lane gains at most 12 * 255^2 per block of 16 pixels: 4096 blocks
    // stay below 2^32.
    const std::size_t blocks = std::min<std::size_t>(n / 16, 4096);
    t.BB = t.GG = t.AllAll = zero;
    for (std::size_t i = 0; i < blocks; ++i, q += 48) {
      AddVector<0>(q, t);
      AddVector<1>(q + 16, t);
      AddVector<2>(q + 32, t);
    }
    n -= 16 * blocks;
    const std::uint64_t bb = LaneSum32(t.BB), gg = LaneSum32(t.GG), all = LaneSum32(t.AllAll);
    c.BB += bb, c.GG += gg, c.RR += all - bb - gg;
  }
  const std::uint64_t b = LaneSum64(t.B), g = LaneSum64(t.G), all = LaneSum64(t.All);
  c.B += b, c.G += g, c.R += all - b - g;
  AddColoursOneByOne(q, n, c);
}
#else
void AddColours(const std::uint8_t* q, std::size_t n, ColourSums& c) { AddColoursOneByOne(q, n, c); }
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
  for (std::uint32_t i = begin; i < end; ++i) {
    const std::uint32_t p = s.SegmentPixels[i];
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
  const std::uint8_t* bgr = s.PackedImage.data();
  // Every run starts on a new row, far from the bytes of the last: they are asked for a few
  // runs ahead.
  constexpr std::size_t Ahead = 4;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k + Ahead < runs.size()) __builtin_prefetch(bgr + 3 * std::size_t{runs[k + Ahead].P0});
    const std::uint64_t y = runs[k].Y, x0 = runs[k].X0, n = runs[k].Length;
    // sum x = n*x0 + sum k, sum x*x = n*x0^2 + 2*x0*sum k + sum k^2 over k = 0 .. n-1.
    const std::uint64_t k1 = n % 2 == 0 ? n / 2 * (n - 1) : (n - 1) / 2 * n;
    const std::uint64_t sumX = n * x0 + k1;
    t.X += sumX, t.XX += n * x0 * x0 + 2 * x0 * k1 + SumOfSquaresBelow(n);
    t.Y += n * y, t.YY += n * y * y, t.XY += y * sumX;
    AddColours(bgr + 3 * std::size_t{runs[k].P0}, n, colours);
  }
  t.B = colours.B, t.G = colours.G, t.R = colours.R, t.BB = colours.BB, t.GG = colours.GG, t.RR = colours.RR;
  return t;
}
