#include "operations/publish.h"

#include "analysis/statistics_report.h"
#include "codegen/code_generator.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/session.h"

void ShowDisplay(Segmenter& s) {
  RenderDisplay(s, CurrentRenderOptions());
  RepaintViews(s.OwnerDocument);
  if (!DragInProgress() && AppSettings().OutputFile) WriteStatisticsReport(s);
}

void Publish(Segmenter& s, unsigned what) {
  const bool codeChanged = (what & (PublishSegments | PublishSelection | PublishCodeSettings)) != 0;
  // The HTML marks are drawn over the rendering, so the code comes after it.
  ShowDisplay(s);
  if (codeChanged && CodeOutputActive()) RegenerateCode();
  if (what & (PublishSegments | PublishSelection | PublishCurrentSegment)) RefreshPanelIfOpen(PanelKind::Inspect);
  if (what & (PublishSegments | PublishSelection | PublishCodeSettings | PublishCurrentSegment))
    RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}
