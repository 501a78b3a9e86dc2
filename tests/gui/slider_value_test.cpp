// The Slider Action panel shows beside its trackbar what the position stands for, while the
// thumb moves: the threshold fraction, the pre-blur sigma, the Grow level, or the routed
// selection threshold.
#include <QLabel>
#include <QSlider>
#include <functional>

#include "analysis/number_text.h"
#include "analysis/selection.h"
#include "operations/select_panel.h"
#include "operations/trackbar.h"
#include "tests/gui/gui_fixture.h"
#include "ui/slider_action_panel_qt.h"

namespace {

// Drags the panel's trackbar through a table of cases and compares the label beside it with the
// expected text, once with the thumb held and once after it is let go. Each case writes its mode
// into the shared settings and refreshes the panel before the drag. The expected text is a
// function called only after the move, because two of the cases read a setting that the drag
// itself changes.
class SliderValueTest : public GuiTest {};

TEST_F(SliderValueTest, TheFieldBesideTheTrackbarFollowsTheThumbInEveryMode) {
  CChildFrame* frame = Open(SquaresImage("slider_value.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  auto* panel = dynamic_cast<CSliderActionPanel*>(App().Panel(PanelKind::SliderAction));
  ASSERT_NE(panel, nullptr);
  QSlider* bar = panel->Trackbar();
  QLabel* value = panel->ValueField();
  ASSERT_TRUE(value->isVisible());
  const Settings& set = AppSettings();
  const auto sigmaText = [&] { return "\u03c3 " + SignificantText(double(set.BlurSigma), 3); };
  const auto routedText = [&] {
    return SignificantText(double(set.SelectCriteria[std::size_t(SliderCodeCriterion(set.SliderCriterion))].Threshold), 4);
  };
  struct Case {
    const char* Name;
    int Mode;
    bool Routed;
    int Position;
    std::function<std::string()> Expected;
    std::string AfterRelease;  // empty: as during the drag
  };
  const Case cases[] = {
      {"threshold", SliderThreshold, false, 37, [] { return std::string("0.37"); }, ""},
      {"pre-blurring", SliderPreBlurring, false, 50, sigmaText, ""},
      {"grow", SliderGrow, false, 40, [] { return std::string("level 40"); }, "level 0"},
      {"a routed selection threshold", SliderThreshold, true, 20, routedText, "0.20"},
  };
  for (const Case& c : cases) {
    AppSettings().SliderMode = c.Mode;
    panel->Refresh();
    if (c.Routed) SelectPanelSet(3);  // Area
    // Marks the thumb as held, so that the position set next counts as part of a drag.
    bar->setSliderDown(true);
    bar->setSliderPosition(c.Position);
    QApplication::processEvents();
    // Kept for the check after release, where a case with no text of its own must still show this
    // one.
    const std::string during = c.Expected();
    EXPECT_EQ(value->text().toStdString(), during) << c.Name;
    // The text must also fit into the label, or it would be cut off.
    EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->contentsRect().width()) << c.Name;
    bar->setSliderDown(false);
    QApplication::processEvents();
    EXPECT_EQ(value->text().toStdString(), c.AfterRelease.empty() ? during : c.AfterRelease) << c.Name;
  }
}

}  // namespace
