/*
 * Keeps the process-wide interaction state and turns the settings into the option structs that
 * rendering and analysis receive. CurrentAnalysisOptions builds on the other two builders,
 * AddColourGroups and CurrentRenderOptions. DragInProgress feeds both the render options and the
 * choice to write a report. The options are filled afresh on each call, so a caller gets the state
 * of that moment.
 */
#include "operations/session.h"

#include "codegen/code_generator.h"
#include "model/example_groups.h"
#include "model/settings.h"
#include "operations/code_panel.h"
#include "operations/code_panel_state.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/set_unit_panel.h"
#include "operations/trackbar.h"
#include "operations/trans_panel.h"

SessionState& Session() {
  static SessionState state;
  return state;
}

void ResetSession() {
  ResetSettings();
  ResetCodeGenerator();
  // Assigned through the reference, so the single static object stays in place and references to
  // it remain valid.
  Session() = SessionState{};
  GrowDrag() = GrowDragState{};
  SetHorizonHandOff({});
  TransValues() = Perspective{};
  ResetInspectState();
  ResetGroups();
  ResetMeasurement();
  ResetSetUnitTexts();
}

bool DragInProgress() { return Session().ViewLeftButtonHeld || AppSettings().DragPreview; }

RenderOptions CurrentRenderOptions() {
  const Settings& set = AppSettings();
  RenderOptions o;
  o.SelectedInside = set.SelectedInsideStyle;
  o.SelectedContour = set.SelectedContourStyle;
  o.RejectedInside = set.RejectedInsideStyle;
  o.RejectedContour = set.RejectedContourStyle;
  o.Highlight = set.HighlightStyle;
  o.Dragging = DragInProgress();
  // True only for a thumb drag that isn't routed to a criterion; a button held in the view sets
  // Dragging but not this.
  o.AllSelected = set.DragPreview && !set.SliderSetsSelection;
  o.Threads = WorkerThreads();
  return o;
}

// Appends to the means already in o, so calling it twice on the same options would list the groups
// twice.
void AddColourGroups(AnalysisOptions& o) {
  const ColourGroupList& groups = ColourGroups();
  for (const SegmentFeatures& g : groups.Groups)
    o.ColourGroupMeans.push_back({g[FeatureBlueMean], g[FeatureGreenMean], g[FeatureRedMean]});
  o.GroupColourDifference = groups.GroupColourDifference;
}

AnalysisOptions CurrentAnalysisOptions() {
  const Settings& set = AppSettings();
  AnalysisOptions o;
  o.SegmentMethod = set.SegmentMethod;
  o.ThresholdType = set.ThresholdType;
  o.DistanceMeasure = set.DistanceMeasure;
  o.PixelsMode = set.PixelsMode;
  o.WatershedPasses = set.WatershedPasses;
  o.BlurSigma = set.BlurSigma;
  o.ThresholdFraction = set.ThresholdFraction;
  AddColourGroups(o);
  o.Threads = WorkerThreads();
  o.SelectCriteria = set.SelectCriteria;
  o.Render = CurrentRenderOptions();
  // Withheld during a drag, even with Output File on.
  o.WriteReport = set.OutputFile && !DragInProgress();
  o.PanelsFollow = true;
  return o;
}
