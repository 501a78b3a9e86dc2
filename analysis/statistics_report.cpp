/*
 * Formats feature records as text, leaving file writing to the caller. StatisticsReportBlocks
 * builds the report in one reused buffer and hands it on piecemeal; StatisticsReportText merely
 * joins those pieces, so the two cannot differ. Heading, rows and Inspect lines share one
 * visibility test and one unit lookup, which keeps columns aligned and values consistently scaled.
 */
#include "analysis/statistics_report.h"

#include "analysis/features.h"
#include "analysis/number_text.h"

namespace {

// A feature beyond the end of FeatureShown counts as hidden, so an empty table yields no columns.
bool Shown(const Segmenter& s, int k) {
  return std::size_t(k) < s.FeatureShown.size() && s.FeatureShown[std::size_t(k)] != 0;
}

// 1 before the first image sets the factors.
double UnitFactor(const Segmenter& s, int k) {
  return std::size_t(k) < s.FeatureUnitFactors.size() ? double(s.FeatureUnitFactors[std::size_t(k)]) : 1.0;
}

bool Listed(const Segmenter& s, std::uint32_t i) {
  return i < s.Selected.size() && i < s.Features.size() && s.Selected[i] != 0;
}

// How a row of the report takes the unit: a value or a mean in its feature's unit, a
// variance in the square of it (an area in mm^2 spreads in mm^4).
enum class Calibration { Value, Variance };

// "%e\t" per shown feature of one row of 34 values.
void AppendValues(std::string& text, const Segmenter& s, const float* values, Calibration calibration) {
  for (int k = 0; k < FeatureCount; ++k) {
    if (!Shown(s, k)) continue;
    const double factor = UnitFactor(s, k);
    // With a factor of 0.5, a mean of 8 prints as 4 but a variance of 8 as 2.
    text += ExponentText(double(values[k]) * (calibration == Calibration::Variance ? factor * factor : factor));
    text += '\t';
  }
}

}  // namespace

std::string StatisticsReportPath(const std::string& imagePath) { return imagePath + ".txt"; }

std::uint32_t ReportedSegmentCount(const Segmenter& s) {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) n += Listed(s, i) ? 1 : 0;
  return n;
}

void StatisticsReportBlocks(const Segmenter& s, const std::function<void(std::string_view)>& put) {
  constexpr std::size_t BlockBytes = std::size_t{1} << 16;
  std::string text = "#\t\t";
  for (int k = 0; k < FeatureCount; ++k)
    if (Shown(s, k)) (text += FeatureNames[k]) += '\t';
  text += '\n';
  // AppendValues reads FeatureCount floats unchecked, so tables of another size, such as ones
  // never computed, drop both blocks.
  const bool statistics = s.SelectionMean.size() == std::size_t(FeatureCount) &&
                          s.SelectionVariance.size() == std::size_t(FeatureCount);
  if (ReportedSegmentCount(s) > 1 && statistics) {
    text += "\n\t\tMEANVALUES\n\t\t";
    AppendValues(text, s, s.SelectionMean.data(), Calibration::Value);
    text += "\n\t\tVARIANCES\n\t\t";
    AppendValues(text, s, s.SelectionVariance.data(), Calibration::Variance);
    text += "\n\n";
  }
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    if (!Listed(s, i)) continue;
    (text += std::to_string(i)) += "\t\t";
    AppendValues(text, s, s.Features[i].data(), Calibration::Value);
    text += '\n';
    // Tested only after a whole row, so a block may exceed 64 KiB but never splits a row.
    if (text.size() >= BlockBytes) {
      // The view points into text, which is cleared next: put must use or copy it before
      // returning.
      put(text);
      text.clear();
    }
  }
  // Runs even when text is empty, so put is called at least once.
  put(text);
}

std::string StatisticsReportText(const Segmenter& s) {
  std::string text;
  StatisticsReportBlocks(s, [&text](std::string_view block) { text += block; });
  return text;
}

// The segment need not be selected; one without a feature record gives an empty list.
std::vector<std::string> FeatureListLines(const Segmenter& s, std::uint32_t segment) {
  std::vector<std::string> lines;
  if (segment >= s.Features.size()) return lines;
  for (int k = 0; k < FeatureCount; ++k)
    if (Shown(s, k))
      lines.push_back(SignificantText(double(s.Features[segment][std::size_t(k)]) * UnitFactor(s, k), 3) + "   " +
                      FeatureNames[k]);
  return lines;
}
