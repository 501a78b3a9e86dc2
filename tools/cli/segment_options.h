// The options of `tilvax-cli segment`. Each option is one entry of a table that parses its
// value into SegmentOptions and says how the usage text and the man page show it; settings
// take the GUI's start values unless an option names one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/settings.h"
#include "tools/cli/vocabulary.h"

struct CriterionChoice {
  int Criterion = 0;
  bool Over = false;
  std::optional<float> Threshold;  // the criterion's default when absent
};

// One --connect or --merge, applied after the segmentation in the order given.
struct JoinStep {
  bool Merge = false;
  ConnectModeKind Mode = ConnectModeKind::Full;   // --connect: the ConnectMode
  std::vector<std::pair<int, int>> Points;        // --merge: the stroke's image positions
  bool Keep = false;                              // --merge ...:keep, the right button
};

// One example-group action, run in the order given after the segmentation.
struct GroupStep {
  enum Kind { Add, Save, Load, Select } Action = Add;
  std::vector<CriterionChoice> Criteria;  // Add: the --select criteria given since the last one
  std::string Path;                       // Save, Load
  unsigned Group = 0;                     // Select
};

struct ImagePoint2 {
  unsigned X = 0, Y = 0;  // column from the left, row from the bottom
};

// Two image positions, column and row (row 0 the bottom row), as two Info-mode clicks pick them.
struct MeasurePicks {
  ImagePoint2 From, To;
};

// One transform option, applied in the order given, before the segmentation.
struct TransformStep {
  enum Kind { Rotate, Crop, Warp, Unwarp } Type = Rotate;
  // Rotate: degrees; Crop: x, y, width, height (image pixels from the bottom-left);
  // Warp and Unwarp: X, Y, K.
  std::vector<double> Values;
};

// What `batch` adds: where its images come from, where their outputs go, how it runs.
struct BatchChoices {
  std::vector<std::string> Inputs;  // files, folders and @LIST files, in the order given
  std::string OutDir;
  std::optional<unsigned> Jobs;     // the cores, at most 16, when absent
  unsigned ShardIndex = 0, ShardCount = 1;
  std::string MergeShardsDir;
  bool Resume = false, Quiet = false, Recursive = false, SelectedOnly = false;
};

struct SegmentOptions {
  std::string ImagePath;
  int Method = MethodThreshold;
  std::optional<int> ThenMethod;
  int Distance = DistanceRgb;
  int ThresholdType = ThresholdIntensity;
  bool Pixels = true;
  float Fraction = 0.0f;
  float Blur = 0.0f;
  int Passes = 1;
  std::vector<CriterionChoice> Criteria;
  std::string FeaturesPath, LabelsPath, TopologyPath, RenderPath, HtmlPath, SvgPath, GeoJsonPath;
  std::string LabelsImagePath;  // ends in .png, .tif or .tiff
  bool SvgLinks = false;  // the SVG's paths wrapped in links, as the HTML areas are
  std::optional<int> AreaType;
  std::optional<unsigned> PolyReduction;
  std::string ReportPath;
  // The features the report lists, in any order; the image's start set 6, 7, 8 when absent.
  std::optional<std::vector<int>> Shown;
  std::vector<JoinStep> Joins;
  // The scale, length units per pixel side, from --unit-length or 1 / --pixels-per-unit; the
  // report is written in these units, the feature table too with Calibrated.
  std::optional<float> UnitLength, PixelsPerUnit;
  bool Calibrated = false;
  std::optional<MeasurePicks> Measure;
  std::vector<GroupStep> GroupSteps;
  // The segments under these pixels of the first segmentation become the colour groups.
  std::vector<ImagePoint2> ColourGroupPoints;
  std::vector<TransformStep> Transforms;
  std::string WriteImagePath;
  // The pixel (column, row from the bottom) whose segment's horizon is estimated.
  std::optional<std::array<std::int64_t, 2>> HorizonPixel;
  BatchChoices Batch;  // read by `batch` only
};

// Parses "--name value" and "--name=value" options and the one image path. On an error
// prints what is wrong to stderr and returns false.
bool ParseSegmentOptions(const std::vector<std::string>& args, SegmentOptions& options);

// One option: how the parser reads it and how the usage text and the man page show it.
struct SegmentOptionRule {
  std::string Name{};     // "--method"
  std::string Value{};    // the value's form, as "FILE" or "rgb|gray|huesat"; none for a flag
  std::string Meaning{};  // what the value must be, as the error messages say
  std::string Help{};     // the text of the option's usage line; a '\n' breaks it there
  std::string Default{};  // the start value, which the usage shows in brackets
  // Listed on the usage line of the option before it, whose help and start value are the line's.
  bool SharesLine = false;
  bool (*Parse)(SegmentOptions& options, std::string_view value) = nullptr;
};

// Every option, in the order of the usage text.
const std::vector<SegmentOptionRule>& SegmentOptionRules();
// The options `batch` takes besides those of `segment` (tools/cli/batch_options.cpp).
const std::vector<SegmentOptionRule>& BatchOptionRules();

// How a command reads its words: its name for the messages, the option tables it takes, what
// it does with a word that is no option (false after a message), and its usage text.
struct OptionWords {
  const char* Command;
  std::vector<const std::vector<SegmentOptionRule>*> Tables;
  std::function<bool(const std::string& word)> Positional;
  std::string (*Usage)();
};
// Reads every option of args into options by the tables. On an error prints what is wrong to
// stderr and returns false.
bool ParseOptionWords(const std::vector<std::string>& args, const OptionWords& words, SegmentOptions& options);
// The checks of option combinations, with the command's name in the messages.
bool CheckSegmentOptions(const SegmentOptions& options, const char* command);
// `batch`'s words: inputs, its own options and every option of `segment`.
bool ParseBatchOptions(const std::vector<std::string>& args, SegmentOptions& options);
// The usage text of a command: its first line, then a line for each option of the rules.
std::string OptionUsage(const std::string& firstLine, const std::vector<SegmentOptionRule>& rules);
std::string BatchUsage();
// Every vocabulary of the options' values.
const std::vector<WordList>& SegmentWordLists();
// The usage text of the command, made from the table.
std::string SegmentUsage();
