#include "analysis/statistics.h"

#include <array>

namespace {

// Selected and described by a feature record.
bool Counted(const Segmenter& s, std::uint32_t i) { return IsSelected(s, i) && i < s.Features.size(); }

}  // namespace

void ComputeSelectionStatistics(Segmenter& s) {
  std::array<double, FeatureCount> sum{};
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    if (!Counted(s, i)) continue;
    ++n;
    for (int k = 0; k < FeatureCount; ++k) sum[std::size_t(k)] += double(s.Features[i][std::size_t(k)]);
  }
  if (n == 0) return;
  std::array<double, FeatureCount> mean{}, spread{};
  for (std::size_t k = 0; k < mean.size(); ++k) mean[k] = sum[k] / double(n);
  // Squared distances from the mean rather than the mean of the squares: the difference of
  // two nearly equal large sums would cancel the very digits the variance consists of.
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    if (!Counted(s, i)) continue;
    for (std::size_t k = 0; k < spread.size(); ++k) {
      const double value = double(s.Features[i][k]);
      const double d = n > 1 ? value - mean[k] : value;  // one segment: the plain square
      spread[k] += d * d;
    }
  }
  s.SelectionMean.assign(FeatureCount, 0.0f);
  s.SelectionVariance.assign(FeatureCount, 0.0f);
  for (std::size_t k = 0; k < mean.size(); ++k) {
    s.SelectionMean[k] = float(mean[k]);
    s.SelectionVariance[k] = float(n > 1 ? spread[k] / double(n - 1) : spread[k]);
  }
}
