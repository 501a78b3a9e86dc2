#include "operations/pick_groups.h"

#include <cmath>

#include "display/render.h"
#include "document/tilvax_doc.h"
#include "model/example_groups.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/mouse_modes.h"
#include "operations/publish.h"
#include "operations/session.h"

namespace {

// Picked segments are outlined in white over the normal rendering.
constexpr ContourStyle PickedContour = ContourStyle::White;

// ShowDisplay renders afresh and repaints before any outline is drawn, so all picks are outlined
// again and the views repainted a second time.
void MarkPicked(Segmenter& s) {
  ShowDisplay(s);
  if (Session().PickedDocument == s.OwnerDocument)
    for (std::uint32_t segment : Session().PickedSegments) PaintContour(s, segment, PickedContour);
  RepaintViews(s.OwnerDocument);
}

// The normalised difference of the second group's mean colour and the first's; 0 when there
// are fewer than two groups or the two colours are equal.
std::array<float, 3> ColourDifference(const ColourGroupList& list) {
  if (list.Groups.size() < 2) return {};
  double d[3];
  double length = 0;
  for (int k = 0; k < 3; ++k) {
    d[k] = double(list.Groups[1][std::size_t(FeatureBlueMean + k)]) - double(list.Groups[0][std::size_t(FeatureBlueMean + k)]);
    length += d[k] * d[k];
  }
  // Differences of 3, 0 and 4 give length 5 and the result 0.6, 0, 0.8.
  length = std::sqrt(length);
  // Written this way round, the test also turns a NaN length into zeros instead of dividing by it.
  if (!(length > 0)) return {};
  return {float(d[0] / length), float(d[1] / length), float(d[2] / length)};
}

}  // namespace

bool PickingGroups() { return Session().PickingGroups; }

bool GroupMethodAvailable() { return !ColourGroups().Groups.empty(); }

void StartPickGroups() {
  AppSettings().MouseMode = MouseModeKind::PickGroups;
  ColourGroups() = ColourGroupList{};
  SessionState& session = Session();
  session.PickingGroups = true;
  session.PickedSegments.clear();
  session.PickedDocument = nullptr;
  ShowAllPanels(false);
  OpenPanel(PanelKind::Message);
  ShowStatus("Picking colour groups: 0 picked");
}

// The group that already has the segment's mean colour, or the count when none has.
std::size_t GroupOfColour(const ColourGroupList& list, const SegmentFeatures& f) {
  for (std::size_t g = 0; g < list.Groups.size(); ++g) {
    bool same = true;
    for (int k = FeatureBlueMean; k <= FeatureRedMean; ++k) same = same && list.Groups[g][std::size_t(k)] == f[std::size_t(k)];
    if (same) return g;
  }
  return list.Groups.size();
}

bool PickNewColourGroup(Segmenter& s, std::uint32_t segment) {
  if (!PickingGroups() || segment >= s.SegmentCount || segment >= s.Features.size()) return false;
  // Two groups of one colour would make the Group method put every segment into the first
  // of them, silently.
  const ColourGroupList& list = ColourGroups();
  const std::size_t same = GroupOfColour(list, s.Features[segment]);
  if (same < list.Groups.size()) {
    ShowStatus("This colour is colour group " + std::to_string(same + 1) + " already: " +
               std::to_string(list.Groups.size()) + " picked");
    return false;
  }
  return PickColourGroup(s, segment);
}

bool PickColourGroup(Segmenter& s, std::uint32_t segment) {
  ColourGroupList& list = ColourGroups();
  if (!PickingGroups() || segment >= s.SegmentCount || segment >= s.Features.size() ||
      list.Groups.size() >= GroupCapacity)
    return false;
  list.Groups.push_back(s.Features[segment]);
  SessionState& session = Session();
  // Groups add up across documents, but a segment number means something in one document only, so
  // a pick elsewhere drops the earlier outlines and keeps their groups.
  if (session.PickedDocument != s.OwnerDocument) session.PickedSegments.clear();
  session.PickedDocument = s.OwnerDocument;
  session.PickedSegments.push_back(segment);
  MarkPicked(s);
  ShowStatus("Picking colour groups: " + std::to_string(list.Groups.size()) + " picked");
  return true;
}

void EndPickGroups() {
  SessionState& session = Session();
  if (!session.PickingGroups) return;
  // Cleared first: closing "Message" below comes back here.
  session.PickingGroups = false;
  ColourGroupList& list = ColourGroups();
  list.GroupColourDifference = ColourDifference(list);
  AppSettings().MouseMode = MouseModeKind::Info;
  ClosePanel(PanelKind::Message);
  ShowAllPanels(true);
  RefreshPanelIfOpen(PanelKind::Mouse);
  RefreshPanelIfOpen(PanelKind::Segment);
  session.PickedSegments.clear();
  session.PickedDocument = nullptr;
  if (Segmenter* s = CurrentSegmenter()) ShowDisplay(*s);
  const std::size_t n = list.Groups.size();
  ShowStatus("Picked " + std::to_string(n) + (n == 1 ? " colour group" : " colour groups"));
}
