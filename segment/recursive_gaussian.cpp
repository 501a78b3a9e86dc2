// The one blur of the program: a recursive (IIR) approximation of a Gaussian, run forwards
// and backwards along every row and then every column. Each sample costs the same few
// multiply-adds whatever the scale, so a pre-blur dragged to a large sigma stays interactive.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "segment/channels.h"

namespace {

// The poles of the filter for one scale: a real pole e and a complex pole c + i*s.
// Computed in double, kept as float like every other stored coefficient.
struct GaussianPoles {
  float C, S, E;
};

GaussianPoles PolesForScale(float sigma) {
  const double scale = sigma;
  const double omega = 1.475 / scale;
  const double radius = std::exp(-1.512 / scale);
  return {float(radius * std::cos(omega)), float(radius * std::sin(omega)), float(std::exp(-1.556 / scale))};
}

// Output weights of the real-pole state and of the real and imaginary parts of the
// complex-pole state, and the weight of the centre sample that both passes counted.
constexpr double RealWeight = 1.898;
constexpr double ComplexRealWeight = -0.8929;
constexpr double ComplexImagWeight = 1.021;
constexpr double CentreCorrection = 1.01;

// Many lines are filtered side by side: sample j of line l sits at [j*lines + l]. The
// recursion runs along j, so neighbouring lines are independent and the inner loop over l
// keeps the processor busy instead of waiting on one chain of states; a column pass reads
// the plane row by row, in memory order.
struct LineStates {
  std::vector<double> Y, U, V;
  explicit LineStates(std::size_t lines) : Y(lines), U(lines), V(lines) {}
  void Reset() {
    std::fill(Y.begin(), Y.end(), 0.0);
    std::fill(U.begin(), U.end(), 0.0);
    std::fill(V.begin(), V.end(), 0.0);
  }
};

// One step of a pass along one line: the states advance by the sample x and give the pass
// output. The states start at 0, as if the signal were 0 outside the image.
struct PassStep {
  double C, S, E;
  explicit PassStep(const GaussianPoles& k) : C(k.C), S(k.S), E(k.E) {}
  double operator()(double x, double& y, double& u, double& v) const {
    y = x + E * y;
    const double nextU = x + C * u - S * v;
    v = S * u + C * v;
    u = nextU;
    return RealWeight * y + ComplexRealWeight * u + ComplexImagWeight * v;
  }
};

// Filters `lines` interleaved lines of n samples: result j = (F[j] + K[j] - 1.01*x[j]) /
// norm[j], with F the pass from first to last sample and K the pass from last to first; the
// centre sample enters both passes, hence the correction. `out` may be `in`: every sample
// is read before its result is written.
void FilterLines(const float* in, std::size_t n, std::size_t lines, const GaussianPoles& k,
                 const double* norm, float* out, std::vector<double>& backward, LineStates& st) {
  const PassStep step(k);
  backward.resize(n * lines);
  double* const y = st.Y.data();
  double* const u = st.U.data();
  double* const v = st.V.data();
  st.Reset();
  for (std::size_t j = n; j-- > 0;) {
    const float* row = in + j * lines;
    double* back = backward.data() + j * lines;
    for (std::size_t l = 0; l < lines; ++l) {
      const double x = double(row[l]);
      back[l] = step(x, y[l], u[l], v[l]) - CentreCorrection * x;
    }
  }
  st.Reset();
  for (std::size_t j = 0; j < n; ++j) {
    const float* row = in + j * lines;
    const double* back = backward.data() + j * lines;
    float* dst = out + j * lines;
    const double divisor = norm[j];
    for (std::size_t l = 0; l < lines; ++l) {
      const double x = double(row[l]);
      dst[l] = float((step(x, y[l], u[l], v[l]) + back[l]) / divisor);
    }
  }
}

// The filter's response to n ones: dividing by it restores the gain near the borders,
// where the zero states count the outside of the image as black.
std::vector<double> BorderNormaliser(std::size_t n, const GaussianPoles& k) {
  const PassStep step(k);
  std::vector<double> response(n);
  double y = 0, u = 0, v = 0;
  for (std::size_t j = n; j-- > 0;) response[j] = step(1.0, y, u, v) - CentreCorrection;
  y = u = v = 0;
  for (std::size_t j = 0; j < n; ++j) response[j] += step(1.0, y, u, v);
  return response;
}

// Rows are filtered in blocks of this many, turned into interleaved lines for FilterLines.
constexpr std::size_t RowBlock = 16;

void FilterRows(const std::vector<float>& plane, std::size_t w, std::size_t h, const GaussianPoles& k,
                const std::vector<double>& rowNorm, std::vector<float>& rowsDone) {
  std::vector<float> block(w * RowBlock), filtered(w * RowBlock);
  std::vector<double> backward;
  LineStates st(RowBlock);
  for (std::size_t y0 = 0; y0 < h; y0 += RowBlock) {
    const std::size_t lines = std::min(RowBlock, h - y0);
    for (std::size_t r = 0; r < lines; ++r)
      for (std::size_t x = 0; x < w; ++x) block[x * lines + r] = plane[x + w * (y0 + r)];
    FilterLines(block.data(), w, lines, k, rowNorm.data(), filtered.data(), backward, st);
    for (std::size_t r = 0; r < lines; ++r)
      for (std::size_t x = 0; x < w; ++x) rowsDone[x + w * (y0 + r)] = filtered[x * lines + r];
  }
}

}  // namespace

void RecursiveGaussian(std::vector<float>& plane, std::uint32_t width, std::uint32_t height, float sigma) {
  if (!(sigma > 0) || width == 0 || height == 0) return;
  const std::size_t w = width, h = height;
  assert(plane.size() == w * h);
  const GaussianPoles k = PolesForScale(sigma);
  const std::vector<double> rowNorm = BorderNormaliser(w, k);
  const std::vector<double> colNorm = BorderNormaliser(h, k);

  // Rows into a temporary plane, then every column of it back into the plane; a column
  // pass treats the Width columns as interleaved lines of Height samples.
  std::vector<float> rowsDone(w * h);
  FilterRows(plane, w, h, k, rowNorm, rowsDone);
  std::vector<double> backward;
  LineStates st(w);
  FilterLines(rowsDone.data(), h, w, k, colNorm.data(), plane.data(), backward, st);
}
