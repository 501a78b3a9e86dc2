// The HTML/SVG Code panel without its window: what each control does, and what the panel must
// show after a refresh.
//
// The panel keeps no state of its own. Everything it shows or edits is a field of
// TheCodeGenerator() or of the current document's Segmenter (SelectedCount, Selected,
// CurrentSegment). The per-segment controls (area type, Poly Points, link, target, alt text)
// act on CurrentSegment.
//
// Invariants:
// - A control acts only while the current segment has per-segment settings, i.e. there is a
//   current document with segments and CurrentSegment < KnownSegmentCount once the settings
//   are synced; otherwise it changes nothing. Opening and closing always act.
// - Controls the window follows with a refresh ask for it through the shell
//   (RefreshPanel(PanelKind::HtmlSvgCode)), which reaches the window only while it exists.
// - The code box and the clipboard are filled only while fewer than CodeBoxLimit segments are
//   selected; above ProtectionLimit a refresh shows one message and changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "codegen/code_generator.h"
#include "codegen/polygon_reduction.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"

struct Segmenter;

namespace code_panel {
// More selected segments than this: the refresh only shows the "Protection" message.
inline constexpr std::uint32_t ProtectionLimit = 2000;
// This many selected segments or more: the controls follow, the code box and clipboard do not.
inline constexpr std::uint32_t CodeBoxLimit = 100;
// Longest file name and longest link, target or alt text the edits store, in characters.
inline constexpr std::size_t FileNameLength = 100;
inline constexpr std::size_t SegmentTextLength = 50;
}  // namespace code_panel

// ---- Opening and closing ----

// The panel has just been created: code output on, the file name derived from the image
// again, the code generated for the selection as it is. The window then refreshes.
void OpenCodePanel();
// The panel is going away: nothing regenerates code any more.
void CloseCodePanel();

// ---- The controls ----

// "Save code to file": SaveToFile toggles; switched on, the code is generated and saved at once.
void CodePanelToggleSaveToFile();
// The file name edit changed: OutputFileName = its first line, at most 100 characters.
void CodePanelEditFileName(const std::string& text);
// "Reset File Name": the file name derived from the image again.
void CodePanelResetFileName();
// Image Source Path "-" drops one more leading directory, "+" gives one back. These and the
// area type and Poly Points controls re-render and generate the code at once.
void CodePanelStripPathLevel();
void CodePanelRestorePathLevel();
// The "Area Type" radios: AreaType[CurrentSegment] = type (AreaTypeKind).
void CodePanelSetAreaType(std::int32_t type);
// Poly Points "-" adds a reduction pass (up to MaxPolyReduction), "+" takes one off (down
// to 0). At the end of the range nothing happens.
void CodePanelFewerPolyPoints();
void CodePanelMorePolyPoints();
// The link, target and alt edits: the current segment's entry = the first line of the text,
// at most 50 characters; the code is generated (and so saved, when SaveToFile is on).
enum class SegmentTextKind { Link, Target, AltText };
void CodePanelEditSegmentText(SegmentTextKind kind, const std::string& text);
// The "Type of code" radios: SvgMode, the file name's extension and the code follow at once.
void CodePanelSetCodeType(bool svg);
// "Links in SVG": SvgLinks toggles and the code is generated again at once (and saved when
// SaveToFile is on), so the box shows the anchors the check asks for.
void CodePanelToggleSvgLinks();

// The first line of text (up to the first CR or LF), cut to at most `limit` characters;
// a UTF-8 sequence is never split.
std::string FirstLineOf(const std::string& text, std::size_t limit);

// ---- Hand-off to the horizon estimate ----

// Poly Points "-" offers a segment whose reduced outline has exactly four corners to the
// horizon estimate of the Trans panel, while that panel is open. The receiver is installed
// by the Trans panel; while none is installed nothing is handed over.
using HorizonHandOff = std::function<void(std::uint32_t segment, const std::array<ContourPoint, 4>& corners)>;
void SetHorizonHandOff(HorizonHandOff receiver);

// ---- What a refresh shows ----

enum class CodePanelRefreshKind {
  Nothing,          // no document, no segments, or no settings for the current segment
  Protection,       // too many selected segments: the message, nothing else
  ControlsOnly,     // the controls follow; the code box keeps its text, the clipboard its contents
  ControlsAndCode,  // controls, code box, clipboard and highlight
};
// The decision by the counts alone (before the settings are synced).
CodePanelRefreshKind CodePanelRefreshKindFor(const Segmenter* s);

// What the controls show.
struct CodePanelControls {
  bool SaveToFile = false;
  std::string FileName;
  std::int32_t AreaType = AreaPolygon;
  std::string Link, Target, AltText;
  bool SvgMode = true;
  bool SvgLinks = false;
  // The path the next HTML generation writes after SRC.
  std::string ImagePath;
  bool FileNameEnabled = false;  // exactly while SaveToFile is on
  bool ImagePathEnabled = false;  // exactly in HTML mode
  bool SvgLinksEnabled = false;   // exactly in SVG mode
};
// The controls for generator g and segment seg (which must have settings).
CodePanelControls CodePanelControlsFor(const CodeGenerator& g, std::uint32_t seg);
// The enabled states alone; they follow the generator even when nothing else can be shown.
CodePanelControls CodePanelEnabledStates(const CodeGenerator& g);

// The highlighted block: from the start of line CaretLine to the start of line AnchorLine,
// also as character offsets into the code (each CR LF counting two). In HTML the caret line
// is above the anchor line; in SVG below it.
struct CodeHighlight {
  std::int32_t CaretLine = 0, AnchorLine = 0;
  std::size_t Caret = 0, Anchor = 0;
  std::size_t Begin() const { return Caret < Anchor ? Caret : Anchor; }
  std::size_t End() const { return Caret < Anchor ? Anchor : Caret; }
};
// The block of the current segment: none when it is segment 0 or not selected. The other end
// is the nearest selected segment below it (searching down to 1; 0 when there is none).
std::optional<CodeHighlight> CodeHighlightFor(const CodeGenerator& g, const Segmenter& s);
// Offset of the start of line `line` (from 0) in text; the text's length past its last line.
std::size_t LineStartOffset(const std::string& text, std::int32_t line);

struct CodePanelRefresh {
  CodePanelRefreshKind Kind = CodePanelRefreshKind::Nothing;
  CodePanelControls Controls;             // from ControlsOnly on
  std::string Code;                       // ControlsAndCode only
  std::optional<CodeHighlight> Highlight;  // ControlsAndCode only
};
// The refresh: decides, shows the "Protection" message (unless `warn` is false: the edits
// refresh after every keystroke and must not interrupt typing), syncs the settings, and with
// few enough selected segments copies the code to the clipboard.
CodePanelRefresh RunCodePanelRefresh(bool warn = true);
