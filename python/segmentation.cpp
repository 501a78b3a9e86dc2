#include "python/segmentation.h"

#include <stdexcept>

#include "model/example_groups.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/memory_guard.h"
#include "operations/output_release.h"
#include "operations/pipeline.h"
#include "operations/segment_exports.h"
#include "operations/statistics_output.h"

std::unique_ptr<Segmentation> Segmentation::FromFile(const std::string& path, const SegmentRequest& request) {
  std::unique_ptr<Segmentation> result(new Segmentation);
  CTilvaxDoc& doc = result->Doc_;
  if (!LoadImageFile(doc, path, request.Options))
    throw ImageReadError(path + ": cannot read this image: " + ReadFailureOf(doc));
  result->Analyse(request);
  return result;
}

std::unique_ptr<Segmentation> Segmentation::FromPixels(const RgbPixels& pixels, const SegmentRequest& request) {
  std::unique_ptr<Segmentation> result(new Segmentation);
  // An array is refused only for its size: more pixels than an analysis can hold, or more
  // memory than is free.
  if (const std::optional<std::string> refusal = AttachPixels(result->Doc_, pixels, request.Options))
    throw MemoryRefusal("cannot analyse this image: " + *refusal);
  result->Analyse(request);
  return result;
}

// As tilvax-cli segment runs one method: an analysis that only outputs follow keeps only
// what they read; one that joins keeps what the joining reads, then joins in order.
void Segmentation::Analyse(const SegmentRequest& request) {
  Segmenter& s = Doc_.Seg;
  StartShown_ = s.FeatureShown;
  Threads_ = request.Options.Threads;
  const bool joins = !request.Joins.empty();
  RunSegmentation(Doc_, request.Options, joins ? AnalysisPurpose::Interactive : AnalysisPurpose::OutputsOnly);
  for (const ConnectModeKind mode : request.Joins) Connect(s, mode, request.Options);
  s.UnitLength = request.UnitLength;
  RebuildUnitFactors(s);
  ReleaseWhatNoOutputReads(s);
}

std::vector<std::vector<std::int64_t>> Segmentation::Contour(std::uint32_t seg) {
  const Segmenter& s = Doc_.Seg;
  if (seg >= s.SegmentCount)
    throw std::out_of_range("segment " + std::to_string(seg) + " is not one of the " + std::to_string(s.SegmentCount) +
                            " segments");
  const std::lock_guard lock(Lock_);
  if (!Holes_) Holes_ = IndexHoleContours(s);
  Rings_.Build(s, *Holes_, seg);
  std::vector<std::vector<std::int64_t>> rings(Rings_.RingCount());
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const auto ring = Rings_.Ring(k);
    std::vector<std::int64_t>& xy = rings[k];
    xy.reserve(2 * ring.size() + 2);
    for (const RingPoint& p : ring) xy.insert(xy.end(), {p.X, p.Y});
    if (!ring.empty()) xy.insert(xy.end(), {ring.front().X, ring.front().Y});
  }
  return rings;
}

std::string Segmentation::Code(bool svg, const std::string& imageName, const CodeChoices& choices) const {
  // A generator of the call's own, every per-segment setting at its default unless the call
  // sets it for all segments, as tilvax-cli's options do.
  CodeGenerator g;
  g.SvgMode = svg ? 1 : 0;
  g.SvgLinks = choices.SvgLinks ? 1 : 0;
  g.SyncSegments(Doc_.Seg.SegmentCount);
  if (choices.AreaType) g.AreaType.assign(g.AreaType.size(), *choices.AreaType);
  if (choices.PolyReduction) g.PolyReduction.assign(g.PolyReduction.size(), *choices.PolyReduction);
  if (svg) {
    g.WriteSvg(Doc_.Seg);
  } else {
    // The marks of the fitted shapes are the window's to draw; the text is the file's.
    g.WriteHtml(Doc_.Seg, imageName);
  }
  return std::move(g.Code);
}

std::string Segmentation::Svg(const CodeChoices& choices) const { return Code(true, {}, choices); }

std::string Segmentation::Html(const std::string& imageName, const CodeChoices& choices) const {
  return Code(false, imageName, choices);
}

std::string Segmentation::GeoJson(bool calibrated) const {
  const Segmenter& s = Doc_.Seg;
  // No example groups: every segment's group is null, as tilvax-cli writes without them.
  return GeoJsonString(s, GeoJsonOptionsFor(s, ExampleGroupTable{}, calibrated, Threads_));
}

std::string Segmentation::Report(const std::optional<std::vector<int>>& shown) {
  const std::lock_guard lock(Lock_);
  Segmenter& s = Doc_.Seg;
  if (shown) {
    s.FeatureShown.assign(FeatureCount, 0);
    for (const int k : *shown) s.FeatureShown[std::size_t(k)] = 1;
  } else {
    s.FeatureShown = StartShown_;
  }
  return ReportString(s);
}
