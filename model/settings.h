// Every process-wide setting of Tilvax with its start value, in one plain struct.
// Panels write these through operations; the operations read them once per run and hand the
// stages what they need (AnalysisOptions). Nothing here is saved between runs.
// Each test starts from ResetSession(), which puts these back to their start values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/display_styles.h"
#include "model/panel_modes.h"

// The single-precision pi the feature computation uses (a fixed constant, not M_PI).
inline constexpr float Pi = 3.141592f;
// Segments smaller than this get no fitted shape values.
inline constexpr unsigned MinShapeArea = 10;

enum SegmentMethodKind : int {
  MethodThreshold = 0, MethodLabel = 1, MethodWatershed = 2, MethodGroup = 3,
  MethodBinarize = 4, MethodEdgeDif = 5
};
enum SliderModeKind : int { SliderPreBlurring = 0, SliderThreshold = 1, SliderGrow = 2 };
enum ThresholdTypeKind : int { ThresholdIntensity = 0, ThresholdOneGroup = 1, ThresholdTwoGroups = 2 };
enum DistanceMeasureKind : int { DistanceRgb = 0, DistanceGray = 1, DistanceHueSat = 2 };

// The ten selection criteria, in the Select panel's fixed order.
enum CriterionIndex : int {
  CriterionIsHole = 0, CriterionHasHole, CriterionAspect, CriterionElliptic, CriterionRect,
  CriterionArea, CriterionLength, CriterionWidth, CriterionTresh, CriterionBorder,
  CriterionCount
};

struct SelectCriterion {
  bool Enabled = false;
  bool Over = false;       // off = the Under radio
  float Threshold = 0.0f;  // Is Hole and Has Hole hold a whole number here
};

// The styles of one rendering and whether it is a drag rendering: while the left button is
// held in the view or the trackbar thumb is dragged, the costly styles are traded for plain ones.
struct RenderOptions {
  InsideStyle SelectedInside = InsideStyle::Original;
  ContourStyle SelectedContour = ContourStyle::Red;
  InsideStyle RejectedInside = InsideStyle::Original;
  ContourStyle RejectedContour = ContourStyle::Blue;
  ContourStyle Highlight = ContourStyle::Green;
  bool Dragging = false;
  // The trackbar previews a segmentation: nothing is rejected yet.
  bool AllSelected = false;
  // A drag step's preview of a fresh trace: its segments tile the image, and what it draws
  // is read from the contours, without the labels the trace left for later.
  bool Preview = false;
  // Threads for the row copy of the image; any number paints the same bytes.
  int Threads = 1;
};

struct Settings {
  MouseModeKind MouseMode = MouseModeKind::Info;
  ConnectModeKind ConnectMode = ConnectModeKind::Partly;
  int SegmentMethod = MethodThreshold;
  int SliderMode = SliderThreshold;
  int ThresholdType = ThresholdIntensity;
  int DistanceMeasure = DistanceRgb;
  bool PixelsMode = true;
  std::uint8_t WatershedPasses = 1;
  bool DragPreview = false;
  // Threads for the row-band passes; 0 chooses (see WorkerThreads).
  int Threads = 0;
  float BlurSigma = 0.0f;
  float ThresholdFraction = 0.0f;

  std::array<SelectCriterion, CriterionCount> SelectCriteria = DefaultCriteria();
  bool SliderSetsSelection = false;
  int SliderCriterion = 0;  // 0 Elliptic, 1 Rect, 2 Aspect, 3 Area, 4 Length, 5 Width, 6 Tresh

  bool OutputFile = false;

  InsideStyle SelectedInsideStyle = InsideStyle::Original;
  ContourStyle SelectedContourStyle = ContourStyle::Red;
  InsideStyle RejectedInsideStyle = InsideStyle::Original;
  ContourStyle RejectedContourStyle = ContourStyle::Blue;
  ContourStyle HighlightStyle = ContourStyle::Green;

  bool TransInverse = false;

  // The most memory one document's undo history keeps; the oldest steps go beyond it.
  std::size_t UndoBudgetBytes = std::size_t(512) << 20;

  static std::array<SelectCriterion, CriterionCount> DefaultCriteria() {
    std::array<SelectCriterion, CriterionCount> c{};
    c[CriterionIsHole].Threshold = 1.0f;
    c[CriterionHasHole].Threshold = 1.0f;
    return c;
  }
};

// The part of the settings the analysis stages compute with. Operations read it from the
// settings once per run and hand it down; no stage reads the settings itself.
struct AnalysisOptions {
  int SegmentMethod = MethodThreshold;
  int ThresholdType = ThresholdIntensity;
  int DistanceMeasure = DistanceRgb;
  bool PixelsMode = true;
  std::uint8_t WatershedPasses = 1;
  float BlurSigma = 0.0f;
  float ThresholdFraction = 0.0f;
  // Blue, green, red mean of each colour group, and their normalised difference (first two).
  std::vector<std::array<float, 3>> ColourGroupMeans;
  std::array<float, 3> GroupColourDifference{};
  // Tracing may leave the per-pixel label work until something reads it (a trackbar drag
  // preview, which draws only contours). Set by the pipeline for that step alone.
  bool DeferLabels = false;
  // The Threshold grid keeps the decision plane in 16-bit steps for the next grid of the same
  // plane: worth its write only when another drag step follows. Set by the pipeline.
  bool KeepDecisionSteps = false;
  // The segments in LabelMap were made by joining, not by the method (a Grow step, or a join
  // where the method would make its own again): the cracks come from the labels, where Edge
  // Dif's colour differences would undo the join, and the method's own rules for its segments
  // (Threshold's plane values, Binarize's flat depth) no longer hold.
  bool TraceLabels = false;
  // Threads for the passes that split into row bands (WorkerThreads()).
  int Threads = 1;
  // What the selection step selects by, with the threshold level of ThresholdFraction.
  std::array<SelectCriterion, CriterionCount> SelectCriteria = Settings::DefaultCriteria();
  // How the display is drawn once the analysis is done.
  RenderOptions Render;
  // The statistics report beside the image is rewritten after the render (Output File on,
  // outside a drag).
  bool WriteReport = false;
  // The window's panels follow the result (the code panel, Inspect): an analysis asked for by
  // a panel, key, mouse or menu event. Off, the analysis touches its document alone.
  bool PanelsFollow = false;
};

// How many channel planes a distance measure builds: Gray 1, Hue + Saturation 2, RGB 3.
inline int DistancePlaneCount(int measure) {
  return measure == DistanceGray ? 1 : measure == DistanceHueSat ? 2 : 3;
}

// The one settings object of the running program.
Settings& AppSettings();
// Puts every setting back to its start value.
void ResetSettings();
// Threads for the row-band passes: Settings::Threads when above 0, else DefaultWorkerThreads().
int WorkerThreads();
// TILVAX_THREADS when it is a number above 0 (at most 64), else the machine's cores, at most 4:
// the rule without the program's setting, for analyses that read no process-wide state.
int DefaultWorkerThreads();
