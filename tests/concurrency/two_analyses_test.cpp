// Two documents analysed at the same time on two threads share nothing mutable: every result
// equals that of the same analysis run alone. Built also under ThreadSanitizer, which must
// report nothing.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"

namespace {

struct AnalysisCase {
  const char* Photo;
  int Method;
  float Fraction, Blur;
  int Distance;
  std::uint8_t Passes;
  // Joined after the analysis with the options handed down, as the Python module joins.
  std::optional<ConnectModeKind> Join = std::nullopt;
};

// What the outputs of an analysis are made of.
struct AnalysisResult {
  std::uint32_t SegmentCount = 0, SelectedCount = 0;
  std::vector<SegmentFeatures> Features;
  std::vector<std::uint32_t> Labels;
  std::vector<std::uint32_t> OuterStart, OuterVertices, InnerStart, InnerVertices;
  std::string Svg;

  bool operator==(const AnalysisResult&) const = default;
};

AnalysisOptions OptionsFor(const AnalysisCase& c) {
  AnalysisOptions o;
  o.SegmentMethod = c.Method;
  o.ThresholdFraction = c.Fraction;
  o.BlurSigma = c.Blur;
  o.DistanceMeasure = c.Distance;
  o.WatershedPasses = c.Passes;
  // Two band threads each, so both analyses also contend for the band pool.
  o.Threads = 2;
  SelectCriterion& area = o.SelectCriteria[CriterionArea];
  area.Enabled = area.Over = true;
  area.Threshold = 40;
  return o;
}

std::vector<std::uint32_t> ListOf(const ContourList& list, std::uint32_t size) {
  return std::vector<std::uint32_t>(list.begin(), list.begin() + size);
}

// Opens the photograph into a document of its own and analyses it as the window would.
AnalysisResult AnalysePhoto(const AnalysisCase& c) {
  const AnalysisOptions options = OptionsFor(c);
  CTilvaxDoc doc;
  if (!LoadImageFile(doc, std::string(TILVAX_TEST_DATA) + "/" + c.Photo, options)) return {};
  RunSegmentation(doc, options, AnalysisPurpose::Interactive);
  if (c.Join) Connect(doc.Seg, *c.Join, options);
  const Segmenter& s = doc.Seg;
  AnalysisResult r;
  r.SegmentCount = s.SegmentCount;
  r.SelectedCount = s.SelectedCount;
  r.Features = s.Features;
  r.Labels = s.LabelMap;
  r.OuterStart = s.OuterContourStart;
  r.OuterVertices = ListOf(s.OuterContourVertices, s.OuterContourStart.back());
  r.InnerStart = s.InnerContourStart;
  r.InnerVertices = ListOf(s.InnerContourVertices, s.InnerContourStart.back());
  CodeGenerator code;
  code.SyncSegments(s.SegmentCount);
  code.WriteSvg(s);
  r.Svg = code.Code;
  return r;
}

TEST(TwoAnalysesAtOnce, EachEqualsTheSameAnalysisRunAlone) {
  constexpr int Runs = 20;
  const std::array<AnalysisCase, 2> cases = {
      AnalysisCase{"astronaut.bmp", MethodThreshold, 0.4f, 1.0f, DistanceRgb, 1},
      AnalysisCase{"chelsea.bmp", MethodWatershed, 0.5f, 2.0f, DistanceGray, 2, ConnectModeKind::OnlyPairs}};
  std::array<AnalysisResult, 2> alone;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    alone[k] = AnalysePhoto(cases[k]);
    ASSERT_GT(alone[k].SegmentCount, 10u) << cases[k].Photo;
    ASSERT_GT(alone[k].SelectedCount, 0u) << cases[k].Photo;
    ASSERT_FALSE(alone[k].Svg.empty()) << cases[k].Photo;
  }
  ASSERT_NE(alone[0].SegmentCount, alone[1].SegmentCount);

  std::array<int, 2> different{};
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < cases.size(); ++k)
    threads.emplace_back([&, k] {
      for (int run = 0; run < Runs; ++run)
        if (!(AnalysePhoto(cases[k]) == alone[k])) ++different[k];
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(different[k], 0) << cases[k].Photo << ": runs of " << Runs << " that differ from the analysis alone";
}

}  // namespace
