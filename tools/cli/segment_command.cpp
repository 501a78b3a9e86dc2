// tilvax-cli segment IMAGE [options]
//
// Opens the image as Open does, segments it with the chosen method and settings (the GUI's
// start values unless told otherwise) through the full analysis, and prints "segments N",
// "inner-contours M", "selected K" and "selected-area A", after any --connect and --merge
// steps have joined segments. Optional files: the feature table (CSV for a ".csv" name), the
// label map (raw, or as an image), the topology rows, the rendered display as an image (PNG,
// TIFF, JPEG or BMP by the name's ending), every segment's outline as GeoJSON, the HTML or SVG
// code, and the statistics report of the selected segments with the features --shown names.
// A scale (--unit-length or --pixels-per-unit) calibrates the report, and with --calibrated
// the feature table; --measure prints the three mouse distances of two picks in units.
// Before segmenting, the transform options turn, crop or change the perspective of the
// image in the order given; --write-image keeps the transformed image, in any of the
// formats --render writes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/number_text.h"
#include "base/release_storage.h"
#include "base/safe_write.h"
#include "codegen/code_generator.h"
#include "document/image_encoder.h"
#include "document/tilvax_doc.h"
#include "model/example_groups.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/group_keys.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/mouse_modes.h"
#include "operations/pick_groups.h"
#include "operations/pipeline.h"
#include "operations/segment_exports.h"
#include "operations/segment_table_files.h"
#include "operations/selection_operations.h"
#include "operations/session.h"
#include "operations/set_unit_panel.h"
#include "operations/statistics_output.h"
#include "operations/trans_panel.h"
#include "operations/transform_commands.h"
#include "segment/channels.h"
#include "tools/cli/commands.h"
#include "tools/cli/open_image.h"
#include "tools/cli/segment_options.h"

namespace {

bool WritePixelFeatureTable(const Segmenter& s, const std::string& path) { return WriteFeatureTableFile(s, path, false); }
bool WriteCalibratedFeatureTable(const Segmenter& s, const std::string& path) { return WriteFeatureTableFile(s, path, true); }

// The display buffer as the view shows it, in the format of the file's name.
bool WriteRender(const Segmenter& s, const std::string& path) {
  return s.DisplayBuffer && WriteColourImage(path, s.DisplayBuffer, s.Width, s.Height);
}

void ApplyCriteria(const std::vector<CriterionChoice>& criteria) {
  Settings& set = AppSettings();
  set.SelectCriteria = Settings::DefaultCriteria();
  for (const CriterionChoice& c : criteria) {
    SelectCriterion& criterion = set.SelectCriteria[std::size_t(c.Criterion)];
    criterion.Enabled = true;
    criterion.Over = c.Over;
    if (c.Threshold) criterion.Threshold = *c.Threshold;
  }
}

void ApplySettings(const SegmentOptions& o) {
  ResetSettings();
  Settings& set = AppSettings();
  set.SegmentMethod = o.Method;
  set.DistanceMeasure = o.Distance;
  set.ThresholdType = o.ThresholdType;
  set.PixelsMode = o.Pixels;
  set.ThresholdFraction = o.Fraction;
  set.BlurSigma = o.Blur;
  set.WatershedPasses = std::uint8_t(o.Passes);
  ApplyCriteria(o.Criteria);
}

// Each point's segment becomes the next colour group, picked as the mouse picks them.
bool PickColourGroups(Segmenter& s, const std::vector<ImagePoint2>& points) {
  StartPickGroups();
  for (const ImagePoint2& point : points) {
    const std::uint32_t segment =
        point.X < s.Width && point.Y < s.Height ? LabelAt(s, std::uint64_t(point.Y) * s.Width + point.X) : s.PixelCount;
    if (!PickColourGroup(s, segment)) {
      EndPickGroups();
      std::fprintf(stderr, "segment: --colour-group %u,%u is %s\n", point.X, point.Y,
                   segment >= s.SegmentCount ? "on no segment of the image" : "one more than 20 groups");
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
        ApplyCriteria(step.Criteria);
        SelectByCriteria(s);
        AddGroup();
        ApplyCriteria(o.Criteria);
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
// refused as the view refuses it. Every message box goes to stderr; false after a refusal.
bool ApplyTransforms(Segmenter& s, const std::vector<TransformStep>& steps) {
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
  for (const std::string& text : messages) std::fprintf(stderr, "segment: %s\n", text.c_str());
  return applied;
}

// "horizon X Y K" for the segment under the pixel, its outline reduced as Poly Points "-"
// reduces it until four corners remain. False, after a message, when there is no estimate.
bool PrintHorizon(const Segmenter& s, const std::array<std::int64_t, 2>& at) {
  if (at[0] < 0 || at[1] < 0 || at[0] >= std::int64_t(s.Width) || at[1] >= std::int64_t(s.Height)) {
    std::fprintf(stderr, "segment: --estimate-horizon %lld,%lld is outside the %u x %u image\n", (long long)at[0],
                 (long long)at[1], s.Width, s.Height);
    return false;
  }
  const std::uint32_t seg = LabelAt(s, std::uint64_t(at[1]) * s.Width + std::uint64_t(at[0]));
  const auto corners = ReduceToFourCorners(s, seg);
  if (!corners) {
    std::fprintf(stderr, "segment: the outline of segment %u cannot be reduced to four corners\n", seg);
    return false;
  }
  const std::optional<Perspective> horizon = EstimateHorizon(s.Width, s.Height, *corners);
  if (!horizon) {
    std::fprintf(stderr, "segment: the four corners of segment %u have no finite horizon (opposite sides parallel)\n", seg);
    return false;
  }
  std::printf("horizon %.9g %.9g %.9g\n", horizon->X, horizon->Y, horizon->K);
  return true;
}

// Runs a method as its Segment panel radio does, with the options of the command line.
void Segment(CTilvaxDoc& doc, int method, AnalysisPurpose purpose) {
  AppSettings().SegmentMethod = method;
  const AnalysisOptions options = CurrentAnalysisOptions();
  BuildChannels(doc.Seg, options);
  RunSegmentation(doc, options, purpose);
}

// The selected segments' code as Generate writes it, every per-segment setting at its default
// unless an option sets the area type or the reduction for all segments. The code goes
// straight to the file, and the HTML marks are not drawn: the render was written before.
bool WriteCode(const SegmentOptions& o, bool svg, const std::string& path) {
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = svg ? 1 : 0;
  g.SaveToFile = 0;
  SyncCodeSegments(g);
  if (o.AreaType) g.AreaType.assign(g.AreaType.size(), *o.AreaType);
  if (o.PolyReduction) g.PolyReduction.assign(g.PolyReduction.size(), *o.PolyReduction);
  g.SvgLinks = o.SvgLinks ? 1 : 0;
  return StreamCodeFile(g, path);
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
bool Measure(Segmenter& s, const MeasurePicks& picks) {
  for (const ImagePoint2& pick : {picks.From, picks.To})
    if (pick.X >= s.Width || pick.Y >= s.Height) {
      std::fprintf(stderr, "segment: --measure position %u,%u is outside the %u x %u image\n", pick.X, pick.Y, s.Width,
                   s.Height);
      return false;
    }
  for (const ImagePoint2& pick : {picks.From, picks.To}) {
    s.PickedPixel = pick.Y * s.Width + pick.X;
    s.CurrentSegment = LabelAt(s, s.PickedPixel);
    MeasureDistances(s);
  }
  const MouseDistances& d = LastMouseDistances();
  const double u = s.UnitLength;
  std::printf("point2point %s\nseg2seg-c %s\nseg2seg-max %s\n", SignificantText(d.Point2Point * u, 10).c_str(),
              SignificantText(d.Seg2SegC * u, 10).c_str(), SignificantText(d.Seg2SegMax * u, 10).c_str());
  return true;
}

// Once every step that analyses, joins, selects or measures has run, the output files read
// only the features, the selection, the label map, the topology, the outer and hole
// contours and the rendered display buffer. The rest goes before they are written.
void ReleaseWhatNoOutputReads(Segmenter& s) {
  ReleaseStorage(s.PackedImage);
  ReleaseStorage(s.UntransformedImage);
  ForgetDecisionSteps(s);
  ReleaseStorage(s.DecisionPlane);
  ReleaseStorage(s.GradientPlane);
  for (auto& plane : s.Channel) ReleaseStorage(plane);
  ReleaseStorage(s.EdgeDiffH);
  ReleaseStorage(s.EdgeDiffV);
  ReleaseStorage(s.CrackGrid);
  ReleaseStorage(s.SegmentPixels);
  ReleaseStorage(s.BoundaryPixels);
  ReleaseStorage(s.NeighbourDistance);
  ReleaseStorage(s.NearestEntry);
  ReleaseStorage(s.EntryMark);
  ReleaseStorage(s.MergeMap);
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

int RunSegment(const std::vector<std::string>& args) {
  SegmentOptions options;
  if (!ParseSegmentOptions(args, options)) return 1;
  ApplySettings(options);
  CTilvaxDoc doc;
  // The group, unit and measuring steps act on the current document, as their panels do.
  const CurrentDocumentScope current(doc);
  if (!OpenImageForTerminal(doc, options.ImagePath)) return 2;
  Segmenter& s = doc.Seg;
  if (!ApplyTransforms(s, options.Transforms)) return 2;
  if (!options.WriteImagePath.empty() && !WriteImage(s, options.WriteImagePath)) {
    std::fprintf(stderr, "segment: cannot write %s\n", options.WriteImagePath.c_str());
    return 2;
  }
  // After the transforms, whose fresh attach shows the start set again.
  if (options.Shown) {
    s.FeatureShown.assign(FeatureCount, 0);
    for (int k : *options.Shown) s.FeatureShown[std::size_t(k)] = 1;
  }
  // Colour groups come from a segmentation, so Group as the first method follows a Threshold.
  // Without a join, a group step, a measurement or a horizon after it, the last segmentation
  // is followed by the outputs alone, and its analysis keeps only what they read.
  const bool outputsFollow = options.Joins.empty() && options.GroupSteps.empty() && !options.Measure &&
                             !options.HorizonPixel;
  const auto segment = [&doc, outputsFollow](int method, bool last) {
    Segment(doc, method, last && outputsFollow ? AnalysisPurpose::OutputsOnly : AnalysisPurpose::Interactive);
  };
  segment(options.Method == MethodGroup ? MethodThreshold : options.Method,
          options.Method != MethodGroup && !options.ThenMethod);
  if (!options.ColourGroupPoints.empty() && !PickColourGroups(s, options.ColourGroupPoints)) return 1;
  if (options.Method == MethodGroup) segment(MethodGroup, !options.ThenMethod);
  if (options.ThenMethod) segment(*options.ThenMethod, true);
  ApplyJoins(s, options.Joins);
  const bool groupsOk = RunGroupSteps(s, options);
  // As the Set Unit panel's Accept applies a typed scale.
  if (options.UnitLength || options.PixelsPerUnit) {
    s.UnitLength = options.UnitLength ? *options.UnitLength : float(1.0 / double(*options.PixelsPerUnit));
    RefreshSetUnit();
  }
  std::printf("segments %u\ninner-contours %u\nselected %u\nselected-area %.9g\n", s.SegmentCount,
              s.InnerContourCount, s.SelectedCount, double(s.SelectedArea));
  if (options.Measure && !Measure(s, *options.Measure)) return 1;
  if (options.HorizonPixel && !PrintHorizon(s, *options.HorizonPixel)) return 2;

  ReleaseWhatNoOutputReads(s);
  const struct {
    const std::string& Path;
    bool (*Write)(const Segmenter&, const std::string&);
  } tables[] = {{options.FeaturesPath, options.Calibrated ? WriteCalibratedFeatureTable : WritePixelFeatureTable},
                {options.LabelsPath, WriteLabelMapFile},
                {options.TopologyPath, WriteTopologyFile},
                {options.RenderPath, WriteRender}};
  bool written = true;
  const auto report = [&written](bool ok, const std::string& path) {
    if (ok) return;
    std::fprintf(stderr, "segment: cannot write %s\n", path.c_str());
    written = false;
  };
  for (const auto& table : tables)
    if (!table.Path.empty()) report(table.Write(s, table.Path), table.Path);
  if (!options.LabelsImagePath.empty()) {
    // Its own reasons: a PNG too narrow for the segment numbers is refused before writing.
    const ExportResult image = ExportLabelImage(s, options.LabelsImagePath);
    if (!image.Written) std::fprintf(stderr, "segment: %s\n", image.Text.c_str());
    written = written && image.Written;
  }
  if (!options.GeoJsonPath.empty()) {
    const GeoJsonOptions geoJson = GeoJsonOptionsFor(s, ExampleGroups(), options.Calibrated, WorkerThreads());
    report(ExportGeoJson(s, options.GeoJsonPath, geoJson).Written, options.GeoJsonPath);
  }
  ReleaseWhatOnlyTheTablesRead(doc);
  // After the render: the code is written without drawing its marks into the display buffer.
  if (!options.HtmlPath.empty()) report(WriteCode(options, false, options.HtmlPath), options.HtmlPath);
  if (!options.SvgPath.empty()) report(WriteCode(options, true, options.SvgPath), options.SvgPath);
  if (!options.ReportPath.empty())
    report(WriteReportFile(s, options.ReportPath, EmptyReport::HeaderLine) != ReportOutcome::Failed, options.ReportPath);
  return written && groupsOk ? 0 : 2;
}

}  // namespace

extern const CliCommand SegmentCommand = {"segment", RunSegment};
