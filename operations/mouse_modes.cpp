#include "operations/mouse_modes.h"

#include <cmath>

#include "analysis/segments_along_line.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/connect_commands.h"
#include "operations/group_keys.h"
#include "operations/history.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/pick_groups.h"
#include "operations/pipeline.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "operations/transform_commands.h"
#include "segment/channels.h"
#include "segment/trace.h"

namespace {

struct MousePoint {
  ImagePoint At;
  std::uint32_t Segment;  // PixelCount when none
  bool Moved;
};

void InfoMode(const ViewState& v, Segmenter& s, const MousePoint& m) {
  if (v.MiddleDown) SelectGroupOfSegment(s, m.Segment);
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

void PaintSelection(const ViewState& v, Segmenter& s, const MousePoint& m) {
  // A click on a segment already in the wanted state still makes it the current one, which
  // the code panel's per-segment controls and the display's current outline must follow.
  const bool picked = (v.LeftHeld || v.RightHeld) && s.CurrentSegment != m.Segment;
  if (picked) s.CurrentSegment = m.Segment;
  bool changed = false;
  if (v.LeftDown) changed = SelectSegment(s, m.Segment) || changed;
  if (v.LeftHeld && m.Moved) changed = ChangeAlongStroke(s, v, m, SelectSegment) || changed;
  if (v.RightDown) changed = DeselectSegment(s, m.Segment) || changed;
  if (v.RightHeld && m.Moved) changed = ChangeAlongStroke(s, v, m, DeselectSegment) || changed;
  ShowSelectedCount();
  ShowAreaSum();
  if (picked) ShowFeatureList();
  if (changed) MarkCodeStale();
  if (changed || picked) ShowDisplay(s);
  // A stroke's code is generated once, when its button is let go, not on every movement;
  // the panel then shows that code and the settings of the segment picked last.
  if (v.LeftUp || v.RightUp) {
    GenerateStaleCode();
    RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
  }
}

// One stroke, from a press to the release of the last button held, is one step to undo.
void SelectMode(const ViewState& v, Segmenter& s, const MousePoint& m) {
  if (v.LeftDown || v.RightDown) BeginStep(s, EditStep::SelectStroke);
  PaintSelection(v, s, m);
  if ((v.LeftUp || v.RightUp) && !v.LeftHeld && !v.RightHeld) EndStep(s);
}

void ZoomMode(ViewState& v, Segmenter& s, const MousePoint& m) {
  if (v.MiddleDown) {
    const RecordedStep step(&s, EditStep::Crop);
    CropInView(v, s, v.SourceRect);
    return;
  }
  if (!v.LeftDown && !v.RightDown) return;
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

// The right button pans a magnified view; the left one turns the image after the pointer, and
// the drag from its press to its release is one step to undo.
void RotateMode(ViewState& v, Segmenter& s, int cx, int cy) {
  if (v.LeftDown) BeginStep(s, EditStep::Rotate);
  if (v.RightHeld && v.Magnification > 1) {
    const double d = v.Magnification - v.DisplayScale;
    v.ZoomCentreX = int(std::trunc(cx * d));
    v.ZoomCentreY = int(std::trunc(double(s.Height) - d * cy));
    RepaintViews(s.OwnerDocument);
  }
  if (v.LeftHeld) RotateInView(v, s, DragAngle(cx, cy, v.DisplayWidth, v.DisplayHeight));
  if (v.LeftUp) EndStep(s);
}

void MergeMode(ViewState& v, Segmenter& s, const MousePoint& m) {
  if ((v.LeftHeld || v.RightHeld) && m.Moved) ContinueMergeStroke(v, s, m.At.X, m.At.Y);
  if (v.LeftUp || v.RightUp) EndMergeStroke(v, s, v.LeftUp);
}

void SetSelected(Segmenter& s, std::uint32_t segment, bool on) {
  s.Selected[segment] = on ? 1 : 0;
  const float area = s.Features[segment][FeatureArea];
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

void ContinueMergeStroke(ViewState& v, Segmenter& s, int x, int y) {
  v.MergeStrokeOpen = true;
  for (std::uint32_t segment : SegmentsAlongLine(s, v.LastX, v.LastY, x, y)) v.MergeStroke.push_back(segment);
  RepaintViews(s.OwnerDocument);
}

void EndMergeStroke(ViewState& v, Segmenter& s, bool leftButton) {
  if (!v.MergeStrokeOpen) return;
  const std::vector<std::uint32_t> stroke = std::move(v.MergeStroke);
  v.MergeStroke.clear();
  v.MergeStrokeOpen = false;
  const RecordedStep step(&s, EditStep::Merge);
  MergeSegments(s, stroke, leftButton);
}

namespace {

// The common part of every mouse event: the image position, the picked pixel and segment.
MousePoint PointAt(const ViewState& v, Segmenter& s, int cx, int cy) {
  MousePoint m;
  m.At = ImagePos(v, s.Width, s.Height, cx, cy);
  const std::uint64_t pixel = m.At.Inside ? std::uint64_t(m.At.Y) * s.Width + std::uint64_t(m.At.X) : s.PixelCount;
  // Off the image no pixel is picked: a measurement from or to there is 0.
  s.PickedPixel = std::uint32_t(pixel);
  EnsureLabels(s);
  m.Segment = LabelAt(s, pixel);
  m.Moved = m.At.X != v.LastX || m.At.Y != v.LastY;
  if (Session().HoverSegment >= s.SegmentCount) Session().HoverSegment = 0;
  return m;
}

}  // namespace

void HandleMouse(ViewState& v, Segmenter& s, int cx, int cy) {
  const MouseModeKind mode = AppSettings().MouseMode;
  // Picking must end even in a view without segments, or the panels never come back.
  if (mode == MouseModeKind::PickGroups && v.RightDown) {
    EndPickGroups();
    return;
  }
  if (s.SegmentCount == 0 && mode != MouseModeKind::Zoom && mode != MouseModeKind::Rotate) return;
  const MousePoint m = PointAt(v, s, cx, cy);
  switch (mode) {
    case MouseModeKind::Info: InfoMode(v, s, m); break;
    case MouseModeKind::Select: SelectMode(v, s, m); break;
    case MouseModeKind::Zoom: ZoomMode(v, s, m); break;
    case MouseModeKind::Merge: MergeMode(v, s, m); break;
    case MouseModeKind::PickGroups:
      if (v.LeftDown) PickNewColourGroup(s, m.Segment);
      break;
    case MouseModeKind::Rotate: RotateMode(v, s, cx, cy); break;
    default: break;
  }
  v.LastX = m.At.X;
  v.LastY = m.At.Y;
}

void ZoomByWheel(ViewState& v, Segmenter& s, int cx, int cy, bool zoomIn) {
  const MousePoint m = PointAt(v, s, cx, cy);
  // A click that only this call sees: the buttons the user holds stay as they are.
  const bool leftDown = v.LeftDown, rightDown = v.RightDown;
  v.LeftDown = zoomIn;
  v.RightDown = !zoomIn;
  ZoomMode(v, s, m);
  v.LeftDown = leftDown;
  v.RightDown = rightDown;
  v.LastX = m.At.X;
  v.LastY = m.At.Y;
}

void HandleKey(int key) {
  switch (key) {
    case 'A': AddGroup(); return;
    case 'S': SaveGroups(); return;
    case 'L': LoadGroups(); return;
    case 'C': ClearGroups(); return;
    case '1': case '2': case '3': SelectGroup(std::uint32_t(key - '1')); return;
    case 'N': break;
    default: return;
  }
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  const RecordedStep step(s, EditStep::NormaliseColours);
  NormaliseColours(*s);
  // The planes still hold the old colours; a segmentation that reuses them would not see
  // the normalisation.
  BuildChannels(*s, CurrentAnalysisOptions());
  SegmentCurrentDocument();
  ShowDisplay(*s);
}

void ChooseMouseMode(MouseModeKind mode) {
  if (mode == MouseModeKind::PickGroups) {
    StartPickGroups();
    return;
  }
  AppSettings().MouseMode = mode;
}
