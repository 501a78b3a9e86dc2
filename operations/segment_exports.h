// The exports of an analysed document that other programs read, shared by tilvax-cli and the
// window's File > Export Segments...: the outlines as GeoJSON, the label map as an image
// (document/label_image.h) and the feature table (tab-separated, or CSV for a ".csv" name).
// Each is written by the safe writer, so a failed export leaves the file as it was, and each
// result says in one line what was written or why nothing was.
#pragma once

#include <string>

#include "codegen/geojson_writer.h"
#include "model/example_groups.h"
#include "model/segmenter.h"

struct ExportResult {
  bool Written = false;
  std::string Text;  // "Wrote the outlines of 602 segments to out.geojson", or why nothing was
};

// The GeoJSON options of s: its segments' nearest example groups (none with fewer than two
// groups, which classify nothing), the units, and the threads that format it.
GeoJsonOptions GeoJsonOptionsFor(const Segmenter& s, const ExampleGroupTable& groups, bool calibrated, int threads = 1);

ExportResult ExportGeoJson(const Segmenter& s, const std::string& path, const GeoJsonOptions& options);
// The text ExportGeoJson writes, in memory; empty where it would refuse (no analysed segments).
std::string GeoJsonString(const Segmenter& s, const GeoJsonOptions& options);
// The label image, a 16-bit PNG or a 32-bit TIFF as the name ends; a PNG is refused when the
// segment numbers do not fit 16 bits. s's label map must be there (not pending).
ExportResult ExportLabelImage(const Segmenter& s, const std::string& path);
// The feature table; the form follows the name (WriteFeatureTableFile).
ExportResult ExportFeatureTable(const Segmenter& s, const std::string& path, bool calibrated);

// What File > Export Segments... writes for a file name: by its ending, without case.
enum class ExportKind { GeoJson, LabelImage, FeatureTable, Unknown };
ExportKind ExportKindFor(const std::string& path);
// The endings ExportKindFor knows, for the window's file dialog and its messages.
inline constexpr const char* ExportEndingsText = ".geojson, .json, .png, .tif, .tiff or .csv";

// The window's measurements are in the document's unit once one is set (a scale other than 1
// or a unit name), as its report is.
bool IsCalibrated(const Segmenter& s);
// The export the file name asks for, of s's finished analysis.
ExportResult ExportSegments(const Segmenter& s, const std::string& path, const ExampleGroupTable& groups, int threads);
// File > Export Segments...: the current document's segments to `path`; the status bar says
// what was written, and a message box why nothing was.
void ExportCurrentDocument(const std::string& path);
