// Two documents analysed at the same time on two threads share nothing mutable: every result
// equals that of the same analysis run alone. Built also under ThreadSanitizer, which must
// report nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codegen/code_generator.h"
#include "document/bmp_writer.h"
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
  int Threads = 2;
  // Two trackbar drag previews, at these fractions, before the analysis: the previews draw
  // and put back their contours band by band.
  std::optional<std::array<float, 2>> DragFirst = std::nullopt;
  AnalysisPurpose Purpose = AnalysisPurpose::Interactive;
};

// What the outputs of an analysis are made of.
struct AnalysisResult {
  std::uint32_t SegmentCount = 0, SelectedCount = 0;
  // The features' bytes: a degenerate segment's NaN would never equal itself as a float.
  std::vector<std::uint8_t> FeatureBytes;
  std::vector<std::uint32_t> Labels;
  std::vector<std::uint32_t> OuterStart, OuterVertices, InnerStart, InnerVertices;
  std::string Svg;
  std::vector<std::uint8_t> Display;

  bool operator==(const AnalysisResult&) const = default;
};

AnalysisOptions OptionsFor(const AnalysisCase& c) {
  AnalysisOptions o;
  o.SegmentMethod = c.Method;
  o.ThresholdFraction = c.Fraction;
  o.BlurSigma = c.Blur;
  o.DistanceMeasure = c.Distance;
  o.WatershedPasses = c.Passes;
  // Band threads in each, so both analyses also contend for the band pool.
  o.Threads = c.Threads;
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
  const std::string photo = c.Photo;
  if (!LoadImageFile(doc, photo.front() == '/' ? photo : std::string(TILVAX_TEST_DATA) + "/" + photo, options)) return {};
  if (c.DragFirst)
    for (const float fraction : *c.DragFirst) {
      AnalysisOptions drag = options;
      drag.ThresholdFraction = fraction;
      RunSegmentation(doc, drag, AnalysisPurpose::DragPreview);
    }
  RunSegmentation(doc, options, c.Purpose);
  if (c.Join) Connect(doc.Seg, *c.Join, options);
  const Segmenter& s = doc.Seg;
  AnalysisResult r;
  r.SegmentCount = s.SegmentCount;
  r.SelectedCount = s.SelectedCount;
  r.FeatureBytes.resize(s.Features.size() * sizeof(SegmentFeatures));
  if (!s.Features.empty()) std::memcpy(r.FeatureBytes.data(), s.Features.data(), r.FeatureBytes.size());
  r.Labels = s.LabelMap;
  r.OuterStart = s.OuterContourStart;
  r.OuterVertices = ListOf(s.OuterContourVertices, s.OuterContourStart.back());
  r.InnerStart = s.InnerContourStart;
  r.InnerVertices = ListOf(s.InnerContourVertices, s.InnerContourStart.back());
  CodeGenerator code;
  code.SyncSegments(s.SegmentCount);
  code.WriteSvg(s);
  r.Svg = code.Code;
  r.Display.assign(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
  return r;
}

// Each case analysed alone, then both on two threads at once, `runs` times each: every
// result equals the one alone.
void ExpectEachAsAlone(const std::array<AnalysisCase, 2>& cases, int runs) {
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
      for (int run = 0; run < runs; ++run)
        if (!(AnalysePhoto(cases[k]) == alone[k])) ++different[k];
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(different[k], 0) << cases[k].Photo << ": runs of " << runs << " that differ from the analysis alone";
}

TEST(TwoAnalysesAtOnce, EachEqualsTheSameAnalysisRunAlone) {
  ExpectEachAsAlone({AnalysisCase{"astronaut.bmp", MethodThreshold, 0.4f, 1.0f, DistanceRgb, 1},
                     AnalysisCase{"chelsea.bmp", MethodWatershed, 0.5f, 2.0f, DistanceGray, 2, ConnectModeKind::OnlyPairs}},
                    20);
}

// A photograph tiled two by two (1024 x 1024), large enough for the contour walk, the
// Threshold grid and the preview's drawing to split into row bands on the band pool.
std::string TiledPhoto(const char* photo, const char* name) {
  CTilvaxDoc doc;
  const std::string path = std::string(TILVAX_TEST_DATA) + "/" + photo;
  if (!LoadImageFile(doc, path, AnalysisOptions{})) return {};
  const Segmenter& s = doc.Seg;
  const std::uint32_t w = 2 * s.Width, h = 2 * s.Height, stride = 3 * w + (w & 3);
  std::vector<std::uint8_t> rows(std::size_t(stride) * h, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      std::copy_n(s.PackedImage.begin() + 3 * (std::ptrdiff_t(y % s.Height) * s.Width + x % s.Width), 3,
                  rows.begin() + std::ptrdiff_t(std::size_t(stride) * y + 3 * x));
  const std::string tiled = (std::filesystem::temp_directory_path() / name).string();
  return WriteBmp24(tiled, rows.data(), w, h) ? tiled : std::string();
}

TEST(TwoAnalysesAtOnce, BandedDragsAndAnalysesEqualTheSameRunAlone) {
  static const std::string astronaut = TiledPhoto("astronaut.bmp", "tilvax-concurrency-astronaut-2x2.bmp");
  static const std::string coffee = TiledPhoto("coffee.bmp", "tilvax-concurrency-coffee-2x2.bmp");
  ASSERT_FALSE(astronaut.empty());
  ASSERT_FALSE(coffee.empty());
  AnalysisCase first{astronaut.c_str(), MethodThreshold, 0.45f, 0.0f, DistanceRgb, 1};
  first.Threads = 3;
  first.DragFirst = std::array<float, 2>{0.3f, 0.35f};
  AnalysisCase second{coffee.c_str(), MethodThreshold, 0.3f, 0.0f, DistanceGray, 1};
  second.Threads = 4;
  second.DragFirst = std::array<float, 2>{0.5f, 0.3f};
  ExpectEachAsAlone({first, second}, 6);
}

// Uniform noise of 1024 x 1024 pixels: about 130,000 segments at 0.5, enough for an analysis
// for outputs to make its label map, outlines and neighbour table in bands of segments and
// of rows.
std::string NoisePicture(const char* name, std::uint32_t seed) {
  constexpr std::uint32_t w = 1024, h = 1024;
  std::vector<std::uint8_t> rows(std::size_t{3} * w * h);
  for (std::uint8_t& byte : rows) {
    seed = seed * 1664525u + 1013904223u;
    byte = std::uint8_t(seed >> 24);
  }
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  return WriteBmp24(path, rows.data(), w, h) ? path : std::string();
}

TEST(TwoAnalysesAtOnce, BandedAnalysesForOutputsEqualTheSameRunAlone) {
  static const std::string first = NoisePicture("tilvax-concurrency-noise-1.bmp", 1);
  static const std::string second = NoisePicture("tilvax-concurrency-noise-2.bmp", 2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  AnalysisCase a{first.c_str(), MethodThreshold, 0.5f, 0.0f, DistanceRgb, 1};
  a.Threads = 3;
  a.Purpose = AnalysisPurpose::OutputsOnly;
  AnalysisCase b{second.c_str(), MethodThreshold, 0.4f, 0.0f, DistanceRgb, 1};
  b.Threads = 4;
  b.Purpose = AnalysisPurpose::OutputsOnly;
  ExpectEachAsAlone({a, b}, 3);
}

}  // namespace
