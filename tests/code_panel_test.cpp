// The code panel's controls and refresh, without a window: the selection limits, what the
// controls store, the file rewritten while a link is typed, and the highlighted block.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "codegen/code_generator.h"
#include "operations/code_output.h"
#include "operations/code_panel.h"
#include "operations/code_panel_state.h"
#include "tests/code_fixture.h"
#include "tests/test_support.h"

namespace {

// Drives the code panel's control functions without a window and checks what they leave in the
// shared generator. A control changes a setting of the current segment or of the output; while
// code output is active that leads to a new generation and, with saving on, a rewritten file.
// RunCodePanelRefresh then answers what the panel should show: nothing, a warning, the controls
// alone, or controls, code and highlight, depending on how many segments are selected.
// OpenCodePanel and CloseCodePanel switch the output on and off, and Recorder collects messages,
// refreshes, repaints and the clipboard.
class CodePanel : public ::testing::Test {
 protected:
  CodeGenerator& Gen() { return TheCodeGenerator(); }

  RecordingShell Recorder;
};

// 2001 single pixels on a 100 x 82 picture, every other column and row; the first `selected`
// are selected.
struct ManyPixels : CodeFixture {
  ManyPixels() : CodeFixture(100, 82) {
    // The last block, k = 2000, lands at column 0 and row 2 * (2000 / 50) = 80, so 82 rows hold
    // them all.
    for (std::uint32_t k = 0; k < 2001; ++k) AddBlock(2 * (k % 50), 2 * (k / 50), 1, 1, false);
  }
  void SelectFirst(std::uint32_t count) {
    Segmenter& s = Seg();
    s.Selected.assign(s.SegmentCount, 0);
    for (std::uint32_t seg = 0; seg < count; ++seg) s.Selected[seg] = 1;
    s.SelectedCount = count;
  }
};

TEST_F(CodePanel, SelectionCountDecidesWhatARefreshShows) {
  struct Case {
    std::uint32_t Selected;
    CodePanelRefreshKind Kind;
  };
  // Each limit is tested from both sides: 99 and 100 for the code, 2000 and 2001 for the controls.
  const Case cases[] = {
      {0, CodePanelRefreshKind::ControlsAndCode},  {99, CodePanelRefreshKind::ControlsAndCode},
      {100, CodePanelRefreshKind::ControlsOnly},   {2000, CodePanelRefreshKind::ControlsOnly},
      {2001, CodePanelRefreshKind::Protection},
  };
  ManyPixels fx;
  for (const Case& c : cases) {
    fx.SelectFirst(c.Selected);
    EXPECT_EQ(CodePanelRefreshKindFor(&fx.Seg()), c.Kind) << c.Selected << " selected";
  }
  EXPECT_EQ(CodePanelRefreshKindFor(nullptr), CodePanelRefreshKind::Nothing);
  CodeFixture empty(4, 4);
  EXPECT_EQ(CodePanelRefreshKindFor(&empty.Seg()), CodePanelRefreshKind::Nothing) << "no segments";
}

TEST_F(CodePanel, AboveTwoThousandSelectedOnlyTheProtectionMessageShows) {
  ManyPixels fx;
  fx.SelectFirst(2001);
  const CodePanelRefresh shown = RunCodePanelRefresh();
  EXPECT_EQ(shown.Kind, CodePanelRefreshKind::Protection);
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Text, "Too many selected segments, \n Select Fewer !");
  EXPECT_EQ(Recorder.Messages[0].Caption, "Protection");
  EXPECT_EQ(Gen().KnownSegmentCount, 0u) << "not even the settings are synced";
  EXPECT_TRUE(Recorder.ClipboardText.empty());

  EXPECT_EQ(RunCodePanelRefresh(false).Kind, CodePanelRefreshKind::Protection);
  EXPECT_EQ(Recorder.Messages.size(), 1u) << "a quiet refresh does not interrupt typing";

  fx.SelectFirst(2000);
  fx.Seg().CurrentSegment = 7;
  // This first allowed refresh syncs the settings, so segment 7 shows the defaults made from its
  // number.
  const CodePanelRefresh at2000 = RunCodePanelRefresh();
  EXPECT_EQ(at2000.Kind, CodePanelRefreshKind::ControlsOnly);
  EXPECT_EQ(Recorder.Messages.size(), 1u) << "exactly 2000 is still allowed";
  EXPECT_EQ(Gen().KnownSegmentCount, 2001u);
  EXPECT_EQ(at2000.Controls.Link, "Ref#7");
  EXPECT_EQ(at2000.Controls.AltText, "Text7");
}

TEST_F(CodePanel, FromOneHundredSelectedTheControlsFollowButCodeBoxAndClipboardStay) {
  ManyPixels fx;
  fx.SelectFirst(100);
  Gen().SvgMode = 0;
  // Generates first for two reasons: it creates the settings entry for segment 42 written below,
  // and it fills Code, so that an empty box text later comes from the refresh and not from missing
  // code.
  GenerateCode();
  ASSERT_FALSE(Gen().Code.empty());
  Recorder.ClipboardText = "the user's own text";
  Gen().AreaType[42] = AreaCircle;
  Gen().Links[42] = "page42.htm";
  Gen().Targets[42] = "main";
  fx.Seg().CurrentSegment = 42;

  const CodePanelRefresh at100 = RunCodePanelRefresh();
  EXPECT_EQ(at100.Kind, CodePanelRefreshKind::ControlsOnly);
  EXPECT_EQ(at100.Controls.AreaType, AreaCircle);
  EXPECT_EQ(at100.Controls.Link, "page42.htm");
  EXPECT_EQ(at100.Controls.Target, "main");
  EXPECT_FALSE(at100.Controls.SvgMode);
  EXPECT_TRUE(at100.Code.empty()) << "the code box keeps its previous text";
  EXPECT_FALSE(at100.Highlight.has_value());
  EXPECT_EQ(Recorder.ClipboardText, "the user's own text");

  fx.SelectFirst(99);
  GenerateCode();
  const CodePanelRefresh at99 = RunCodePanelRefresh();
  EXPECT_EQ(at99.Kind, CodePanelRefreshKind::ControlsAndCode);
  EXPECT_EQ(at99.Code, Gen().Code);
  // Below 100 the refresh also copies the code to the clipboard, replacing the user's text that
  // survived at 100.
  EXPECT_EQ(Recorder.ClipboardText, Gen().Code);
  EXPECT_TRUE(Recorder.Messages.empty());
}

// A pentagon whose lowest corner (3, 5) has the smallest weight: one thinning pass leaves the
// rectangle (0,0) (6,0) (6,4) (0,4), a second drops all four equal corners.
struct Pentagon : CodeFixture {
  Pentagon() : CodeFixture(8, 8) {
    // Takes number 0, so the pentagon is segment 1 and a control that touched the wrong segment
    // would show.
    AddBlock(7, 7, 1, 1);
    AddSegment({{0, 0}, {6, 0}, {6, 4}, {3, 5}, {0, 4}});
    Seg().CurrentSegment = 1;
  }
};

TEST_F(CodePanel, PolyPointsStopAtFifteenAndZero) {
  Pentagon fx;
  Recorder.OpenPanels = {PanelKind::HtmlSvgCode};
  OpenCodePanel();
  RunCodePanelRefresh();
  // Drops whatever opening recorded, so only the presses are counted.
  Recorder.Refreshes.clear();
  const int repaintsBefore = Recorder.Repaints;
  const std::uint64_t generationsBefore = CodeGenerationCount();
  // One press more than MaxPolyReduction, which is 15, to reach the stop.
  for (int press = 0; press < 16; ++press) CodePanelFewerPolyPoints();
  EXPECT_EQ(Gen().PolyReduction[1], MaxPolyReduction);
  EXPECT_EQ(Gen().PolyReduction[0], 0u) << "only the current segment changes";
  EXPECT_EQ(Recorder.Refreshes.size(), 15u) << "the sixteenth press does nothing";
  EXPECT_EQ(CodeGenerationCount() - generationsBefore, 15u) << "each press that counts generates the code once";
  // A render and the repaint after the code's marks.
  EXPECT_EQ(Recorder.Repaints - repaintsBefore, 30) << "each press that counts renders again";

  for (int press = 0; press < 15; ++press) CodePanelMorePolyPoints();
  EXPECT_EQ(Gen().PolyReduction[1], 0u);
  Recorder.Refreshes.clear();
  CodePanelMorePolyPoints();
  EXPECT_EQ(Gen().PolyReduction[1], 0u);
  EXPECT_TRUE(Recorder.Refreshes.empty()) << "at 0 nothing happens";
}

TEST_F(CodePanel, AFourCorneredOutlineGoesToTheHorizonEstimateOnlyWhileTransIsOpen) {
  Pentagon fx;
  RunCodePanelRefresh();
  std::vector<std::uint32_t> handed;
  std::array<ContourPoint, 4> corners{};
  SetHorizonHandOff([&](std::uint32_t seg, const std::array<ContourPoint, 4>& c) {
    handed.push_back(seg);
    corners = c;
  });
  CodePanelFewerPolyPoints();  // 1 pass, four corners, but Trans is closed
  EXPECT_TRUE(handed.empty());
  // Back to 0 passes, so the next press goes through the rectangle again, this time with Trans
  // open.
  CodePanelMorePolyPoints();

  Recorder.OpenPanels = {PanelKind::Trans};
  CodePanelFewerPolyPoints();  // 1 pass: the rectangle
  CodePanelFewerPolyPoints();  // 2 passes: nothing left
  // Exactly one hand-off: the second press leaves an outline without corners, which is not handed
  // on.
  ASSERT_EQ(handed, (std::vector<std::uint32_t>{1}));
  const std::int64_t expected[4][2] = {{0, 0}, {6, 0}, {6, 4}, {0, 4}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(corners[k].X, expected[k][0]) << "corner " << k;
    EXPECT_EQ(corners[k].R, expected[k][1]) << "corner " << k;
  }
}

// The file a switch of the code type saves holds the code of the new type under its extension.
TEST_F(CodePanel, CodeTypeSwitchesTheExtensionAndTheCodeAtOnce) {
  Pentagon fx;
  OpenCodePanel();
  EXPECT_EQ(Gen().CodeOutputActive, 1);
  EXPECT_EQ(Gen().OutputFileName, "/web/img/pic.svg");
  const std::string svg = Gen().Code;
  ASSERT_EQ(svg.rfind("<svg", 0), 0u) << "opening generates the code";

  const std::string file = TempPath("code_panel_type.svg");
  // The name goes in before saving is switched on, because the switch writes the file at once.
  CodePanelEditFileName(file);
  CodePanelToggleSaveToFile();
  EXPECT_EQ(ReadWholeFile(file), svg + "\t");
  // Switching the type changes the extension before it saves, so the HTML lands in the .htm file
  // and not under the old name.
  CodePanelSetCodeType(false);
  EXPECT_EQ(Gen().SvgMode, 0);
  const std::string htm = TempPath("code_panel_type.htm");
  EXPECT_EQ(Gen().OutputFileName, htm);
  EXPECT_EQ(Gen().Code.rfind("<IMG", 0), 0u) << "HTML at once";
  EXPECT_EQ(ReadWholeFile(htm), Gen().Code + "\t");
  EXPECT_TRUE(RunCodePanelRefresh().Controls.ImagePathEnabled);

  // Saving goes off again, so the switch back only changes the name and the code.
  CodePanelToggleSaveToFile();
  CodePanelSetCodeType(true);
  EXPECT_EQ(Gen().OutputFileName, file) << "htm to svg at once";
  // Equal to the first text: going to HTML and back loses no setting that the SVG depends on.
  EXPECT_EQ(Gen().Code, svg);
  EXPECT_FALSE(RunCodePanelRefresh().Controls.ImagePathEnabled);
  std::remove(file.c_str());
  std::remove(htm.c_str());
  CloseCodePanel();
  EXPECT_FALSE(CodeOutputActive());
}

// A change of several steps, or a drag of many, generates the code once, at its end.
TEST_F(CodePanel, HeldAndDraggedChangesGenerateOnceAtTheirEnd) {
  Pentagon fx;
  Recorder.OpenPanels = {PanelKind::HtmlSvgCode};
  OpenCodePanel();
  // The counter runs on across calls, and opening has already generated, so the checks compare
  // with this value.
  const std::uint64_t start = CodeGenerationCount();
  {
    // Holds nest: the inner one ending generates nothing, and the end of the outer one runs a
    // single generation for both requests.
    const CodeHold outer;
    {
      const CodeHold inner;
      RegenerateCode();
      RegenerateCode();
    }
    EXPECT_EQ(CodeGenerationCount(), start) << "the outer hold still lasts";
    // Cleared inside the hold, so the one refresh counted afterwards comes from its release.
    Recorder.Refreshes.clear();
  }
  EXPECT_EQ(CodeGenerationCount(), start + 1);
  EXPECT_EQ(Recorder.Refreshes.size(), 1u) << "the panel shows the code of the held change";
  {
    // A hold during which nobody asked for code ends without a generation.
    const CodeHold nothingChanged;
  }
  EXPECT_EQ(CodeGenerationCount(), start + 1);

  // Marking only records that the code is out of date. The first GenerateStaleCode clears that,
  // and so the second returns false.
  MarkCodeStale();
  MarkCodeStale();
  EXPECT_TRUE(GenerateStaleCode());
  EXPECT_FALSE(GenerateStaleCode()) << "one drag, one generation";
  EXPECT_EQ(CodeGenerationCount(), start + 2);
  CloseCodePanel();
  MarkCodeStale();
  EXPECT_FALSE(GenerateStaleCode()) << "no code while the panel is closed";
}

TEST_F(CodePanel, EveryKeystrokeInTheLinkEditRegeneratesAndRewritesTheFile) {
  Pentagon fx;
  OpenCodePanel();
  CodePanelSetCodeType(false);
  const std::string file = TempPath("code_panel_link.htm");
  CodePanelEditFileName(file);
  CodePanelToggleSaveToFile();
  ASSERT_EQ(Gen().SaveToFile, 1);
  for (const std::string typed : {"n", "ne", "new.htm"}) {
    // Without the file from the last step, a match below can only come from a write made by this
    // keystroke.
    std::remove(file.c_str());
    CodePanelEditSegmentText(SegmentTextKind::Link, typed);
    EXPECT_EQ(Gen().Links[1], typed);
    EXPECT_NE(Gen().Code.find("HREF=\"" + typed + "\""), std::string::npos) << typed;
    EXPECT_EQ(ReadWholeFile(file), Gen().Code + "\t") << "rewritten after typing " << typed;
  }
  EXPECT_TRUE(Recorder.Messages.empty());

  // Just the first line is kept, cut before the CR, so no line break gets into the attribute.
  CodePanelEditSegmentText(SegmentTextKind::Target, "frame\r\nsecond line");
  EXPECT_EQ(Gen().Targets[1], "frame");
  CodePanelEditSegmentText(SegmentTextKind::AltText, std::string(60, 'a'));
  EXPECT_EQ(Gen().AltTexts[1], std::string(50, 'a'));
  EXPECT_NE(ReadWholeFile(file).find("Target=\"frame\"\r\nALT=\"" + std::string(50, 'a') + "\">"), std::string::npos);
  std::remove(file.c_str());
}

TEST_F(CodePanel, FirstLineIsCutAtTheLineBreakAndTheCharacterLimit) {
  struct Case {
    std::string Text;
    std::size_t Limit;
    std::string Expected;
  };
  // A break ends the line even below the limit: with limit 5, ab CR LF cd gives ab, without the
  // CR.
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 5, "abcde"},
      {"ab\ncd", 5, "ab"},
      {"ab\r\ncd", 5, "ab"},
      {"", 5, ""},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", 2, "\xC3\xA4\xC3\xB6"},  // two characters of two bytes each
  };
  // The limit counts UTF-8 characters, not bytes: limit 2 keeps 4 of the 6 bytes in the last case
  // and splits no character.
  for (const Case& c : cases) EXPECT_EQ(FirstLineOf(c.Text, c.Limit), c.Expected) << c.Text;
}

TEST_F(CodePanel, WithoutSegmentsTheControlsChangeNothing) {
  CodeFixture fx(4, 4);  // a document, but no segmentation
  // A copy, not a reference: Gen() returns the same object each time, so a reference would compare
  // it with itself.
  const CodeGenerator before = Gen();
  CodePanelToggleSaveToFile();
  CodePanelEditFileName("x.htm");
  CodePanelStripPathLevel();
  CodePanelSetAreaType(AreaCircle);
  CodePanelFewerPolyPoints();
  CodePanelEditSegmentText(SegmentTextKind::Link, "x");
  CodePanelSetCodeType(false);
  const CodeGenerator& after = Gen();
  EXPECT_EQ(after.SaveToFile, before.SaveToFile);
  EXPECT_EQ(after.OutputFileName, before.OutputFileName);
  EXPECT_EQ(after.PathStrip, before.PathStrip);
  EXPECT_EQ(after.SvgMode, before.SvgMode);
  EXPECT_TRUE(after.AreaType.empty());
  EXPECT_TRUE(Recorder.Refreshes.empty());
  EXPECT_TRUE(Recorder.Messages.empty());
  EXPECT_EQ(RunCodePanelRefresh().Kind, CodePanelRefreshKind::Nothing);
}

TEST_F(CodePanel, AreaTypeAndPathButtonsStoreForTheCurrentSegment) {
  Pentagon fx;
  // Creates the entries for both segments; the expected vector below has the untouched default of
  // segment 0 first.
  RunCodePanelRefresh();
  CodePanelSetAreaType(AreaAutoChoice);
  EXPECT_EQ(Gen().AreaType, (std::vector<std::int32_t>{AreaPolygon, AreaAutoChoice}));
  CodePanelSetAreaType(7);
  EXPECT_EQ(Gen().AreaType[1], AreaAutoChoice) << "no such area type";
  EXPECT_EQ(RunCodePanelRefresh().Controls.AreaType, AreaAutoChoice);

  CodePanelRestorePathLevel();
  EXPECT_EQ(Gen().PathStrip, 0) << "never below 0";
  CodePanelStripPathLevel();
  CodePanelStripPathLevel();
  EXPECT_EQ(Gen().PathStrip, 2);
  // The first level is the leading slash, the second web/, which leaves img/pic.bmp; one step back
  // brings web/ in again.
  EXPECT_EQ(RunCodePanelRefresh().Controls.ImagePath, "img/pic.bmp");
  CodePanelRestorePathLevel();
  EXPECT_EQ(RunCodePanelRefresh().Controls.ImagePath, "web/img/pic.bmp");
  EXPECT_EQ(Gen().PathStrip, 1);
}

// A 4 x 4 picture: segment 0 the pixel (0, 0), segment 1 the bar right of it (not selected),
// segment 2 rows 1 and 2, segment 3 the top row. HTML writes 3, 2, 0 in this order.
struct FourSegments : CodeFixture {
  FourSegments() : CodeFixture(4, 4) {
    // The four blocks tile the picture, 1 + 3 + 8 + 4 = 16 pixels, without gap or overlap.
    AddBlock(0, 0, 1, 1);
    AddBlock(1, 0, 3, 1, false);
    AddBlock(0, 1, 4, 2);
    AddBlock(0, 3, 4, 1);
  }
};

// The bar lies in pixel row 3, its contour in rows 3 and 4; web rows are 4 - r, hence 1 and 0. The
// text runs to the blank line after ALT, which belongs to the block.
const char* const TopRowArea =
    "<AREA SHAPE=\"POLY\" COORDS=\r\n\"0,1, 4,1, 4,0, 0,0\"\r\nHREF=\"Ref#3\"\r\nTarget=\" \"\r\nALT=\"Text3\">\r\n\r\n";
const char* const MiddleArea =
    "<AREA SHAPE=\"POLY\" COORDS=\r\n\"0,3, 4,3, 4,1, 0,1\"\r\nHREF=\"Ref#2\"\r\nTarget=\" \"\r\nALT=\"Text2\">\r\n\r\n";

TEST_F(CodePanel, HtmlHighlightCoversExactlyTheCurrentSegmentsArea) {
  FourSegments fx;
  Segmenter& s = fx.Seg();
  Gen().SvgMode = 0;
  GenerateCode();
  const std::string& code = Gen().Code;

  struct Case {
    std::uint32_t Current;
    const char* Expected;  // null: nothing highlighted
  };
  const Case cases[] = {
      {3, TopRowArea},  // down to segment 2, the nearest selected one
      {2, MiddleArea},  // segment 1 is not selected: down to the line of segment 0's block
      {1, nullptr},     // not selected
      {0, nullptr},     // segment 0 is never highlighted
  };
  for (const Case& c : cases) {
    s.CurrentSegment = c.Current;
    const CodePanelRefresh shown = RunCodePanelRefresh();
    ASSERT_EQ(shown.Kind, CodePanelRefreshKind::ControlsAndCode);
    EXPECT_EQ(shown.Code, code);
    if (c.Expected == nullptr) {
      EXPECT_FALSE(shown.Highlight.has_value()) << "segment " << c.Current;
      continue;
    }
    ASSERT_TRUE(shown.Highlight.has_value()) << "segment " << c.Current;
    const CodeHighlight& h = *shown.Highlight;
    EXPECT_LT(h.Caret, h.Anchor) << "HTML: the caret at the block's first line";
    // Caret lies before Anchor here, so the range is read through Begin and End, which put the
    // lower offset first.
    EXPECT_EQ(code.substr(h.Begin(), h.End() - h.Begin()), c.Expected) << "segment " << c.Current;
    EXPECT_EQ(h.Caret, LineStartOffset(code, h.CaretLine));
  }
  EXPECT_EQ(LineStartOffset(code, 0), 0u);
  // A line number beyond the text gives its length instead of an offset outside it.
  EXPECT_EQ(LineStartOffset(code, 1000), code.size()) << "a line past the end";
}

}  // namespace
