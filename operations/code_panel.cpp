#include "operations/code_panel.h"

#include <limits>
#include <utility>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/publish.h"

namespace {

// Built on the first call, so a receiver can be installed at any time. It starts out empty, which
// OfferToHorizonEstimate tests before calling it.
HorizonHandOff& HorizonReceiver() {
  static HorizonHandOff receiver;
  return receiver;
}

// The current document's Segmenter when the controls may act on its current segment. The
// settings are synced first: after a new segmentation with another count, the old entries
// belong to segment numbers that no longer mean the same segments.
Segmenter* ActingSegmenter() {
  Segmenter* s = CurrentSegmenter();
  if (s == nullptr || s->SegmentCount == 0) return nullptr;
  CodeGenerator& g = TheCodeGenerator();
  SyncCodeSegments(g);
  // Tested after the sync, which may have changed how many segments have settings.
  return HasSegmentSettings(g, s->CurrentSegment) ? s : nullptr;
}

void CopyToClipboard(const std::string& text) {
  if (Shell().WriteClipboardText) Shell().WriteClipboardText(text);
}


// The Trans panel estimates a horizon from a quadrilateral; only an outline reduced to
// exactly four corners is one.
void OfferToHorizonEstimate(const Segmenter& s, std::uint32_t seg, std::uint32_t passes) {
  if (!IsPanelOpen(PanelKind::Trans) || !HorizonReceiver()) return;
  const std::vector<std::uint32_t> V = ReducePolygon(s, seg, passes);
  // Five entries make four corners here: V[0] is skipped and V[1] to V[4] are looked up on the
  // outer contour.
  if (V.size() != 5) return;
  std::array<ContourPoint, 4> corners;
  for (std::size_t k = 0; k < 4; ++k) corners[k] = OuterContourPoint(s, seg, V[k + 1]);
  HorizonReceiver()(seg, corners);
}

// Returns a reference so the caller can assign through it; seg must already have settings, as no
// range is checked here.
std::string& SegmentText(CodeGenerator& g, SegmentTextKind kind, std::uint32_t seg) {
  switch (kind) {
    case SegmentTextKind::Link: return g.Links[seg];
    case SegmentTextKind::Target: return g.Targets[seg];
    default: return g.AltTexts[seg];
  }
}

}  // namespace

void OpenCodePanel() {
  CodeGenerator& g = TheCodeGenerator();
  g.CodeOutputActive = 1;
  g.ResetFileName(DocumentFilePath(CurrentDocument));
  // The box shows the code of the selection as it is, not whatever was generated last, for
  // another selection or another image.
  GenerateCode();
}

void CloseCodePanel() { TheCodeGenerator().CodeOutputActive = 0; }

void CodePanelToggleSaveToFile() {
  if (ActingSegmenter() == nullptr) return;
  CodeGenerator& g = TheCodeGenerator();
  g.SaveToFile = g.SaveToFile ? 0 : 1;
  if (!g.SaveToFile) return;
  g.CodeOutputActive = 1;
  // Generated afresh, which saves it: the file holds the code of the selection and of the
  // code type as they are now.
  GenerateCode();
}

void CodePanelEditFileName(const std::string& text) {
  if (ActingSegmenter() == nullptr) return;
  TheCodeGenerator().OutputFileName = FirstLineOf(text, code_panel::FileNameLength);
}

void CodePanelResetFileName() {
  if (ActingSegmenter() == nullptr) return;
  TheCodeGenerator().ResetFileName(DocumentFilePath(CurrentDocument));
}

void CodePanelStripPathLevel() {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  std::int32_t& strip = TheCodeGenerator().PathStrip;
  // The generation lowers it to the directories the path has.
  if (strip < std::numeric_limits<std::int32_t>::max()) ++strip;
  Publish(*s, PublishCodeSettings);
}

void CodePanelRestorePathLevel() {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  std::int32_t& strip = TheCodeGenerator().PathStrip;
  if (strip > 0) --strip;
  Publish(*s, PublishCodeSettings);
}

void CodePanelSetAreaType(std::int32_t type) {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr || type < AreaCircle || type > AreaAutoChoice) return;
  TheCodeGenerator().AreaType[s->CurrentSegment] = type;
  // The render wipes the marks of the old shape before the code draws the new one.
  Publish(*s, PublishCodeSettings);
}

void CodePanelFewerPolyPoints() {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  std::uint32_t& passes = TheCodeGenerator().PolyReduction[s->CurrentSegment];
  if (passes >= MaxPolyReduction) return;
  ++passes;
  OfferToHorizonEstimate(*s, s->CurrentSegment, passes);
  Publish(*s, PublishCodeSettings);
}

void CodePanelMorePolyPoints() {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  std::uint32_t& passes = TheCodeGenerator().PolyReduction[s->CurrentSegment];
  if (passes == 0) return;
  --passes;
  Publish(*s, PublishCodeSettings);
}

void CodePanelEditSegmentText(SegmentTextKind kind, const std::string& text) {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  CodeGenerator& g = TheCodeGenerator();
  SegmentText(g, kind, s->CurrentSegment) = FirstLineOf(text, code_panel::SegmentTextLength);
  // Which saves it too, once, while "Save code to file" is on.
  GenerateCode();
}

void CodePanelSetCodeType(bool svg) {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = svg ? 1 : 0;
  g.SetExtension();
  // At once, not at the next change of the selection: a file saved meanwhile would hold the
  // other type's code under this type's extension.
  Publish(*s, PublishCodeSettings);
}

void CodePanelToggleSvgLinks() {
  Segmenter* s = ActingSegmenter();
  if (s == nullptr) return;
  CodeGenerator& g = TheCodeGenerator();
  g.SvgLinks = g.SvgLinks ? 0 : 1;
  Publish(*s, PublishCodeSettings);
}

// Counts characters but cuts at byte offsets. With limit 2, "aéb" has its characters starting at
// bytes 0, 1 and 3; the third start finds the count at 2, so the first 3 bytes, "aé", are
// returned.
std::string FirstLineOf(const std::string& text, std::size_t limit) {
  const std::size_t lineEnd = text.find_first_of("\r\n");
  const std::size_t end = lineEnd == std::string::npos ? text.size() : lineEnd;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < end; ++at) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a cut can fall just
    // before a lead byte or a plain ASCII character.
    const bool startsCharacter = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == limit) return text.substr(0, at);
  }
  return text.substr(0, end);
}

void SetHorizonHandOff(HorizonHandOff receiver) { HorizonReceiver() = std::move(receiver); }

CodePanelRefreshKind CodePanelRefreshKindFor(const Segmenter* s) {
  if (s == nullptr || s->SegmentCount == 0) return CodePanelRefreshKind::Nothing;
  // The higher limit has to be tested first, as counts above it also pass the lower one: 99
  // selected gives the code, 100 to 2000 the controls only, 2001 the message.
  if (s->SelectedCount > code_panel::ProtectionLimit) return CodePanelRefreshKind::Protection;
  if (s->SelectedCount >= code_panel::CodeBoxLimit) return CodePanelRefreshKind::ControlsOnly;
  return CodePanelRefreshKind::ControlsAndCode;
}

CodePanelControls CodePanelEnabledStates(const CodeGenerator& g) {
  CodePanelControls c;
  c.SaveToFile = g.SaveToFile != 0;
  c.SvgMode = g.SvgMode != 0;
  c.SvgLinks = g.SvgLinks != 0;
  c.FileNameEnabled = c.SaveToFile;
  c.ImagePathEnabled = !c.SvgMode;
  c.SvgLinksEnabled = c.SvgMode;
  return c;
}

CodePanelControls CodePanelControlsFor(const CodeGenerator& g, std::uint32_t seg) {
  CodePanelControls c = CodePanelEnabledStates(g);
  c.FileName = g.OutputFileName;
  c.AreaType = g.AreaType[seg];
  c.Link = g.Links[seg];
  c.Target = g.Targets[seg];
  c.AltText = g.AltTexts[seg];
  // A copy of the strip count: showing the path must not lower the stored count.
  std::int32_t strip = g.PathStrip;
  c.ImagePath = StripImagePath(DocumentFilePath(CurrentDocument), strip);
  return c;
}

std::size_t LineStartOffset(const std::string& text, std::int32_t line) {
  std::size_t at = 0;
  for (std::int32_t k = 0; k < line; ++k) {
    const std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) return text.size();
    at = lf + 1;
  }
  return at;
}

std::optional<CodeHighlight> CodeHighlightFor(const CodeGenerator& g, const Segmenter& s) {
  const std::uint32_t current = s.CurrentSegment;
  // The search below only goes down from current, so this one size test covers both lookups in
  // CodeLine.
  if (current == 0 || !IsSelected(s, current) || std::size_t(current) >= g.CodeLine.size()) return std::nullopt;
  std::uint32_t below = current - 1;
  while (below > 0 && !IsSelected(s, below)) --below;
  CodeHighlight h;
  // The block's first line comes two line breaks after the line CodeLine names.
  h.CaretLine = g.CodeLine[current] + 2;
  h.AnchorLine = g.CodeLine[below] + 2;
  h.Caret = LineStartOffset(g.Code, h.CaretLine);
  h.Anchor = LineStartOffset(g.Code, h.AnchorLine);
  return h;
}

CodePanelRefresh RunCodePanelRefresh(bool warn) {
  CodePanelRefresh out;
  Segmenter* s = CurrentSegmenter();
  out.Kind = CodePanelRefreshKindFor(s);
  if (out.Kind == CodePanelRefreshKind::Nothing) return out;
  if (out.Kind == CodePanelRefreshKind::Protection) {
    if (warn) ShowMessage("Too many selected segments, \n Select Fewer !", "Protection");
    return out;
  }
  CodeGenerator& g = TheCodeGenerator();
  SyncCodeSegments(g);
  // The kind was decided from the counts alone; without settings for the current segment the
  // lookups in CodePanelControlsFor would run out of range, so it drops to Nothing.
  if (!HasSegmentSettings(g, s->CurrentSegment)) {
    out.Kind = CodePanelRefreshKind::Nothing;
    return out;
  }
  out.Controls = CodePanelControlsFor(g, s->CurrentSegment);
  if (out.Kind == CodePanelRefreshKind::ControlsOnly) return out;
  out.Code = g.Code;
  // Before the first generation there is nothing to copy, and the user's clipboard stays.
  if (!g.Code.empty()) CopyToClipboard(g.Code);
  out.Highlight = CodeHighlightFor(g, *s);
  return out;
}
