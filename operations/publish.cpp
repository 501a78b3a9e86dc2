#include "operations/publish.h"

#include "codegen/code_generator.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/inspect_panel.h"
#include "operations/session.h"
#include "operations/statistics_output.h"

void ShowDisplay(Segmenter& s, const RenderOptions& render, bool writeReport) {
  RenderDisplay(s, render);
  RepaintViews(s.OwnerDocument);
  if (writeReport) WriteStatisticsReport(s);
}

void ShowDisplay(Segmenter& s) {
  const AnalysisOptions options = CurrentAnalysisOptions();
  ShowDisplay(s, options.Render, options.WriteReport);
}

void Publish(Segmenter& s, unsigned what) { Publish(s, what, CurrentAnalysisOptions()); }

void Publish(Segmenter& s, unsigned what, const AnalysisOptions& options) {
  const bool codeChanged = (what & (PublishSegments | PublishSelection | PublishCodeSettings)) != 0;
  // The HTML marks are drawn over the rendering, so the code comes after it.
  ShowDisplay(s, options.Render, options.WriteReport);
  if (!options.PanelsFollow) return;
  const bool dragStep = (what & PublishDragStep) != 0;
  if (codeChanged && dragStep) MarkCodeStale();
  if (codeChanged && !dragStep) RegenerateCode();
  // Each change shows only the Inspect read-outs it can have changed.
  if (what & PublishSegments) {
    RefreshInspect();
  } else {
    if (what & PublishSelection) {
      ShowSelectedCount();
      ShowAreaSum();
    }
    if (what & PublishCurrentSegment) ShowFeatureList();
  }
  // The Select panel's histogram counts the segments and draws the thresholds.
  if (what & (PublishSegments | PublishSelection)) RefreshPanelIfOpen(PanelKind::Select);
  if (!dragStep && (what & (PublishSegments | PublishSelection | PublishCodeSettings | PublishCurrentSegment)))
    RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}
