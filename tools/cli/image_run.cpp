#include "tools/cli/image_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/number_text.h"
#include "base/release_storage.h"
#include "base/safe_write.h"
#include "codegen/code_generator.h"
#include "document/current_document.h"
#include "document/image_encoder.h"
#include "document/tilvax_doc.h"
#include "model/example_groups.h"
#include "model/shell.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/group_keys.h"
#include "operations/history.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/mouse_modes.h"
#include "operations/output_release.h"
#include "operations/pick_groups.h"
#include "operations/pipeline.h"
#include "operations/segment_exports.h"
#include "operations/segment_table_files.h"
#include "operations/selection_operations.h"
#include "operations/session.h"
#include "operations/statistics_output.h"
#include "operations/trans_panel.h"
#include "operations/transform_commands.h"
#include "segment/channels.h"

namespace {

// How one run says what went wrong: the whole line for standard error, and the first
// failure's words for the batch's table.
struct RunReport {
  const ImageRunHooks& Hooks;
  ImageRunResult& Result;

  void Note(const std::string& line) const {
    if (Hooks.Message) Hooks.Message(line);
  }
  // A line "segment: TEXT"; TEXT is the failure when it is the first.
  void Fail(const std::string& text) const { FailWith("segment: " + text, text); }
  void FailWith(const std::string& line, const std::string& brief) const {
    Note(line);
    Brief(brief);
  }
  // A failure that has no line of its own.
  void Brief(const std::string& brief) const {
    if (Result.Failure.empty()) Result.Failure = brief;
  }
};

bool WritePixelFeatureTable(const Segmenter& s, const std::string& path) { return WriteFeatureTableFile(s, path, false); }
bool WriteCalibratedFeatureTable(const Segmenter& s, const std::string& path) { return WriteFeatureTableFile(s, path, true); }

// The display buffer as the view shows it, in the format of the file's name.
bool WriteRender(const Segmenter& s, const std::string& path) {
  return s.DisplayBuffer && WriteColourImage(path, s.DisplayBuffer, s.Width, s.Height);
}

// The process-wide settings as the options set them, for the steps that read them.
void ApplySettings(const SegmentOptions& o, int threads) {
  ResetSettings();
  Settings& set = AppSettings();
  set.SegmentMethod = o.Method;
  set.DistanceMeasure = o.Distance;
  set.ThresholdType = o.ThresholdType;
  set.PixelsMode = o.Pixels;
  set.ThresholdFraction = o.Fraction;
  set.BlurSigma = o.Blur;
  set.WatershedPasses = std::uint8_t(o.Passes);
  set.SelectCriteria = CriteriaFor(o.Criteria);
  set.Threads = threads;
}

// Each point's segment becomes the next colour group, picked as the mouse picks them.
bool PickColourGroups(Segmenter& s, const std::vector<ImagePoint2>& points, const RunReport& report) {
  StartPickGroups();
  for (const ImagePoint2& point : points) {
    const std::uint32_t segment =
        point.X < s.Width && point.Y < s.Height ? LabelAt(s, std::uint64_t(point.Y) * s.Width + point.X) : s.PixelCount;
    if (!PickColourGroup(s, segment)) {
      EndPickGroups();
      report.Fail("--colour-group " + std::to_string(point.X) + "," + std::to_string(point.Y) + " is " +
                  (segment >= s.SegmentCount ? "on no segment of the image" : "one more than 20 groups"));
      return false;
    }
  }
  EndPickGroups();
  return true;
}

// The example-group actions in the order given. An --add-group selects with its own criteria,
// adds the group (which clears the selection) and puts back the criteria of the last set.
bool RunGroupSteps(Segmenter& s, const SegmentOptions& o) {
  bool ok = true;
  for (const GroupStep& step : o.GroupSteps) {
    switch (step.Action) {
      case GroupStep::Add:
        AppSettings().SelectCriteria = CriteriaFor(step.Criteria);
        SelectByCriteria(s);
        AddGroup();
        AppSettings().SelectCriteria = CriteriaFor(o.Criteria);
        break;
      case GroupStep::Save: ok = SaveGroups(step.Path) && ok; break;
      case GroupStep::Load: ok = LoadGroups(step.Path) && ok; break;
      case GroupStep::Select: SelectGroup(step.Group); break;
    }
  }
  return ok;
}

// The image's own colours (no segmentation drawn), in the format of the file's name.
bool WriteImage(const Segmenter& s, const std::string& path) {
  const std::size_t rowBytes = 3 * std::size_t(s.Width), stride = rowBytes + (s.Width & 3);
  std::vector<std::uint8_t> rows(stride * s.Height, 0);
  for (std::size_t y = 0; y < s.Height; ++y)
    std::copy_n(s.PackedImage.begin() + std::ptrdiff_t(rowBytes * y), rowBytes, rows.begin() + std::ptrdiff_t(stride * y));
  return WriteColourImage(path, rows.data(), s.Width, s.Height);
}

// The transform options in their order, by the view's rules: a rotation after a crop is
// refused as the view refuses it. Every message box becomes a line; false after a refusal.
bool ApplyTransforms(Segmenter& s, const std::vector<TransformStep>& steps, const RunReport& report) {
  // The hooks are process-wide: without a transform, a run on another thread must not see
  // them change.
  if (steps.empty()) return true;
  std::vector<std::string> messages;
  ShellHooks hooks;
  hooks.ShowMessage = [&messages](const std::string& text, const std::string&) { messages.push_back(text); };
  InstallShell(std::move(hooks));
  ViewState view;
  bool applied = true;
  for (const TransformStep& step : steps) {
    const std::vector<double>& v = step.Values;
    switch (step.Type) {
      case TransformStep::Rotate: applied = RotateInView(view, s, v[0] * std::acos(-1.0) / 180); break;
      case TransformStep::Warp: applied = WarpPerspective(s, {v[0], v[1], v[2]}); break;
      case TransformStep::Unwarp: applied = UnwarpPerspective(s, {v[0], v[1], v[2]}); break;
      case TransformStep::Crop: {
        const bool inside = v[0] >= 0 && v[1] >= 0 && v[2] >= 1 && v[3] >= 1 && v[0] + v[2] <= s.Width &&
                            v[1] + v[3] <= s.Height;
        if (!inside) {
          messages.push_back("--crop " + std::to_string(std::int64_t(v[0])) + "," + std::to_string(std::int64_t(v[1])) +
                             "," + std::to_string(std::int64_t(v[2])) + "," + std::to_string(std::int64_t(v[3])) +
                             " does not lie inside the " + std::to_string(s.Width) + " x " +
                             std::to_string(s.Height) + " image");
          applied = false;
          break;
        }
        // A crop of the whole image does nothing, as in the view.
        CropInView(view, s, {int(v[0]), int(v[1]), int(v[2]), int(v[3])});
        break;
      }
    }
    if (!applied) break;
  }
  InstallShell(ShellHooks{});
  for (const std::string& text : messages) report.Fail(text);
  return applied;
}

// "horizon X Y K" for the segment under the pixel, its outline reduced as Poly Points "-"
// reduces it until four corners remain. False, after a message, when there is no estimate.
bool PrintHorizon(const Segmenter& s, const std::array<std::int64_t, 2>& at, const ImageRunHooks& hooks,
                  const RunReport& report) {
  if (at[0] < 0 || at[1] < 0 || at[0] >= std::int64_t(s.Width) || at[1] >= std::int64_t(s.Height)) {
    report.Fail("--estimate-horizon " + std::to_string(at[0]) + "," + std::to_string(at[1]) + " is outside the " +
                std::to_string(s.Width) + " x " + std::to_string(s.Height) + " image");
    return false;
  }
  const std::uint32_t seg = LabelAt(s, std::uint64_t(at[1]) * s.Width + std::uint64_t(at[0]));
  const auto corners = ReduceToFourCorners(s, seg);
  if (!corners) {
    report.Fail("the outline of segment " + std::to_string(seg) + " cannot be reduced to four corners");
    return false;
  }
  const std::optional<Perspective> horizon = EstimateHorizon(s.Width, s.Height, *corners);
  if (!horizon) {
    report.Fail("the four corners of segment " + std::to_string(seg) +
                " have no finite horizon (opposite sides parallel)");
    return false;
  }
  if (hooks.PrintLines) std::printf("horizon %.9g %.9g %.9g\n", horizon->X, horizon->Y, horizon->K);
  return true;
}

// The selected segments' code as Generate writes it, every per-segment setting at its default
// unless an option sets the area type or the reduction for all segments. The code goes
// straight to the file, and the HTML marks are not drawn: the render was written before. The
// generator is the run's own, so that runs on other threads keep theirs.
bool WriteCode(CodeGenerator& g, const CTilvaxDoc& doc, const SegmentOptions& o, bool svg, const std::string& path) {
  const Segmenter& s = doc.Seg;
  g.SvgMode = svg ? 1 : 0;
  g.SaveToFile = 0;
  g.SyncSegments(s.SegmentCount);
  if (o.AreaType) g.AreaType.assign(g.AreaType.size(), *o.AreaType);
  if (o.PolyReduction) g.PolyReduction.assign(g.PolyReduction.size(), *o.PolyReduction);
  g.SvgLinks = o.SvgLinks ? 1 : 0;
  const std::string imagePath = DocumentFilePath(&doc);
  return WriteFileSafely(path, [&g, &s, &imagePath](std::FILE* out) {
           g.StreamCode(s, imagePath, out);
           return true;
         }) == WriteOutcome::Written;
}

// A --merge stroke as the view's Merge mode handles it: pressed at the first position, moved
// through the others, released with the left button unless :keep asks for the right.
void MergeStroke(Segmenter& s, const JoinStep& step) {
  ViewState v;
  v.LastX = step.Points.front().first;
  v.LastY = step.Points.front().second;
  for (std::size_t k = 1; k < step.Points.size(); ++k) {
    const auto [x, y] = step.Points[k];
    if (x == v.LastX && y == v.LastY) continue;  // the view sees no movement either
    ContinueMergeStroke(v, s, x, y);
    v.LastX = x;
    v.LastY = y;
  }
  EndMergeStroke(v, s, !step.Keep);
}

void ApplyJoins(Segmenter& s, const std::vector<JoinStep>& joins) {
  for (const JoinStep& step : joins) {
    if (step.Merge) {
      MergeStroke(s, step);
    } else {
      Connect(s, step.Mode);
    }
  }
}

// Two Info-mode picks, as the view makes them: the pixel, the segment under it, the measurement.
bool Measure(Segmenter& s, const MeasurePicks& picks, const ImageRunHooks& hooks, const RunReport& report) {
  for (const ImagePoint2& pick : {picks.From, picks.To})
    if (pick.X >= s.Width || pick.Y >= s.Height) {
      report.Fail("--measure position " + std::to_string(pick.X) + "," + std::to_string(pick.Y) +
                  " is outside the " + std::to_string(s.Width) + " x " + std::to_string(s.Height) + " image");
      return false;
    }
  for (const ImagePoint2& pick : {picks.From, picks.To}) {
    s.PickedPixel = pick.Y * s.Width + pick.X;
    s.CurrentSegment = LabelAt(s, s.PickedPixel);
    MeasureDistances(s);
  }
  const MouseDistances& d = LastMouseDistances();
  const double u = s.UnitLength;
  if (hooks.PrintLines)
    std::printf("point2point %s\nseg2seg-c %s\nseg2seg-max %s\n", SignificantText(d.Point2Point * u, 10).c_str(),
                SignificantText(d.Seg2SegC * u, 10).c_str(), SignificantText(d.Seg2SegMax * u, 10).c_str());
  return true;
}

// Once the tables and the render are written, the code and the report read only the features,
// the selection and the contours (the SVG fills holes): the label map, the topology, the other
// per-segment tables and the display buffer go before the code generator sizes its own
// per-segment tables.
void ReleaseWhatOnlyTheTablesRead(CTilvaxDoc& doc) {
  Segmenter& s = doc.Seg;
  ReleaseStorage(s.LabelMap);
  ReleaseStorage(s.NeighbourStart);
  ReleaseStorage(s.NeighbourList);
  ReleaseStorage(s.ParentSegment);
  ReleaseStorage(s.ChildCount);
  ReleaseStorage(s.TouchesBorder);
  ReleaseStorage(s.SegmentValue);
  ReleaseStorage(s.SegmentArea);
  ReleaseStorage(s.SegmentPixelStart);
  ReleaseStorage(s.BoundaryPixelStart);
  s.DisplayBuffer = nullptr;
  ReleaseStorage(doc.BitmapBlock);
}

// Opens the image as File > Open does: loaded and attached with the options' settings, and a
// small image segmented at once (a later Binarize without Pixels binarizes its segments).
bool OpenImage(CTilvaxDoc& doc, const SegmentOptions& o, int threads, const RunReport& report) {
  const AnalysisOptions options = AnalysisOptionsFor(o, o.Method, threads);
  if (!LoadImageFile(doc, o.ImagePath, options)) {
    const std::string reason = "cannot read this image: " + (doc.ReadFailure.empty() ? "it cannot be read" : doc.ReadFailure);
    report.FailWith("tilvax-cli: " + o.ImagePath + ": " + reason, reason);
    return false;
  }
  if (doc.FilePages > 1)
    report.Note("tilvax-cli: " + o.ImagePath + ": the file holds " + std::to_string(doc.FilePages) +
                " pages; only the first is read");
  if (doc.Seg.PixelCount <= ImmediateSegmentationLimit) RunSegmentation(doc, options);
  ForgetHistory(doc);
  return true;
}

// Every output file, in the order `segment` has always written them.
bool WriteOutputs(CTilvaxDoc& doc, const SegmentOptions& o, const ExampleGroupTable& groups, int threads,
                  const RunReport& report) {
  Segmenter& s = doc.Seg;
  ReleaseWhatNoOutputReads(s);
  const struct {
    const std::string& Path;
    bool (*Write)(const Segmenter&, const std::string&);
  } tables[] = {{o.FeaturesPath, o.Calibrated ? WriteCalibratedFeatureTable : WritePixelFeatureTable},
                {o.LabelsPath, WriteLabelMapFile},
                {o.TopologyPath, WriteTopologyFile},
                {o.RenderPath, WriteRender}};
  bool written = true;
  const auto check = [&written, &report](bool ok, const std::string& path) {
    if (ok) return;
    report.Fail("cannot write " + path);
    written = false;
  };
  for (const auto& table : tables)
    if (!table.Path.empty()) check(table.Write(s, table.Path), table.Path);
  if (!o.LabelsImagePath.empty()) {
    // Its own reasons: a PNG too narrow for the segment numbers is refused before writing.
    const ExportResult image = ExportLabelImage(s, o.LabelsImagePath);
    if (!image.Written) report.Fail(image.Text);
    written = written && image.Written;
  }
  if (!o.GeoJsonPath.empty()) {
    const GeoJsonOptions geoJson = GeoJsonOptionsFor(s, groups, o.Calibrated, threads);
    check(ExportGeoJson(s, o.GeoJsonPath, geoJson).Written, o.GeoJsonPath);
  }
  ReleaseWhatOnlyTheTablesRead(doc);
  // After the render: the code is written without drawing its marks into the display buffer.
  CodeGenerator code;
  code.OutputFileName = o.ImagePath;
  if (!o.HtmlPath.empty()) check(WriteCode(code, doc, o, false, o.HtmlPath), o.HtmlPath);
  if (!o.SvgPath.empty()) check(WriteCode(code, doc, o, true, o.SvgPath), o.SvgPath);
  if (!o.ReportPath.empty())
    check(WriteReportFile(s, o.ReportPath, EmptyReport::HeaderLine) != ReportOutcome::Failed, o.ReportPath);
  return written;
}

// The run once the process-wide state it may use is its own.
ImageRunResult Run(const SegmentOptions& o, const ImageRunHooks& hooks, bool processState) {
  ImageRunResult result;
  const RunReport report{hooks, result};
  const auto refused = [&result](int status) {
    result.Status = status;
    return result;
  };
  if (processState) ApplySettings(o, hooks.Threads);
  CTilvaxDoc doc;
  // The group, unit and measuring steps act on the current document, as their panels do.
  std::optional<CurrentDocumentScope> current;
  if (processState) current.emplace(doc);
  if (!OpenImage(doc, o, hooks.Threads, report)) return refused(2);
  Segmenter& s = doc.Seg;
  result.Opened = true;
  result.Width = s.Width;
  result.Height = s.Height;
  if (!ApplyTransforms(s, o.Transforms, report)) return refused(2);
  if (!o.WriteImagePath.empty() && !WriteImage(s, o.WriteImagePath)) {
    report.Fail("cannot write " + o.WriteImagePath);
    return refused(2);
  }
  result.Width = s.Width;
  result.Height = s.Height;
  // After the transforms, whose fresh attach shows the start set again.
  if (o.Shown) {
    s.FeatureShown.assign(FeatureCount, 0);
    for (int k : *o.Shown) s.FeatureShown[std::size_t(k)] = 1;
  }
  if (hooks.BeforeAnalysis) hooks.BeforeAnalysis(s);
  // Colour groups come from a segmentation, so Group as the first method follows a Threshold.
  // Without a join, a group step, a measurement or a horizon after it, the last segmentation
  // is followed by the outputs alone, and its analysis keeps only what they read.
  const bool outputsFollow = o.Joins.empty() && o.GroupSteps.empty() && !o.Measure && !o.HorizonPixel;
  const auto segment = [&](int method, bool last) {
    if (processState) AppSettings().SegmentMethod = method;
    AnalysisOptions options = AnalysisOptionsFor(o, method, hooks.Threads);
    if (processState) AddColourGroups(options);
    BuildChannels(s, options);
    RunSegmentation(doc, options, last && outputsFollow ? AnalysisPurpose::OutputsOnly : AnalysisPurpose::Interactive);
  };
  segment(o.Method == MethodGroup ? MethodThreshold : o.Method, o.Method != MethodGroup && !o.ThenMethod);
  if (!o.ColourGroupPoints.empty() && !PickColourGroups(s, o.ColourGroupPoints, report)) return refused(1);
  if (o.Method == MethodGroup) segment(MethodGroup, !o.ThenMethod);
  if (o.ThenMethod) segment(*o.ThenMethod, true);
  ApplyJoins(s, o.Joins);
  const bool groupsOk = RunGroupSteps(s, o);
  if (!groupsOk) report.Brief("the example groups could not be saved or loaded");
  // As the Set Unit panel's Accept applies a typed scale.
  if (o.UnitLength || o.PixelsPerUnit) {
    s.UnitLength = o.UnitLength ? *o.UnitLength : float(1.0 / double(*o.PixelsPerUnit));
    RebuildUnitFactors(s);
  }
  result.Segments = s.SegmentCount;
  result.Selected = s.SelectedCount;
  if (hooks.PrintLines)
    std::printf("segments %u\ninner-contours %u\nselected %u\nselected-area %.9g\n", s.SegmentCount,
                s.InnerContourCount, s.SelectedCount, double(s.SelectedArea));
  if (o.Measure && !Measure(s, *o.Measure, hooks, report)) return refused(1);
  if (o.HorizonPixel && !PrintHorizon(s, *o.HorizonPixel, hooks, report)) return refused(2);
  if (hooks.Analysed) hooks.Analysed(s);
  const ExampleGroupTable noGroups{};
  const bool written = WriteOutputs(doc, o, processState ? ExampleGroups() : noGroups, hooks.Threads, report);
  result.Status = written && groupsOk ? 0 : 2;
  return result;
}

// The process-wide state of the steps that read it, one image at a time.
std::mutex& ProcessStateLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool NeedsProcessState(const SegmentOptions& o) {
  return !o.ColourGroupPoints.empty() || !o.GroupSteps.empty() || !o.Joins.empty() || o.Measure || o.HorizonPixel ||
         !o.Transforms.empty();
}

std::array<SelectCriterion, CriterionCount> CriteriaFor(const std::vector<CriterionChoice>& choices) {
  std::array<SelectCriterion, CriterionCount> criteria = Settings::DefaultCriteria();
  for (const CriterionChoice& c : choices) {
    SelectCriterion& criterion = criteria[std::size_t(c.Criterion)];
    criterion.Enabled = true;
    criterion.Over = c.Over;
    if (c.Threshold) criterion.Threshold = *c.Threshold;
  }
  return criteria;
}

AnalysisOptions AnalysisOptionsFor(const SegmentOptions& o, int method, int threads) {
  AnalysisOptions options;
  options.SegmentMethod = method;
  options.ThresholdType = o.ThresholdType;
  options.DistanceMeasure = o.Distance;
  options.PixelsMode = o.Pixels;
  options.WatershedPasses = std::uint8_t(o.Passes);
  options.BlurSigma = o.Blur;
  options.ThresholdFraction = o.Fraction;
  options.Threads = threads;
  options.SelectCriteria = CriteriaFor(o.Criteria);
  options.Render.Threads = threads;
  // The command line has no window: nothing but the document follows the analysis.
  options.PanelsFollow = false;
  return options;
}

ImageRunResult RunImage(const SegmentOptions& o, const ImageRunHooks& hooks) {
  if (!NeedsProcessState(o)) return Run(o, hooks, false);
  const std::lock_guard<std::mutex> hold(ProcessStateLock());
  // Each image starts from the start values, as a process of its own would.
  ResetSession();
  const ImageRunResult result = Run(o, hooks, true);
  ResetSession();
  return result;
}
