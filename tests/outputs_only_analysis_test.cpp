// An analysis told that only outputs follow (the command line's last segmentation) gives
// everything the outputs read exactly as the full analysis does, really gives back what it
// says it frees, and leaves nothing behind that a later segmentation of the image would read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codegen/code_generator.h"
#include "document/bmp_writer.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "operations/statistics_output.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class OutputsOnlyAnalysis : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

// Floats compared by their bits: a NaN feature must stay the same NaN.
template <class T>
std::vector<std::uint32_t> Bits(const std::vector<T>& values) {
  std::vector<std::uint32_t> bits(values.size() * sizeof(T) / 4);
  if (!values.empty()) std::memcpy(bits.data(), values.data(), bits.size() * 4);
  return bits;
}

// What the feature table, the label map, the topology file, the render, the code and the
// report are written from.
void ExpectSameOutputState(const Segmenter& a, const Segmenter& b, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(a.SegmentCount, b.SegmentCount);
  EXPECT_EQ(a.InnerContourCount, b.InnerContourCount);
  EXPECT_EQ(a.SelectedCount, b.SelectedCount);
  EXPECT_EQ(a.SelectedArea, b.SelectedArea);
  EXPECT_EQ(a.Selected, b.Selected);
  EXPECT_EQ(Bits(a.Features), Bits(b.Features));
  EXPECT_EQ(a.LabelMap, b.LabelMap);
  EXPECT_EQ(a.NeighbourStart, b.NeighbourStart);
  EXPECT_EQ(a.NeighbourList, b.NeighbourList);
  EXPECT_EQ(a.ParentSegment, b.ParentSegment);
  EXPECT_EQ(a.TouchesBorder, b.TouchesBorder);
  EXPECT_EQ(a.OuterContourStart, b.OuterContourStart);
  EXPECT_TRUE(a.OuterContourVertices == b.OuterContourVertices);
  EXPECT_EQ(a.InnerContourStart, b.InnerContourStart);
  EXPECT_TRUE(a.InnerContourVertices == b.InnerContourVertices);
  EXPECT_EQ(a.InnerContourSegment, b.InnerContourSegment);
  const std::size_t displayBytes = std::size_t(a.RowStride) * a.Height;
  ASSERT_TRUE(a.DisplayBuffer && b.DisplayBuffer);
  EXPECT_EQ(std::memcmp(a.DisplayBuffer, b.DisplayBuffer, displayBytes), 0) << "the render";
}

// Everything else a full analysis leaves for the windows.
void ExpectSameWindowState(const Segmenter& a, const Segmenter& b, const std::string& what) {
  ExpectSameOutputState(a, b, what);
  SCOPED_TRACE(what);
  EXPECT_EQ(a.SegmentPixelStart, b.SegmentPixelStart);
  EXPECT_EQ(a.SegmentPixels, b.SegmentPixels);
  EXPECT_EQ(a.BoundaryPixelStart, b.BoundaryPixelStart);
  EXPECT_TRUE(a.BoundaryPixels == b.BoundaryPixels);
  EXPECT_EQ(Bits(a.SegmentValue), Bits(b.SegmentValue));
  EXPECT_EQ(Bits(a.NeighbourDistance), Bits(b.NeighbourDistance));
  EXPECT_EQ(a.NearestEntry, b.NearestEntry);
  EXPECT_EQ(a.EntryMark, b.EntryMark);
  EXPECT_EQ(Bits(a.DecisionPlane), Bits(b.DecisionPlane));
  EXPECT_EQ(a.PackedImage, b.PackedImage);
}

// A photograph from the test data, or (empty name) a small image of random grey values,
// whose segments are mostly single pixels with holes among them.
struct OpenedImage {
  std::unique_ptr<TestImage> Noise;
  std::unique_ptr<ClosingDoc> Photo;
  CTilvaxDoc& Doc() { return Noise ? Noise->Doc : *Photo; }
};

OpenedImage OpenImage(const std::string& name) {
  OpenedImage image;
  if (name.empty()) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> grey(97 * 61);
    for (auto& g : grey) g = std::uint8_t(random());
    image.Noise = std::make_unique<TestImage>(97, 61, [&grey](std::uint32_t x, std::uint32_t y) { return grey[x + 97 * y]; });
  } else {
    image.Photo = std::make_unique<ClosingDoc>();
    EXPECT_TRUE(OpenDocumentFile(*image.Photo, TestDataPath(name)));
  }
  return image;
}

// As the command line and the Segment panel's radio run a method.
void Segment(CTilvaxDoc& doc, int method, float fraction, bool outputsOnly) {
  AppSettings().SegmentMethod = method;
  AppSettings().ThresholdFraction = fraction;
  const AnalysisOptions options = CurrentAnalysisOptions();
  BuildChannels(doc.Seg, options);
  RunSegmentation(doc, options, outputsOnly ? AnalysisPurpose::OutputsOnly : AnalysisPurpose::Interactive);
}

// Label clusters the segments of the segmentation before it, so it runs after a Threshold
// as the command line's --then runs it.
TEST_F(OutputsOnlyAnalysis, GivesTheOutputsOfTheFullAnalysisAndFreesWhatItSays) {
  constexpr int None = -1;
  const struct {
    const char* Image;  // "" : random grey values
    int First, Method;
    float Fraction;
    bool SelectAll;
  } cases[] = {{"coffee.bmp", None, MethodThreshold, 0.5f, false},
               {"coffee.bmp", None, MethodThreshold, 0.3f, true},
               {"chelsea.bmp", MethodThreshold, MethodLabel, 0.5f, true},
               {"chelsea.bmp", None, MethodWatershed, 0.5f, false},
               {"astronaut.bmp", MethodThreshold, MethodBinarize, 0.4f, true},
               {"astronaut.bmp", None, MethodEdgeDif, 0.3f, true},
               {"", None, MethodThreshold, 0.5f, true},
               {"", None, MethodEdgeDif, 0.2f, false},
               {"", MethodThreshold, MethodWatershed, 0.5f, true}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.Image) + " method " + std::to_string(c.Method);
    ResetSettings();
    if (c.SelectAll) {
      SelectCriterion& area = AppSettings().SelectCriteria[std::size_t(CriterionArea)];
      area.Enabled = true, area.Over = true, area.Threshold = 0;
    }
    OpenedImage full = OpenImage(c.Image), lean = OpenImage(c.Image);
    for (OpenedImage* image : {&full, &lean}) {
      if (c.First != None) Segment(image->Doc(), c.First, c.Fraction, false);
      Segment(image->Doc(), c.Method, c.Fraction, image == &lean);
    }
    ASSERT_GT(full.Doc().Seg.SegmentCount, 2u) << what;
    ExpectSameOutputState(full.Doc().Seg, lean.Doc().Seg, what);
    const Segmenter& s = lean.Doc().Seg;
    EXPECT_EQ(s.DecisionPlane.capacity() + s.GradientPlane.capacity() + s.Channel[0].capacity() +
                  s.Channel[1].capacity() + s.Channel[2].capacity() + s.SegmentPixels.capacity() +
                  s.BoundaryPixels.capacity() + s.SegmentPixelStart.capacity() + s.BoundaryPixelStart.capacity() +
                  s.NeighbourDistance.capacity() + s.NearestEntry.capacity() +
                  s.EntryMark.capacity() + s.EdgeDiffH.capacity() + s.CrackGrid.capacity(),
              0u)
        << what;
    EXPECT_EQ(full.Doc().Seg.SegmentPixels.size(), full.Doc().Seg.PixelCount) << what << ": the full analysis keeps them";
  }
}

// A segmentation after such an analysis, one that starts from the image (a trackbar release,
// another method) or regroups the segments by their features and labels, finds everything it
// reads and goes on exactly as after a full analysis. (Binarize per segment and Grow read the
// pixel groups and merge costs of the segmentation before them, which is why the command line
// marks only its last segmentation.)
TEST_F(OutputsOnlyAnalysis, TheSegmentationAfterItGoesOnAsAfterAFullOne) {
  for (const std::string image : {"chelsea.bmp", ""}) {
    for (const int next : {MethodThreshold, MethodLabel, MethodEdgeDif, MethodWatershed}) {
      const std::string what = (image.empty() ? "noise" : image) + " then method " + std::to_string(next);
      ResetSettings();
      OpenedImage full = OpenImage(image), lean = OpenImage(image);
      for (OpenedImage* opened : {&full, &lean}) {
        Segment(opened->Doc(), MethodThreshold, 0.5f, opened == &lean);
        Segment(opened->Doc(), next, 0.4f, false);
      }
      ASSERT_GT(full.Doc().Seg.SegmentCount, 2u) << what;
      ExpectSameWindowState(full.Doc().Seg, lean.Doc().Seg, what);
    }
  }
}

// The command line analyses its last segmentation for its outputs only and frees the tables'
// arrays and the bitmap before the code: its files are those a full analysis in this process
// writes, every segment selected so that the code and the report cover all of them.
TEST_F(OutputsOnlyAnalysis, TheCommandLinesFilesAreThoseOfAFullAnalysis) {
  for (const std::string name : {"chelsea.bmp", "noise"}) {
    std::string image = TestDataPath(name);
    if (name == "noise") {
      std::mt19937 random(11);
      image = TempPath("outputs_only_noise.bmp");
      ASSERT_TRUE(WriteColourBmp(image, 83, 57, [&random](std::uint32_t, std::uint32_t) {
        return Bgr{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
      }));
    }
    const auto file = [&name](const std::string& what) { return TempPath("outputs_only_" + name + "_" + what); };
    const CliRun run = RunCli("segment " + ShellQuoted(image) + " --fraction 0.5 --select area:over:0 --labels " +
                              file("cli.labels") + " --topology " + file("cli.topology") + " --render " +
                              file("cli.bmp") + " --html " + file("cli.htm") + " --svg " + file("cli.svg") +
                              " --report " + file("cli.report"));
    ASSERT_EQ(run.Status, 0) << run.Err;

    CurrentDoc doc;  // the code is written from the current document
    ASSERT_TRUE(OpenDocumentFile(doc, image));
    SelectCriterion& area = AppSettings().SelectCriteria[std::size_t(CriterionArea)];
    area.Enabled = true, area.Over = true, area.Threshold = 0;
    Segment(doc, MethodThreshold, 0.5f, false);
    Segmenter& s = doc.Seg;
    ASSERT_GT(s.SegmentCount, 2u) << name;
    std::string labels;
    for (const std::uint32_t label : s.LabelMap)
      for (int b = 0; b < 4; ++b) labels += char(std::uint8_t(label >> (8 * b)));
    EXPECT_EQ(ReadWholeFile(file("cli.labels")), labels) << name;
    std::string topology;
    for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
      topology += std::to_string(seg) + " " + std::to_string(s.ParentSegment[seg]) + " " +
                  std::to_string(unsigned(s.TouchesBorder[seg]));
      for (std::uint32_t e = s.NeighbourStart[seg]; e < s.NeighbourStart[seg + 1]; ++e)
        topology += " " + std::to_string(s.NeighbourList[e]);
      topology += "\n";
    }
    EXPECT_EQ(ReadWholeFile(file("cli.topology")), topology) << name;
    ASSERT_TRUE(WriteBmp24(file("full.bmp"), s.DisplayBuffer, s.Width, s.Height));
    EXPECT_EQ(ReadWholeFile(file("cli.bmp")), ReadWholeFile(file("full.bmp"))) << name;
    CodeGenerator& g = TheCodeGenerator();
    g.SaveToFile = 0;
    for (const bool svg : {false, true}) {
      g.SvgMode = svg ? 1 : 0;
      const std::string ours = file(svg ? "full.svg" : "full.htm");
      ASSERT_TRUE(StreamCodeFile(g, ours));
      EXPECT_EQ(ReadWholeFile(file(svg ? "cli.svg" : "cli.htm")), ReadWholeFile(ours)) << name << " svg " << svg;
    }
    ASSERT_EQ(WriteReportFile(s, file("full.report")), ReportOutcome::Written);
    EXPECT_EQ(ReadWholeFile(file("cli.report")), ReadWholeFile(file("full.report"))) << name;
    ResetSettings();
    ResetCodeGenerator();
  }
}

}  // namespace
