// Undo and Redo on a photograph segmented by every method: a segmentation put back from its
// label map measures, relates and shows exactly as it did, whichever method made it.
#include <cstring>
#include <gtest/gtest.h>

#include "analysis/connect.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/history.h"
#include "operations/pipeline.h"
#include "operations/segment_panels.h"
#include "operations/session.h"
#include "tests/test_support.h"

namespace {

// The analysis a user sees and what joining reads next: labels, features, segment values,
// topology, selection, display.
struct Analysis {
  std::vector<std::uint32_t> Labels, Parents, NeighbourStart, NeighbourList, Nearest;
  std::vector<std::uint8_t> Features, Values, Display, Selected, Border;
  bool operator==(const Analysis&) const = default;
};

template <typename T>
std::vector<std::uint8_t> Bytes(const std::vector<T>& v) {
  std::vector<std::uint8_t> bytes(v.size() * sizeof(T));
  if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
  return bytes;
}

Analysis Capture(const Segmenter& s) {
  Analysis a{s.LabelMap, s.ParentSegment, s.NeighbourStart, s.NeighbourList, s.NearestEntry,
             Bytes(s.Features), Bytes(s.SegmentValue), {}, s.Selected, s.TouchesBorder};
  a.Display.assign(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
  return a;
}

struct MethodCase {
  const char* Name;
  int Method;
  int Slider;  // the trackbar mode of the segmentation step
  int Position;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.Name; }

const MethodCase MethodCases[] = {
    {"Threshold", MethodThreshold, SliderThreshold, 30},
    {"ThresholdWithoutPixels", MethodThreshold, SliderThreshold, 40},
    {"Label", MethodLabel, SliderPreBlurring, 10},
    {"Watershed", MethodWatershed, SliderPreBlurring, 15},
    {"Binarize", MethodBinarize, SliderPreBlurring, 10},
    {"EdgeDif", MethodEdgeDif, SliderThreshold, 20},
    {"Grow", MethodLabel, SliderGrow, 30},
};

class HistoryPhoto : public testing::TestWithParam<MethodCase> {
 protected:
  void SetUp() override { ResetSession(); }
  void TearDown() override { ResetSession(); }
  RecordingShell shell;
  CurrentDoc doc;
};

TEST_P(HistoryPhoto, ASegmentationAndAConnectAreUndoneAndRedoneExactly) {
  const MethodCase& c = GetParam();
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("chelsea.bmp")));
  // The pre-blur trackbar segments only while the Segment panel is open.
  shell.OpenPanels.push_back(PanelKind::Segment);
  Settings& set = AppSettings();
  set.ThresholdFraction = 0.35f;
  RunSegmentation(doc, CurrentAnalysisOptions());
  // Label and Binarize regroup the segments before them.
  set.SegmentMethod = c.Method;
  set.PixelsMode = std::string(c.Name) != "ThresholdWithoutPixels";
  RunSegmentation(doc, CurrentAnalysisOptions());
  ASSERT_GT(doc.Seg.SegmentCount, 2u);
  const Analysis first = Capture(doc.Seg);

  // A drag of the trackbar, then a connect: two steps.
  set.SliderMode = c.Slider;
  TrackbarDragged(c.Position / 2);
  TrackbarDragged(c.Position);
  TrackbarReleased(c.Position);
  ASSERT_EQ(UndoCommandText(&doc), "Undo Segmentation");
  const Analysis segmented = Capture(doc.Seg);
  ASSERT_FALSE(segmented == first);
  set.ConnectMode = ConnectModeKind::Partly;
  ConnectPanelButton(ConnectModeKind::Partly);
  ASSERT_EQ(UndoCommandText(&doc), "Undo Connect Partly");
  const Analysis joined = Capture(doc.Seg);
  ASSERT_FALSE(joined == segmented);

  UndoStep(doc);
  EXPECT_TRUE(Capture(doc.Seg) == segmented) << "undoing the connect";
  UndoStep(doc);
  EXPECT_TRUE(Capture(doc.Seg) == first) << "undoing the segmentation";
  RedoStep(doc);
  EXPECT_TRUE(Capture(doc.Seg) == segmented) << "redoing the segmentation";
  RedoStep(doc);
  EXPECT_TRUE(Capture(doc.Seg) == joined) << "redoing the connect";
}

// The pre-blur trackbar with the Segment panel closed blurs the planes without segmenting:
// Edge Dif's colour differences then give other cracks, and the segments come back from
// their labels.
TEST_F(HistoryPhoto, AnEdgeDifSegmentationWhosePlanesChangedComesBackWithItsSegments) {
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("chelsea.bmp")));
  Settings& set = AppSettings();
  set.SegmentMethod = MethodEdgeDif;
  set.ThresholdFraction = 0.2f;
  RunSegmentation(doc, CurrentAnalysisOptions());
  const std::vector<std::uint32_t> labels = doc.Seg.LabelMap;
  std::vector<float> areas;
  for (const SegmentFeatures& f : doc.Seg.Features) areas.push_back(f[FeatureArea]);
  set.SliderMode = SliderPreBlurring;
  TrackbarReleased(40);
  ASSERT_EQ(doc.Seg.LabelMap, labels) << "nothing segmented";
  ConnectPanelButton(ConnectModeKind::Full);
  ASSERT_NE(doc.Seg.LabelMap, labels);
  UndoStep(doc);
  EXPECT_EQ(doc.Seg.LabelMap, labels);
  std::vector<float> undone;
  for (const SegmentFeatures& f : doc.Seg.Features) undone.push_back(f[FeatureArea]);
  EXPECT_EQ(undone, areas);
}

INSTANTIATE_TEST_SUITE_P(Methods, HistoryPhoto, testing::ValuesIn(MethodCases),
                         [](const testing::TestParamInfo<MethodCase>& param) { return std::string(param.param.Name); });

}  // namespace
