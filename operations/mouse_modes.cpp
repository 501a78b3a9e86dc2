#include "operations/mouse_modes.h"

#include "analysis/segments_along_line.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/pipeline.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "segment/channels.h"

namespace {

struct MousePoint {
  ImagePoint At;
  std::uint32_t Segment;  // PixelCount when none
  bool Moved;
};

void InfoMode(const ViewState& v, Segmenter& s, const MousePoint& m) {
  if (!v.LeftHeld) return;
  const bool picked = s.CurrentSegment != m.Segment;
  s.CurrentSegment = m.Segment;
  MeasureDistances(s);
  ShowPosition(m.At.X, m.At.Y);
  ShowDistances();
  if (m.Segment != Session().HoverSegment) {
    ShowFeatureList();
    ShowGroup();
    ShowDisplay(s);
    Session().HoverSegment = m.Segment;
  }
  // The code panel's link, target and alt edits act on the current segment; left showing the
  // one picked before, the next keystroke would write that segment's text into this one.
  if (picked) RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

// Applies `change` to every segment of the stroke from the previous position to this one.
template <typename Change>
bool ChangeAlongStroke(Segmenter& s, const ViewState& v, const MousePoint& m, Change change) {
  bool changed = false;
  for (std::uint32_t segment : SegmentsAlongLine(s, v.LastX, v.LastY, m.At.X, m.At.Y))
    changed = change(s, segment) || changed;
  return changed;
}

void SelectMode(const ViewState& v, Segmenter& s, const MousePoint& m) {
  // A click on a segment already in the wanted state still makes it the current one, which
  // the code panel's per-segment controls and the display's current outline must follow.
  bool changed = false;
  const bool picked = (v.LeftHeld || v.RightHeld) && s.CurrentSegment != m.Segment;
  if (picked) {
    s.CurrentSegment = m.Segment;
    changed = true;
  }
  if (v.LeftDown) changed = SelectSegment(s, m.Segment) || changed;
  if (v.LeftHeld && m.Moved) changed = ChangeAlongStroke(s, v, m, SelectSegment) || changed;
  if (v.RightDown) changed = DeselectSegment(s, m.Segment) || changed;
  if (v.RightHeld && m.Moved) changed = ChangeAlongStroke(s, v, m, DeselectSegment) || changed;
  ShowSelectedCount();
  ShowAreaSum();
  if (picked) ShowFeatureList();
  if (!changed) return;
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
  ShowDisplay(s);
}

void ZoomMode(ViewState& v, Segmenter& s, const MousePoint& m) {
  if (!v.LeftDown && !v.RightDown) return;  // the middle-button crop belongs to the transforms
  v.ZoomCentreX = m.At.X;
  v.ZoomCentreY = m.At.Y;
  const bool picked = s.CurrentSegment != m.Segment;
  s.CurrentSegment = m.Segment;
  if (picked) ShowFeatureList();
  v.ZoomLevel += v.LeftDown ? 1 : -1;
  ShowDisplay(s);
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
  Session().HoverSegment = m.Segment;
  RepaintViews(s.OwnerDocument);
}

void SetSelected(Segmenter& s, std::uint32_t segment, bool on) {
  s.Selected[segment] = on ? 1 : 0;
  const float area = s.Features[segment][0];
  if (on) {
    ++s.SelectedCount;
    s.SelectedArea += area;
  } else {
    --s.SelectedCount;
    s.SelectedArea -= area;
  }
  const Settings& set = AppSettings();
  PaintContour(s, segment, on ? set.SelectedContourStyle : set.RejectedContourStyle);
}

bool Selectable(const Segmenter& s, std::uint32_t segment) {
  return segment < s.SegmentCount && segment < s.Selected.size() && segment < s.Features.size();
}

}  // namespace

bool SelectSegment(Segmenter& s, std::uint32_t segment) {
  if (!Selectable(s, segment) || s.Selected[segment]) return false;
  SetSelected(s, segment, true);
  return true;
}

bool DeselectSegment(Segmenter& s, std::uint32_t segment) {
  if (!Selectable(s, segment) || !s.Selected[segment]) return false;
  SetSelected(s, segment, false);
  return true;
}

void HandleMouse(ViewState& v, Segmenter& s, int cx, int cy) {
  const int mode = AppSettings().MouseMode;
  if (s.SegmentCount == 0 && mode != MouseZoom && mode != MouseRotate) return;
  MousePoint m;
  m.At = ImagePos(v, s.Width, s.Height, cx, cy);
  const std::uint64_t pixel = m.At.Inside ? std::uint64_t(m.At.Y) * s.Width + std::uint64_t(m.At.X) : s.PixelCount;
  // Off the image no pixel is picked: a measurement from or to there is 0.
  s.PickedPixel = std::uint32_t(pixel);
  m.Segment = LabelAt(s, pixel);
  m.Moved = m.At.X != v.LastX || m.At.Y != v.LastY;
  if (Session().HoverSegment >= s.SegmentCount) Session().HoverSegment = 0;
  switch (mode) {
    case MouseInfo: InfoMode(v, s, m); break;
    case MouseSelect: SelectMode(v, s, m); break;
    case MouseZoom: ZoomMode(v, s, m); break;
    default: break;  // Rotate, Merge and Pick Groups come with their own work
  }
  v.LastX = m.At.X;
  v.LastY = m.At.Y;
}

void HandleKey(int key) {
  if (key != 'N') return;
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  NormaliseColours(*s);
  // The planes still hold the old colours; a segmentation that reuses them would not see
  // the normalisation.
  BuildChannels(*s, CurrentAnalysisOptions());
  RunSegmentation();
  ShowDisplay(*s);
}

void ChooseMouseMode(int mode) {
  AppSettings().MouseMode = mode;
  if (mode == MousePickGroups) ShowAllPanels(false);
}
