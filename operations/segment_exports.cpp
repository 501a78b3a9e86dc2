/*
 * Turns a finished segmentation into GeoJSON, a label image or a feature table, the kind chosen by
 * the file name's ending, and reports each attempt as one line of text. A request from the window
 * enters at ExportCurrentDocument and passes through ExportSegments to one writer. Each writer
 * checks that the tables it reads are present before it opens a file, so a refused export leaves
 * the disk alone. The segmentation is read through const references and is not changed here.
 */
#include "operations/segment_exports.h"

#include <cerrno>
#include <cstring>

#include "analysis/group_classifier.h"
#include "base/safe_write.h"
#include "document/current_document.h"
#include "document/label_image.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/segment_table_files.h"

namespace {

std::string Segments(std::uint32_t n) { return std::to_string(n) + (n == 1 ? " segment" : " segments"); }

// Why the safe writer gave up, as the status bar says it.
std::string WriteFailure(const std::string& path, WriteOutcome outcome, int error) {
  // An error of zero means the write failed without the system naming a cause, so strerror would
  // have nothing useful to say.
  const std::string reason = error != 0 ? std::strerror(error) : "the data did not all reach the disk";
  if (outcome == WriteOutcome::NotOpened) return "Could not create " + path + ": " + reason;
  return "Could not write " + path + ": " + reason + "; the previous file is unchanged";
}

ExportResult Unanalysed() { return {false, "There are no analysed segments to export"}; }

}  // namespace

GeoJsonOptions GeoJsonOptionsFor(const Segmenter& s, const ExampleGroupTable& groups, bool calibrated, int threads) {
  GeoJsonOptions options;
  options.Calibrated = calibrated;
  options.Threads = threads;
  // NearestGroups stays empty when there are fewer than two groups or the features do not cover
  // the segments; otherwise entry k belongs to segment k.
  if (groups.GroupCount < 2 || s.Features.size() < s.SegmentCount) return options;
  // The classifier notes its last answer in the table; the program's own table keeps its note.
  ExampleGroupTable table = groups;
  options.NearestGroups.resize(s.SegmentCount);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    options.NearestGroups[seg] = NearestGroup(table, s.Features[seg], s.FeatureShown);
  return options;
}

ExportResult ExportGeoJson(const Segmenter& s, const std::string& path, const GeoJsonOptions& options) {
  if (s.SegmentCount == 0 || !HasGeoJsonInputs(s)) return Unanalysed();
  const WriteOutcome outcome = WriteFileSafely(path, [&](std::FILE* out) {
    // Blocks go to the file as the writer hands them over; the text is not gathered here first, as
    // GeoJsonString does.
    GeoJsonWriter().Write(s, options, [out](std::string_view block) { std::fwrite(block.data(), 1, block.size(), out); });
    return true;
  });
  if (outcome != WriteOutcome::Written) return {false, WriteFailure(path, outcome, errno)};
  return {true, "Wrote the outlines of " + Segments(s.SegmentCount) + " to " + path};
}

std::string GeoJsonString(const Segmenter& s, const GeoJsonOptions& options) {
  std::string text;
  if (s.SegmentCount == 0 || !HasGeoJsonInputs(s)) return text;
  GeoJsonWriter().Write(s, options, [&text](std::string_view block) { text += block; });
  return text;
}

ExportResult ExportLabelImage(const Segmenter& s, const std::string& path) {
  const std::optional<LabelImageKind> kind = LabelImageKindFor(path);
  if (!kind) return {false, "A label image is a .png or a .tif file, not " + path};
  // The labels can still be pending after a drag preview, or already released after an analysis
  // for outputs only, so both the flag and the size are checked.
  if (s.SegmentCount == 0 || s.LabelsPending || s.LabelMap.size() != s.PixelCount) return Unanalysed();
  // Numbers start at 0, so 70000 segments need labels up to 69999, which 16 bits cannot hold.
  if (*kind == LabelImageKind::Png16 && s.SegmentCount > Png16SegmentLimit)
    return {false, "The " + std::to_string(s.SegmentCount) + " segments are numbered up to " +
                       std::to_string(s.SegmentCount - 1) + ", more than the 65535 a 16-bit PNG holds: name a .tif file "
                       "for a 32-bit TIFF"};
  // The image is encoded in memory first, so a failed encoding returns before the file at path is
  // touched.
  const std::optional<std::string> bytes = EncodeLabelImage(s, *kind);
  if (!bytes) return {false, "Could not write " + path + ": the image library could not encode it"};
  const WriteOutcome outcome = WriteFileSafely(path, *bytes);
  if (outcome != WriteOutcome::Written) return {false, WriteFailure(path, outcome, errno)};
  const char* form = *kind == LabelImageKind::Png16 ? "16-bit PNG" : "32-bit TIFF";
  return {true, "Wrote the labels of " + Segments(s.SegmentCount) + " to " + path + " (" + form + ")"};
}

ExportResult ExportFeatureTable(const Segmenter& s, const std::string& path, bool calibrated) {
  if (s.SegmentCount == 0 || s.Features.size() < s.SegmentCount) return Unanalysed();
  // WriteFeatureTableFile returns only a bool, so errno is the one clue to the cause; clearing it
  // keeps an older error from being reported as this one's.
  errno = 0;
  if (!WriteFeatureTableFile(s, path, calibrated)) return {false, WriteFailure(path, WriteOutcome::NotWritten, errno)};
  return {true, "Wrote the features of " + Segments(s.SegmentCount) + " to " + path};
}

ExportKind ExportKindFor(const std::string& path) {
  if (HasExtension(path, ".geojson") || HasExtension(path, ".json")) return ExportKind::GeoJson;
  if (LabelImageKindFor(path)) return ExportKind::LabelImage;
  if (HasExtension(path, ".csv")) return ExportKind::FeatureTable;
  return ExportKind::Unknown;
}

bool IsCalibrated(const Segmenter& s) { return s.UnitLength != 1.0f || !s.UnitName.empty(); }

ExportResult ExportSegments(const Segmenter& s, const std::string& path, const ExampleGroupTable& groups, int threads) {
  switch (ExportKindFor(path)) {
    case ExportKind::GeoJson: return ExportGeoJson(s, path, GeoJsonOptionsFor(s, groups, IsCalibrated(s), threads));
    case ExportKind::LabelImage: return ExportLabelImage(s, path);
    case ExportKind::FeatureTable: return ExportFeatureTable(s, path, IsCalibrated(s));
    case ExportKind::Unknown: break;
  }
  return {false, "Export Segments writes files ending in " + std::string(ExportEndingsText) + ", not " + path};
}

void ExportCurrentDocument(const std::string& path) {
  const Segmenter* s = CurrentSegmenter();
  // Having no current document is answered like an empty segmentation, so the user is still told
  // why nothing was written.
  const ExportResult result = s != nullptr ? ExportSegments(*s, path, ExampleGroups(), WorkerThreads()) : Unanalysed();
  ShowStatus(result.Text);
  if (!result.Written) ShowMessage(result.Text, "Export Segments");
}
