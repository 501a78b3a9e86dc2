/*
 * Runs the N key and the choice of a mouse mode without a window, reading the results from the
 * image, the settings and what the recording shell noted.
 */
#include <gtest/gtest.h>

#include "model/settings.h"
#include "operations/mouse_modes.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Two halves of the same neutral colour, one darker: after normalisation they are equal.
TEST(HandleKey, NSegmentsTheNormalisedColours) {
  RecordingShell shell;
  TestImage img(8, 4, [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x < 4 ? 50 : 100); });
  AppSettings().ThresholdFraction = 0.5f;
  BuildChannels(img.Doc.Seg, CurrentAnalysisOptions());  // the grey plane with its own range
  SegmentCurrentDocument();
  // Two segments beforehand make the single one at the end proof that the key segmented again.
  ASSERT_EQ(img.Doc.Seg.SegmentCount, 2u);
  HandleKey('N');
  // 50 of 150 and 100 of 300 are both a third, and a third of 255 is 85.
  EXPECT_EQ(img.Doc.Seg.PackedImage[0], 85);
  EXPECT_EQ(img.Doc.Seg.PackedImage[3 * 7], 85);
  EXPECT_EQ(img.Doc.Seg.SegmentCount, 1u) << "the segmentation follows the normalised image";
}

TEST(ChooseMouseMode, OnlyPickGroupsSendsThePanelsAside) {
  RecordingShell shell;
  for (const MouseModeKind mode : {MouseModeKind::Info, MouseModeKind::Zoom, MouseModeKind::Rotate, MouseModeKind::Select,
                                   MouseModeKind::Merge}) {
    ChooseMouseMode(mode);
    EXPECT_EQ(AppSettings().MouseMode, mode);
  }
  // Checked before PickGroups is chosen, since the record keeps growing.
  EXPECT_TRUE(shell.PanelVisibility.empty());
  ChooseMouseMode(MouseModeKind::PickGroups);
  EXPECT_EQ(AppSettings().MouseMode, MouseModeKind::PickGroups);
  EXPECT_EQ(shell.PanelVisibility, std::vector<bool>{false});
}

}  // namespace
