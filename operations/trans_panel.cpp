/*
 * Keeps three perspective numbers in one process-wide value and turns them into a warp or unwarp
 * of the current image. Opening fills them and installs OfferHorizon as the hand-off; closing
 * clears the hand-off but leaves the numbers. Typed texts and horizon estimates enter by the same
 * route, TransPanelEdit, and TransPanelAccept reads what they left.
 */
#include "operations/trans_panel.h"

#include "analysis/number_text.h"
#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_panel.h"
#include "operations/edit_text.h"
#include "operations/history.h"
#include "operations/transform_commands.h"

namespace {

// The reference lets TransPanelEdit assign through it. K takes the default branch, so a field
// added to the enum without a case would read and write K.
double& ValueOf(TransField field) {
  Perspective& p = TransValues();
  switch (field) {
    case TransField::X: return p.X;
    case TransField::Y: return p.Y;
    default: return p.K;
  }
}

}  // namespace

Perspective& TransValues() {
  static Perspective values;
  return values;
}

void OpenTransPanel() {
  const Segmenter* s = CurrentSegmenter();
  TransValues() = Perspective{0, s ? double(s->Height) : 0, 1};
  SetHorizonHandOff(OfferHorizon);
}

void CloseTransPanel() { SetHorizonHandOff({}); }

void TransPanelEdit(TransField field, const std::string& text) { ValueOf(field) = ParseLeadingNumber(text, TransEditLimit); }

std::string TransPanelText(TransField field) { return SignificantText(ValueOf(field), TransDigits); }

void TransPanelToggleInverse() { AppSettings().TransInverse = !AppSettings().TransInverse; }

void TransPanelAccept() {
  Segmenter* s = CurrentSegmenter();
  if (!s || s->PackedImage.empty()) return;
  // Built before the first pixel changes and destroyed on return, so its lifetime spans whichever
  // transform runs.
  const RecordedStep step(s, EditStep::Perspective);
  if (AppSettings().TransInverse)
    UnwarpPerspective(*s, TransValues());
  else
    WarpPerspective(*s, TransValues());
}

void OfferHorizon(std::uint32_t, const std::array<ContourPoint, 4>& corners) {
  const Segmenter* s = CurrentSegmenter();
  if (!s || !AppSettings().TransInverse) return;
  const std::optional<Perspective> estimate = EstimateHorizon(s->Width, s->Height, corners);
  if (!estimate) return;
  // Written into the edits, the values are what their texts say. The estimate is finite, so
  // no edit ever shows "inf" or "nan".
  TransPanelEdit(TransField::X, SignificantText(estimate->X, TransDigits));
  TransPanelEdit(TransField::Y, SignificantText(estimate->Y, TransDigits));
  TransPanelEdit(TransField::K, SignificantText(estimate->K, TransDigits));
  RefreshPanelIfOpen(PanelKind::Trans);
}

std::optional<std::array<ContourPoint, 4>> ReduceToFourCorners(const Segmenter& s, std::uint32_t seg) {
  if (seg >= s.SegmentCount) return std::nullopt;
  for (std::uint32_t passes = 0; passes <= MaxPolyReduction; ++passes) {
    // Each round asks for one more pass. List sizes 9, 7, 5 succeed at pass 2 with entries 1 to 4
    // as the corners, entry 0 being left out; sizes 9, 6, 4 end without a result.
    const std::vector<std::uint32_t> V = ReducePolygon(s, seg, passes);
    if (V.size() < 5) break;
    if (V.size() > 5) continue;
    std::array<ContourPoint, 4> corners;
    for (std::size_t k = 0; k < 4; ++k) corners[k] = OuterContourPoint(s, seg, V[k + 1]);
    return corners;
  }
  return std::nullopt;
}
