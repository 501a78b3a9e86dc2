// Undo and Redo without a window: every kind of step through the entry points the window
// calls, the state before and after compared in full (image, label map, display, features,
// selection, unit), many levels, the memory budget and the redo line a new step drops.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "analysis/connect.h"
#include "analysis/selection.h"
#include "document/camera_capture.h"
#include "document/fake_camera.h"
#include "document/image_transforms.h"
#include "operations/acquire.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/history.h"
#include "operations/mouse_modes.h"
#include "operations/publish.h"
#include "operations/segment_panels.h"
#include "operations/select_panel.h"
#include "operations/selection_operations.h"
#include "operations/trans_panel.h"
#include "operations/transform_commands.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/camera_test_support.h"
#include "tests/transform_fixture.h"

namespace {

// On a dark ground: three squares of three greys in the bottom row; above them a ring whose
// hole holds a square. At the middle threshold: ground, three squares, ring, hole, inner square.
std::uint8_t RingsAndSquares(std::uint32_t x, std::uint32_t y) {
  // The greys differ so that a higher threshold drops some squares and keeps others: half way
  // between 30 and 240 is 135, which keeps all three, while 90 % is 219, which loses the 200.
  if (y >= 4 && y < 12) {
    if (x >= 4 && x < 12) return 200;
    if (x >= 20 && x < 28) return 220;
    if (x >= 36 && x < 44) return 240;
  }
  // The ring is 4 pixels wide round a hole of 16 x 16, and the inner square of 8 x 8 lies 4 pixels
  // inside the hole, so it touches the ring nowhere.
  if (x >= 4 && x < 28 && y >= 20 && y < 44) {
    const bool inHole = x >= 8 && x < 24 && y >= 24 && y < 40;
    if (!inHole) return 210;
    return x >= 12 && x < 20 && y >= 28 && y < 36 ? 230 : 30;
  }
  return 30;
}

// 3072 pixels, so an image of 9216 bytes at three bytes a pixel; the budget test below depends on
// this size.
constexpr std::uint32_t ImageWidth = 64, ImageHeight = 48;

// Everything a user sees of a document, byte for byte.
struct Seen {
  // The zeros matter for the comparison: two documents without segments must agree in the fields
  // that were never filled.
  std::uint32_t Width = 0, Height = 0, SegmentCount = 0, SelectedCount = 0, CurrentSegment = 0;
  float SelectedArea = 0, UnitLength = 0;
  std::vector<std::uint8_t> Image, Untransformed, Display, Selected, Features;
  std::vector<std::uint32_t> Labels;
  bool operator==(const Seen&) const = default;
};

// Copies the contents into vectors of its own, so a later step that writes the document's buffers
// in place can't alter a state captured earlier.
Seen Look(const CTilvaxDoc& doc) {
  const Segmenter& s = doc.Seg;
  Seen seen;
  seen.Width = s.Width;
  seen.Height = s.Height;
  seen.SegmentCount = s.SegmentCount;
  seen.SelectedCount = s.SelectedCount;
  seen.CurrentSegment = s.CurrentSegment;
  seen.SelectedArea = s.SelectedArea;
  seen.UnitLength = s.UnitLength;
  seen.Image = s.PackedImage;
  seen.Untransformed = s.UntransformedImage;
  // The rows' padding is never shown.
  for (std::uint32_t y = 0; y < s.Height; ++y) {
    // Rows lie RowStride bytes apart, but only the first 3 * Width bytes of each are pixels.
    const std::uint8_t* row = s.DisplayBuffer + std::size_t(s.RowStride) * y;
    seen.Display.insert(seen.Display.end(), row, row + 3 * std::size_t(s.Width));
  }
  // Without segments the label map, selection and features stay empty here, so leftovers in the
  // document's buffers can't make two states differ.
  if (s.SegmentCount > 0) {
    seen.Labels = s.LabelMap;
    seen.Selected = s.Selected;
    // Bytes, not floats: a shape fit a small segment lacks is NaN, which no float equals.
    seen.Features.resize(s.SegmentCount * sizeof(SegmentFeatures));
    std::memcpy(seen.Features.data(), s.Features.data(), seen.Features.size());
  }
  return seen;
}

// What differs, for the failure message.
std::string Differences(const Seen& a, const Seen& b) {
  // Collects the name of each differing part, so a failure reads like " display selection" instead
  // of a bare false.
  std::string d;
  if (a.Width != b.Width || a.Height != b.Height) d += " size";
  if (a.Image != b.Image) d += " image";
  if (a.Untransformed != b.Untransformed) d += " untransformed";
  if (a.Display != b.Display) d += " display";
  if (a.Labels != b.Labels) d += " labels";
  if (a.Features != b.Features) d += " features";
  if (a.Selected != b.Selected || a.SelectedCount != b.SelectedCount || a.SelectedArea != b.SelectedArea) d += " selection";
  if (a.CurrentSegment != b.CurrentSegment) d += " current segment";
  if (a.UnitLength != b.UnitLength) d += " unit";
  return d.empty() ? " nothing" : d;
}

bool SameCriteria(const std::array<SelectCriterion, CriterionCount>& a, const std::array<SelectCriterion, CriterionCount>& b) {
  // The thresholds are compared exactly: a step puts back the stored value, so no rounding has to
  // be allowed for.
  for (std::size_t c = 0; c < a.size(); ++c)
    if (a[c].Enabled != b[c].Enabled || a[c].Over != b[c].Over || a[c].Threshold != b[c].Threshold) return false;
  return true;
}

// The mouse in a view of the whole image, at image positions.
struct Mouse {
  // Sends positions through HandleMouse as a window would, with the view's button flags set by
  // hand. The view is laid out for the size the image has at construction, so a step that changes
  // the size needs a new Mouse.
  ViewState v;
  Segmenter& s;
  explicit Mouse(Segmenter& seg) : s(seg) {
    ResetViewState(v, s.Width, s.Height);
    ComputeLayout(v, s.Width, s.Height, 1920, 1080);
  }
  // Aims at the pixel's centre, hence the 0.5: at magnification 10 with the source rectangle at 0,
  // pixel 6 gives 65, and the truncation to int can't slip into a neighbour.
  int Cx(int x) const { return int((x - v.SourceRect.X + 0.5) * v.Magnification); }
  // Image rows count upwards from the bottom and window rows downwards, so y is flipped: with a
  // display height of 480 and magnification 10, row 6 gives 480 - 65 = 415.
  int Cy(int y) const { return int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification); }
  void Press(int x, int y) {
    // LeftDown marks the one call in which the button goes down and is cleared after it; LeftHeld
    // stays set through the moves until Release.
    v.LeftHeld = v.LeftDown = true;
    HandleMouse(v, s, Cx(x), Cy(y));
    v.LeftDown = false;
  }
  void Move(int x, int y) { HandleMouse(v, s, Cx(x), Cy(y)); }
  void Release(int x, int y) {
    v.LeftHeld = false;
    // The release is seen with LeftHeld already false and LeftUp true for this call alone.
    v.LeftUp = true;
    HandleMouse(v, s, Cx(x), Cy(y));
    v.LeftUp = false;
  }
  void Stroke(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    // The middle point makes the stroke pass what lies between its ends: from x = 6 to 38 it stops
    // at 22, inside the second square of the bottom row.
    Move((x0 + x1) / 2, (y0 + y1) / 2);
    Move(x1, y1);
    Release(x1, y1);
  }
};

// The members are public because the lambdas of StepCases, which are no members of the fixture,
// reach the document, shell and camera through a History&.
class History : public testing::Test {
 public:
  void SetUp() override {
    ResetSession();
    ForgetCameraDriverList();
    // The factory shares the camera state with the fixture, so a test can fill in devices and
    // frames after this call and before it acquires.
    SetCameraBackendFactory(MakeFakeCameraFactory(camera));
    doc = MakeDocument(ImageWidth, ImageHeight, [](std::uint32_t x, std::uint32_t y) {
      const std::uint8_t g = RingsAndSquares(x, y);
      return Bgr{g, g, g};
    });
    // The panel and trackbar entry points take no document, so they need the current one set. This
    // is a plain pointer; the fixture keeps the ownership.
    CurrentDocument = doc.get();
    AppSettings().ThresholdFraction = 0.5f;
    // Called directly, the segmentation records no step, so the tests start with nothing to undo.
    RunSegmentation(*doc, CurrentAnalysisOptions());
    ASSERT_EQ(doc->Seg.SegmentCount, 7u);
  }
  void TearDown() override {
    // Cleared while the document still exists, as the fixture destroys it only after TearDown.
    CurrentDocument = nullptr;
    ShutdownCameraAtExit();
    SetCameraBackendFactory({});
    ForgetCameraDriverList();
    ResetSession();
  }
  Segmenter& S() { return doc->Seg; }

  RecordingShell shell;
  std::shared_ptr<FakeCameraState> camera = std::make_shared<FakeCameraState>();
  std::unique_ptr<CTilvaxDoc> doc;
};

struct StepCase;
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const StepCase& c, std::ostream* os);

struct StepCase {
  const char* Name;
  const char* Menu;  // the Undo item's text after the step
  // May be empty, so it is tested before the call. Whatever it does must leave the undo list
  // empty, which the test checks before the step.
  std::function<void(History&)> Before;  // what comes first, unrecorded
  std::function<void(History&)> Step;
  // One value serves both directions: a crop from 64 x 48 to 40 x 30 changes the size when undone
  // and again when redone.
  HistoryOutcome Outcome;  // of the undo and of the redo
  // Picked beforehand, so that the current segment is put back too. A new segmentation draws
  // its display while the old number is still current and only then picks segment 0, so the
  // display it leaves would differ from its own redo: those cases pick 0 themselves.
  std::uint32_t Current = 2;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

// A bitmap block of another size, as the clipboard holds one.
std::vector<std::uint8_t> ClipboardBlock() {
  // Differs from the document's 64 x 48 on purpose, so that pasting it gives
  // HistoryOutcome::NewSize.
  BmpLayout layout;
  layout.Width = 30;
  layout.Height = 20;
  return MakeDib(layout);
}

// Each entry is run through the same undo and redo test. Name becomes part of the test's name, so
// it must be unique and hold only letters, digits or underscores; Menu must begin with "Undo", as
// the test derives the Redo text from it.
const StepCase StepCases[] = {
    {"Merge", "Undo Merge", {}, [](History& t) {
       AppSettings().MouseMode = MouseModeKind::Merge;
       // The stroke begins in the square of grey 200 and ends in the one of grey 220.
       Mouse(t.S()).Stroke(6, 6, 22, 6);
     }, HistoryOutcome::SameSize},
    {"ConnectFull", "Undo Connect Full", {}, [](History&) { ConnectPanelButton(ConnectModeKind::Full); }, HistoryOutcome::SameSize},
    {"ConnectHolesToParent", "Undo Connect Holes to Parent", {}, [](History&) { ConnectPanelButton(ConnectModeKind::HolesToParent); },
     HistoryOutcome::SameSize},
    {"Rotate", "Undo Rotate", {}, [](History& t) {
       AppSettings().MouseMode = MouseModeKind::Rotate;
       Mouse m(t.S());
       m.Press(50, 10);
       m.Move(55, 30);
       m.Release(55, 30);
     }, HistoryOutcome::SameSize},
    {"Crop", "Undo Crop", {}, [](History& t) {
       AppSettings().MouseMode = MouseModeKind::Zoom;
       Mouse m(t.S());
       // The view shows 40 x 30 pixels from (2,3), and the middle button crops the image to that
       // rectangle, so the click's own position is of no account for the size.
       m.v.SourceRect = {2, 3, 40, 30};
       m.v.MiddleDown = true;
       HandleMouse(m.v, t.S(), 10, 10);
     }, HistoryOutcome::NewSize},
    {"Perspective", "Undo Perspective", {}, [](History&) {
       TransValues() = {0, 48, 1.3};
       TransPanelAccept();
     }, HistoryOutcome::SameSize},
    {"AcquireSameSize", "Undo Acquire", {}, [](History& t) {
       t.camera->Devices = {{0, "cam"}};
       // The two frames have the document's own size but different seeds; with a frame of another
       // size the outcome would be NewSize, as in the next case.
       t.camera->Frames = {PatternFrame(ImageWidth, ImageHeight, 10), PatternFrame(ImageWidth, ImageHeight, 90)};
       EXPECT_EQ(Acquire(*t.doc), AcquireOutcome::SameSize);
     }, HistoryOutcome::SameSize},
    {"AcquireOtherSize", "Undo Acquire", {}, [](History& t) {
       t.camera->Devices = {{0, "cam"}};
       t.camera->Frames = {PatternFrame(21, 13, 40)};
       EXPECT_EQ(Acquire(*t.doc), AcquireOutcome::NewSize);
     }, HistoryOutcome::NewSize},
    {"AcquireRepeat", "Undo Acquire Repeat", {}, [](History& t) {
       t.camera->Devices = {{0, "cam"}};
       t.camera->Frames = {PatternFrame(ImageWidth, ImageHeight, 10), PatternFrame(ImageWidth, ImageHeight, 90)};
       AcquireRepeatRun run;
       // A failed ASSERT returns from this lambda only, not from the test that called it, so the
       // checks after the step still run.
       ASSERT_TRUE(StartAcquireRepeat(*t.doc, run));
       // However many frames are taken between start and stop, the run counts as one step.
       for (int k = 0; k < 3; ++k) AcquireRepeatStep(*t.doc, run);
       StopAcquireRepeat(*t.doc, run);
     }, HistoryOutcome::SameSize},
    {"SelectStroke", "Undo Select stroke", {}, [](History& t) {
       AppSettings().MouseMode = MouseModeKind::Select;
       Mouse(t.S()).Stroke(6, 6, 38, 6);
     }, HistoryOutcome::SameSize},
    {"CriteriaCheckbox", "Undo Criteria", [](History&) { AppSettings().SelectCriteria[CriterionArea].Over = true; },
     [](History&) { SelectPanelToggle(CriterionArea); }, HistoryOutcome::SameSize},
    {"CriteriaRoutedTrackbar", "Undo Criteria", [](History&) {
       // Enabled, over and threshold 0 first, then the selection is brought up to date, and only
       // then is the trackbar routed to the criterion. The state captured as "before" thus already
       // agrees with the settings.
       AppSettings().SelectCriteria[CriterionArea] = {true, true, 0.0f};
       RefreshSelection();
       StartSliderSelection(3);
     }, [](History&) {
       // One drag of the routed trackbar is one step, however many positions it passes.
       for (int position : {20, 40, 60}) TrackbarDragged(position);
       TrackbarReleased(60);
     }, HistoryOutcome::SameSize},
    {"SelectAll", "Undo Select All", {}, [](History&) { SelectPanelAll(); }, HistoryOutcome::SameSize},
    {"RevertSelection", "Undo Revert Selection", [](History& t) { SelectAll(t.S()); }, [](History&) { SelectPanelRevert(); },
     HistoryOutcome::SameSize},
    {"SegmentationByTrackbar", "Undo Segmentation", {}, [](History&) {
       // Above 86 % only the brightest squares stay.
       for (int position : {30, 70, 90}) TrackbarDragged(position);
       TrackbarReleased(90);
     }, HistoryOutcome::SameSize, 0},
    {"SegmentationByMethod", "Undo Segmentation", [](History&) { AppSettings().ThresholdFraction = 0.9f; },
     [](History&) { ChooseSegmentMethod(MethodThreshold); }, HistoryOutcome::SameSize, 0},
    {"Reload", "Undo Reload", [](History& t) { RotateImage(t.S(), 0.5); }, [](History& t) { ReloadDocument(*t.doc); },
     HistoryOutcome::SameSize},
    {"Paste", "Undo Paste", {}, [](History& t) {
       // The shell stands in for the system clipboard, so the paste doesn't depend on what the
       // machine holds.
       t.shell.Clipboard = ClipboardBlock();
       ASSERT_TRUE(PasteIntoDocument(*t.doc));
     }, HistoryOutcome::NewSize},
    {"NormaliseColours", "Undo Normalise Colours", [](History& t) { t.S().UnitLength = 2.5f; }, [](History&) { HandleKey('N'); },
     HistoryOutcome::SameSize},
};

class HistoryStepCase : public History, public testing::WithParamInterface<StepCase> {};

TEST_P(HistoryStepCase, IsUndoneToWhatWasSeenBeforeAndRedoneToWhatWasSeenAfter) {
  const StepCase& c = GetParam();
  {
    if (c.Before) c.Before(*this);
    S().CurrentSegment = c.Current;
    // The current segment was set directly in the segmenter, so the change is published before the
    // state is captured; otherwise it could first show up during the step and be taken for its
    // effect.
    Publish(S(), PublishCurrentSegment);
    const Seen before = Look(*doc);
    const auto criteriaBefore = AppSettings().SelectCriteria;
    EXPECT_FALSE(CanUndo(doc.get()));
    c.Step(*this);
    const Seen after = Look(*doc);
    // Without this check a step that does nothing would pass the undo and redo comparisons below.
    ASSERT_FALSE(after == before) << "the step changed nothing";
    EXPECT_EQ(UndoCommandText(doc.get()), c.Menu);
    EXPECT_EQ(doc->History.Undo.size(), 1u) << "one step";
    // The bare word means there is nothing to redo; a step's name follows it only after an undo.
    EXPECT_EQ(RedoCommandText(doc.get()), "Redo");

    EXPECT_EQ(UndoStep(*doc), c.Outcome);
    const Seen undone = Look(*doc);
    EXPECT_TRUE(undone == before) << "differs in" << Differences(undone, before);
    // The criteria live in the settings, not in the document, so Seen doesn't cover them and they
    // are compared apart.
    EXPECT_TRUE(SameCriteria(AppSettings().SelectCriteria, criteriaBefore)) << "the criteria are put back too";
    EXPECT_EQ(UndoCommandText(doc.get()), "Undo");
    // substr(4) cuts off "Undo" and keeps the space: "Undo Merge" gives " Merge" and so "Redo
    // Merge".
    EXPECT_EQ(RedoCommandText(doc.get()), "Redo" + std::string(c.Menu).substr(4));

    EXPECT_EQ(RedoStep(*doc), c.Outcome);
    const Seen redone = Look(*doc);
    // Compared with the state captured right after the step, so a redo has to reproduce the
    // display and features byte for byte, not just the labels.
    EXPECT_TRUE(redone == after) << "differs in" << Differences(redone, after);
    EXPECT_EQ(UndoCommandText(doc.get()), c.Menu);
    EXPECT_FALSE(CanRedo(doc.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, HistoryStepCase, testing::ValuesIn(StepCases),
                         [](const testing::TestParamInfo<StepCase>& param) { return std::string(param.param.Name); });

TEST_F(History, AStepThatChangesNothingIsNotKept) {
  // A click on a segment already selected, a connect that finds nothing to join, a crop of
  // the whole image.
  AppSettings().MouseMode = MouseModeKind::Select;
  Mouse m(S());
  // A stroke with both ends at one point is a click. The first one selects the square and makes
  // the only step of this test.
  m.Stroke(6, 6, 6, 6);
  ASSERT_EQ(doc->History.Undo.size(), 1u);
  m.Stroke(6, 6, 6, 6);
  EXPECT_EQ(doc->History.Undo.size(), 1u) << "selected already";
  AppSettings().MouseMode = MouseModeKind::Zoom;
  // The rectangle equals the whole image, so the crop would leave everything as it is.
  m.v.SourceRect = {0, 0, int(ImageWidth), int(ImageHeight)};
  m.v.MiddleDown = true;
  HandleMouse(m.v, S(), 10, 10);
  EXPECT_EQ(doc->History.Undo.size(), 1u) << "a crop of the whole image";
  EXPECT_EQ(UndoCommandText(doc.get()), "Undo Select stroke");
}

TEST_F(History, ManyStepsAreUndoneOneByOneAndRedoneInOrder) {
  // Holds one state more than there are names: states[k] is what was seen before step k and
  // states[k + 1] what was seen after it.
  std::vector<Seen> states{Look(*doc)};
  std::vector<std::string> names;
  // The order matters, since each step works on what the ones before it left; moving one can turn
  // another into a step that changes nothing, which the check in the loop reports.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"Select All", [] { SelectPanelAll(); }},
      {"Merge", [&] { AppSettings().MouseMode = MouseModeKind::Merge; Mouse(S()).Stroke(6, 6, 22, 6); }},
      {"Criteria", [] { SelectPanelToggle(CriterionBorder); }},
      {"Connect Holes to Parent", [] { ConnectPanelButton(ConnectModeKind::HolesToParent); }},
      {"Rotate", [&] {
         AppSettings().MouseMode = MouseModeKind::Rotate;
         Mouse r(S());
         r.Press(60, 40);
         r.Release(60, 40);
       }},
      {"Segmentation", [] { TrackbarReleased(90); }},
      {"Select stroke", [&] { AppSettings().MouseMode = MouseModeKind::Select; Mouse(S()).Stroke(6, 30, 40, 30); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    states.push_back(Look(*doc));
    names.push_back(name);
    ASSERT_FALSE(states.back() == states[states.size() - 2]) << name;
  }
  ASSERT_EQ(doc->History.Undo.size(), names.size());
  // The test comes before the decrement, so k runs from the last index down to 0 and the unsigned
  // value isn't used after it wraps.
  for (std::size_t k = names.size(); k-- > 0;) {
    EXPECT_EQ(UndoCommandText(doc.get()), "Undo " + names[k]);
    UndoStep(*doc);
    EXPECT_TRUE(Look(*doc) == states[k]) << "after undoing " << names[k] << ":" << Differences(Look(*doc), states[k]);
  }
  // With all the steps undone, one more undo reports Nothing.
  EXPECT_EQ(UndoStep(*doc), HistoryOutcome::Nothing);
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(RedoCommandText(doc.get()), "Redo " + names[k]);
    RedoStep(*doc);
    EXPECT_TRUE(Look(*doc) == states[k + 1]) << "after redoing " << names[k] << ":" << Differences(Look(*doc), states[k + 1]);
  }
  EXPECT_EQ(RedoStep(*doc), HistoryOutcome::Nothing);
}

TEST_F(History, ANewSegmentationAfterAnUndoDropsWhatCouldBeRedoneAndIsItselfUndone) {
  ConnectPanelButton(ConnectModeKind::Full);
  // Leaves the connect as the one step that can be redone, so the segmentation that follows has a
  // redo line to drop.
  UndoStep(*doc);
  ASSERT_EQ(RedoCommandText(doc.get()), "Redo Connect Full");
  const Seen undone = Look(*doc);
  TrackbarReleased(90);
  EXPECT_FALSE(CanRedo(doc.get())) << "the redo line is gone";
  EXPECT_EQ(UndoCommandText(doc.get()), "Undo Segmentation");
  UndoStep(*doc);
  EXPECT_TRUE(Look(*doc) == undone) << Differences(Look(*doc), undone);
  // A single undo empties the list, so the undone connect was not put back among the steps.
  EXPECT_FALSE(CanUndo(doc.get())) << "the connect was undone before the new segmentation";
}

TEST_F(History, BeyondTheBudgetTheOldestStepsGoAndTheStatusBarSaysSo) {
  EXPECT_EQ(AppSettings().UndoBudgetBytes, std::size_t(512) << 20) << "the start value";
  // Each camera frame is an image of its own that the step before it keeps: room for two
  // images and their small label maps, not for three.
  const std::size_t image = 3 * std::size_t(ImageWidth) * ImageHeight;
  // 24576 bytes: two images take 18432 and leave 6144 for the label maps and the rest, while three
  // would take 27648.
  AppSettings().UndoBudgetBytes = 24 << 10;
  ASSERT_GT(AppSettings().UndoBudgetBytes, 2 * image);
  ASSERT_LT(AppSettings().UndoBudgetBytes, 3 * image);
  camera->Devices = {{0, "cam"}};
  // Each seed is to give other bytes; equal frames would share one block and the budget would not
  // be reached.
  for (std::uint8_t seed : {std::uint8_t(10), std::uint8_t(20), std::uint8_t(30), std::uint8_t(40), std::uint8_t(50)}) camera->Frames.push_back(PatternFrame(ImageWidth, ImageHeight, seed));
  std::vector<Seen> states{Look(*doc)};
  for (int k = 0; k < 3; ++k) {
    Acquire(*doc);
    states.push_back(Look(*doc));
    // Checked after each step, so the trimming has to happen as a step is added and not at some
    // later time.
    EXPECT_LE(HistoryBytes(doc->History), AppSettings().UndoBudgetBytes);
  }
  // The steps keep the images before them: the original, the first frame and the second. The third
  // image exceeds the budget, so the step holding the original goes.
  ASSERT_EQ(shell.Statuses.size(), 1u) << "the third step drops one, once";
  EXPECT_EQ(shell.Statuses.back(), "Acquire can no longer be undone: the undo history keeps at most 24 KB");
  ASSERT_EQ(doc->History.Undo.size(), 2u);
  UndoStep(*doc);
  UndoStep(*doc);
  // states[0] is out of reach because its step was dropped; two undos lead from states[3] to
  // states[1].
  EXPECT_TRUE(Look(*doc) == states[1]) << "back to the first frame, no further:" << Differences(Look(*doc), states[1]);
  EXPECT_FALSE(CanUndo(doc.get()));
}

TEST_F(History, StatesThatSawTheSameImageOrSegmentationHoldOneCopy) {
  // Three steps that change only the selection, so the image and label map before each of them are
  // the same.
  SelectPanelAll();
  SelectPanelNone();
  SelectPanelRevert();
  ASSERT_EQ(doc->History.Undo.size(), 3u);
  const HistoryStep& first = doc->History.Undo.front();
  for (const HistoryStep& step : doc->History.Undo) {
    // Pixels and Labels are shared pointers, so equality here means the same block in memory, not
    // merely equal contents.
    EXPECT_EQ(step.State.Image.Pixels, first.State.Image.Pixels);
    EXPECT_EQ(step.State.Segmentation.Labels, first.State.Segmentation.Labels);
  }
  const std::size_t labels = first.State.Segmentation.Labels->size();
  // The limit is 3072 / 8 = 384 for 3072 pixels; large areas of one label make long runs.
  EXPECT_LT(labels, S().PixelCount / 8) << "the label map is kept in runs";
  // Allows the 9216 bytes of one image, one label map and 1024 bytes for each of the three steps.
  // A second copy of the image would exceed it.
  EXPECT_LT(HistoryBytes(doc->History), 3 * S().PixelCount + labels + 3 * 1024) << "counted once";
}

struct ImageWriteCase {
  const char* Name;
  std::function<void(Segmenter&)> Write;  // in place: the size and the segments stay
  // Whether the bytes differ afterwards. The test verifies this against the image itself before it
  // relies on it.
  bool Changes;
};

void PrintTo(const ImageWriteCase& c, std::ostream* os) { *os << c.Name; }

const ImageWriteCase ImageWriteCases[] = {
    {"Normalised", [](Segmenter& s) { NormaliseColours(s); }, true},
    {"LastByteWritten", [](Segmenter& s) { s.PackedImage.MutableData()[s.PackedImage.size() - 1] ^= 1; }, true},
    {"SameBytesAssigned", [](Segmenter& s) { s.PackedImage = std::vector<std::uint8_t>(s.PackedImage.bytes()); }, false},
    {"MovedOutAndBack", [](Segmenter& s) {
       // The image is empty for a moment, but at the end of the step its bytes are the old ones,
       // and only that end state counts.
       ImageBytes taken = std::move(s.PackedImage);
       s.PackedImage = std::move(taken);
     }, false},
};

class HistoryImageWrite : public History, public testing::WithParamInterface<ImageWriteCase> {};

// Only the image's bytes decide: a step that writes other bytes of the same size is kept and
// undone to the old bytes; one whose bytes come out the same makes no step, and the next
// step shares the block captured before it.
TEST_P(HistoryImageWrite, IsKeptOnlyWhenTheBytesDiffer) {
  const ImageWriteCase& c = GetParam();
  // Makes a step that captures the image before the write, to be compared later with the block
  // captured after it.
  SelectPanelAll();
  ASSERT_EQ(doc->History.Undo.size(), 1u);
  const std::vector<std::uint8_t> old = S().PackedImage;
  // BeginStep and EndStep enclose the write, as they must to record it: the state before is taken
  // at the start, and the end decides whether a step is kept.
  BeginStep(S(), EditStep::NormaliseColours);
  c.Write(S());
  ASSERT_EQ(S().PackedImage.size(), old.size());
  ASSERT_EQ(S().PackedImage.bytes() != old, c.Changes) << "the case writes what it says";
  EndStep(S());
  // A further step captures the image as the write left it, which gives the second block to
  // compare.
  SelectPanelRevert();
  // Select All, the write and Revert Selection make three; a write with the same bytes drops out
  // and leaves two.
  ASSERT_EQ(doc->History.Undo.size(), c.Changes ? 3u : 2u);
  // Copies of the shared pointers, so both blocks stay alive while the steps are undone and redone
  // below.
  const SharedBytes first = doc->History.Undo.front().State.Image.Pixels;
  const SharedBytes last = doc->History.Undo.back().State.Image.Pixels;
  EXPECT_EQ(first == last, !c.Changes) << "one block for the same bytes";
  EXPECT_EQ(*last, S().PackedImage.bytes());
  if (!c.Changes) return;
  // Takes back the Revert Selection; the write is the step below it.
  UndoStep(*doc);
  EXPECT_EQ(UndoCommandText(doc.get()), "Undo Normalise Colours");
  UndoStep(*doc);
  EXPECT_EQ(S().PackedImage.bytes(), old);
  RedoStep(*doc);
  EXPECT_EQ(S().PackedImage.bytes(), *last) << "redone";
}

INSTANTIATE_TEST_SUITE_P(Writes, HistoryImageWrite, testing::ValuesIn(ImageWriteCases),
                         [](const testing::TestParamInfo<ImageWriteCase>& param) { return std::string(param.param.Name); });

// A release where the thumb was pressed changes nothing and makes no step; the code of its
// label map serves the next step, which puts that segmentation back.
TEST_F(History, AReleaseThatChangedNothingLeavesItsCodeForTheNextStep) {
  // May or may not make a step of its own, so the count is read afterwards and compared, not
  // assumed.
  TrackbarReleased(50);
  const std::size_t steps = doc->History.Undo.size();
  const Seen before = Look(*doc);
  TrackbarReleased(50);
  ASSERT_EQ(doc->History.Undo.size(), steps) << "no step for the same segmentation";
  ASSERT_TRUE(doc->History.KeptLabels);
  // A bare pointer kept just to compare identity; the next step takes over the block, which keeps
  // it alive for the comparison.
  const auto* kept = doc->History.KeptLabels.get();
  TrackbarReleased(90);
  ASSERT_EQ(doc->History.Undo.size(), steps + 1);
  EXPECT_EQ(doc->History.Undo.back().State.Segmentation.Labels.get(), kept) << "shared, not encoded again";
  EXPECT_FALSE(doc->History.KeptLabels) << "handed to the step";
  UndoStep(*doc);
  EXPECT_TRUE(Look(*doc) == before) << Differences(Look(*doc), before);
}

TEST_F(History, OpeningAFileIntoTheDocumentStartsAnEmptyHistory) {
  // Gives the document a step first, so the empty history after opening is the file's doing.
  SelectPanelAll();
  ASSERT_TRUE(CanUndo(doc.get()));
  ASSERT_TRUE(OpenDocumentFile(*doc, TestDataPath("coffee.bmp")));
  EXPECT_FALSE(CanUndo(doc.get()));
  EXPECT_FALSE(CanRedo(doc.get()));
}

TEST(HistoryText, DroppedStepsAreNamedWithTheBudget) {
  // A single dropped step is given by name; from two on, only their number is given.
  EXPECT_EQ(DroppedStepsText({EditStep::ConnectSameParent}, std::size_t(512) << 20),
            "Connect Same Parent can no longer be undone: the undo history keeps at most 512 MB");
  // 2000 / 1024 is 1.95, shown as 1 KB: the budget is cut to whole units, not rounded.
  EXPECT_EQ(DroppedStepsText({EditStep::Merge, EditStep::Crop, EditStep::Rotate}, 2000),
            "The 3 oldest steps can no longer be undone: the undo history keeps at most 1 KB");
  // Below 1024 the budget is given in bytes, as whole kilobytes would show 0.
  EXPECT_EQ(DroppedStepsText({EditStep::Merge, EditStep::Crop}, 100),
            "The 2 oldest steps can no longer be undone: the undo history keeps at most 100 bytes");
}

TEST(HistoryText, ConnectModesNameTheirSteps) {
  // Indexed by the value of ConnectModeKind, so the order must follow the enumeration, and a new
  // mode needs its name here because the loop runs to ConnectModeCount.
  const char* names[] = {"Connect Full",     "Connect Partly",      "Connect Only Pairs",
                         "Connect Holes to Parent", "Connect Selected", "Connect Same Parent"};
  for (int mode = 0; mode < ConnectModeCount; ++mode)
    EXPECT_STREQ(EditStepName(ConnectEditStep(ConnectModeKind(mode))), names[mode]);
}

}  // namespace
