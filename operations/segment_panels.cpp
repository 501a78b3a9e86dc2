/*
 * Stores each control's value in AppSettings, then runs what depends on it: rebuilding the
 * channels, segmenting again or applying a trackbar position. Where an undo step is recorded, it
 * is opened before the settings change. Choosing a slider mode can reinitialise the Segment panel,
 * which segments through WatershedPassesEdited, so one RecordedStep can be constructed while
 * another is still alive.
 */
#include "operations/segment_panels.h"

#include <cctype>
#include <cstdint>

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/edit_text.h"
#include "operations/history.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "operations/trackbar.h"
#include "segment/channels.h"

namespace {

void RebuildAndSegment() {
  if (Segmenter* s = CurrentSegmenter()) {
    // The channel planes come first because the segmentation that follows works from them.
    BuildChannels(*s, CurrentAnalysisOptions());
    SegmentCurrentDocument();
  }
}

void ReinitialiseSliderPanel() {
  RefreshPanelIfOpen(PanelKind::SliderAction);
}

}  // namespace

void ChooseSegmentMethod(int method) {
  const RecordedStep step(CurrentSegmenter(), EditStep::Segmentation);
  Settings& set = AppSettings();
  set.SegmentMethod = method;
  switch (method) {
    case MethodThreshold:
    case MethodEdgeDif:
      // SliderMode is set directly because ChooseSliderMode would also move the trackbar and
      // replace Edge Dif with MethodThreshold.
      set.SliderMode = SliderThreshold;
      ReinitialiseSliderPanel();
      break;
    case MethodWatershed:
      set.SliderMode = SliderPreBlurring;
      ReinitialiseSliderPanel();
      break;
    default:
      break;
  }
  RebuildAndSegment();
}

int ParseWatershedPasses(const std::string& text) {
  // Without a line break find_first_of gives npos and the whole text is kept. For example, "300"
  // on the first line is stored as 44, and "-3" as 253.
  const std::string_view line = std::string_view(text).substr(0, text.find_first_of("\r\n"));
  const LeadingInteger n = ParseLeadingInteger(line, 10);
  // The passes are kept in one byte, so the number wraps modulo 256, negatives included.
  return std::uint8_t(n.Negative ? 256 - n.Magnitude % 256 : n.Magnitude % 256);
}

void WatershedPassesEdited(const std::string& text) {
  const RecordedStep step(CurrentSegmenter(), EditStep::Segmentation);
  AppSettings().WatershedPasses = std::uint8_t(ParseWatershedPasses(text));
  SegmentCurrentDocument();
}

void SegmentPanelInitialised() {
  OpenPanel(PanelKind::SliderAction);
  WatershedPassesEdited(std::to_string(AppSettings().WatershedPasses));
}

void ChooseSliderMode(int mode) {
  const RecordedStep step(CurrentSegmenter(), EditStep::Segmentation);
  Settings& set = AppSettings();
  set.SliderMode = mode;
  switch (mode) {
    case SliderPreBlurring:
      SetTrackbarPosition(50);
      ApplyTrackbar(50);
      break;
    case SliderGrow:
      SetTrackbarPosition(0);
      break;
    case SliderThreshold:
      // The method is stored before the refresh, since the Segment panel shows its radio from this
      // setting.
      set.SegmentMethod = MethodThreshold;
      if (IsPanelOpen(PanelKind::Segment)) {
        RefreshPanel(PanelKind::Segment);
        SegmentPanelInitialised();
      }
      SetTrackbarPosition(30);
      if (Segmenter* s = CurrentSegmenter()) BuildChannels(*s, CurrentAnalysisOptions());
      ApplyTrackbar(30);
      break;
    default:
      break;
  }
}

void SetPixelsMode(bool on) {
  AppSettings().PixelsMode = on;
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  if (on)
    BuildChannels(*s, CurrentAnalysisOptions());
  else
    PaintSegmentValues(*s);
}

// A drag of the thumb, from its first movement to its release, is one step to undo: a new
// segmentation, or a criterion's threshold while the trackbar is routed to one.
void TrackbarDragged(int position) {
  // This runs on each movement, but only TrackbarReleased ends the step, so the movements share
  // it.
  if (Segmenter* s = CurrentSegmenter())
    BeginStep(*s, AppSettings().SliderSetsSelection ? EditStep::Criteria : EditStep::Segmentation);
  AppSettings().DragPreview = true;
  ApplyTrackbar(position);
}

void TrackbarReleased(int position) {
  // A release with no movement before it still needs a step for EndStep to close.
  if (Segmenter* s = CurrentSegmenter())
    BeginStep(*s, AppSettings().SliderSetsSelection ? EditStep::Criteria : EditStep::Segmentation);
  // Cleared before the position is applied, so that the last pass is not taken for a preview.
  AppSettings().DragPreview = false;
  ApplyTrackbar(position);
  if (Segmenter* s = CurrentSegmenter()) EndStep(*s);
}
