/*
 * Turns the command line of the segment command into a SegmentOptions, from one table of rules
 * that holds each option's texts and its parser. ParseSegmentOptions hands the arguments to
 * ParseOptionWords, which finds the rule for each option, settles where its value stands and lets
 * the rule's Parse store it; the small readers at the top do the reading. Combinations that single
 * rules cannot judge are checked afterwards by CheckSegmentOptions. Steps whose order matters are
 * appended to lists, while single settings are overwritten, so the last one given counts. Nothing
 * here knows the image, so positions are checked against its size later, by the code that uses
 * them.
 */
#include "tools/cli/segment_options.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <cstdio>
#include <limits>
#include <string_view>

#include "codegen/code_generator.h"
#include "document/label_image.h"
#include "model/example_groups.h"
#include "model/panel_modes.h"
#include "model/segment_features.h"
#include "operations/option_words.h"
#include "tools/cli/option_text.h"
#include "tools/cli/vocabulary.h"

namespace {

// The words are the shared tables every front end reads (operations/option_words.h).
template <class Code, std::size_t N>
Vocabulary<Code> VocabularyOf(std::string_view name, const OptionWord<Code> (&words)[N]) {
  // The array's length is deduced, so a word added to a shared table reaches the parser and the
  // texts without a change here.
  return {name, {std::begin(words), std::end(words)}};
}

const Vocabulary<int> Methods = VocabularyOf("methods", MethodWords);
const Vocabulary<int> Distances = VocabularyOf("distances", DistanceWords);
const Vocabulary<int> ThresholdTypes = VocabularyOf("threshold-types", ThresholdTypeWords);
// Spelled out here, unlike its neighbours, which take their words from the shared tables.
const Vocabulary<bool> PixelsModes{"pixels", {{"on", true}, {"off", false}}};
const Vocabulary<int> Criteria = VocabularyOf("criteria", CriterionWords);
const Vocabulary<bool> Sides = VocabularyOf("sides", SideWords);
const Vocabulary<ConnectModeKind> ConnectModes = VocabularyOf("connect-modes", ConnectModeWords);
const Vocabulary<int> AreaTypes = VocabularyOf("area-types", AreaTypeWords);

// The image files --render and --write-image write: the name's ending picks the format
// (document/image_encoder.h), any ending but these a BMP.
const char* const ImageFileForms = "FILE.bmp|.png|.tif|.jpg";

// The limits of option values that no other part of the program names.
constexpr int BlurSigmaLimit = 1000000;        // --blur
// Well inside the range of a float (about 3.4e38), so a value that passes is finite once narrowed
// from the double it is read in.
constexpr float CriterionValueLimit = 1e30f;   // a --select VALUE, either way
// One billion fits a 32-bit int, so turning a checked crop number into an int, as ApplyTransforms
// does, cannot overflow. It is also exact in a double, which is how ParseNumbers keeps it.
constexpr int PositionLimit = 1000000000;      // a --merge, --crop or --estimate-horizon number, either way
// The limits of the fields the values are kept in.
constexpr auto PassesLimit = std::numeric_limits<decltype(Settings::WatershedPasses)>::max();
// Has the type of the field itself, because ReadInto deduces a single Number from the field and
// both limits; a limit of another type would not compile.
constexpr auto PointLimit = std::numeric_limits<decltype(ImagePoint2::X)>::max();

// A vocabulary word into `value`.
template <class Code>
bool ReadWord(std::string_view text, const Vocabulary<Code>& words, Code& value) {
  // A word that is not found leaves `value` as it was and returns false.
  const std::optional<Code> code = words.Find(text);
  if (code) value = *code;
  return code.has_value();
}

// A number from lowest to highest into `value`.
template <class Number>
bool ReadInto(std::string_view text, Number& value, Number lowest, Number highest) {
  // `value` changes only on success, so a refused number leaves the earlier setting or the start
  // value in place.
  const std::optional<Number> v = ReadNumber(text, lowest, highest);
  if (v) value = *v;
  return v.has_value();
}

// "all", or feature indices separated by commas.
bool ParseShown(std::string_view text, std::vector<int>& shown) {
  // Fills `shown` as it goes, so after a failure it may hold the first part of the list; the
  // --shown rule therefore passes a vector of its own. Repeated indices are kept, which does no
  // harm, since RunSegment sets a flag for each.
  shown.clear();
  if (text == "all") {
    for (int k = 0; k < FeatureCount; ++k) shown.push_back(k);
    return true;
  }
  for (const std::string_view part : SplitList(text, ',')) {
    // RunSegment uses these numbers unchecked as indices into a table of FeatureCount flags, so
    // this range is what keeps them inside it.
    const std::optional<int> k = ReadNumber(part, 0, FeatureCount - 1);
    if (!k) return false;
    shown.push_back(*k);
  }
  return true;
}

// NAME:over|under[:VALUE]
bool ParseCriterion(std::string_view text, CriterionChoice& choice) {
  const std::vector<std::string_view> parts = SplitList(text, ':');
  // The count is tested first because the reads after it index parts[0] and parts[1].
  if (parts.size() < 2 || parts.size() > 3 || !ReadWord(parts[0], Criteria, choice.Criterion) ||
      !ReadWord(parts[1], Sides, choice.Over))
    return false;
  // Without a VALUE the Threshold stays unset, and ApplyCriteria then leaves the criterion's
  // threshold as it stands.
  if (parts.size() == 2) return true;
  choice.Threshold = ReadNumber(parts[2], -CriterionValueLimit, CriterionValueLimit);
  return choice.Threshold.has_value();
}

// A scale: finite and above 0, as the Set Unit panel applies it.
bool ParseScale(std::string_view text, std::optional<float>& scale) {
  // min() of a float is its smallest normal positive value, about 1.2e-38, not its most negative
  // one, so 0 and negative numbers are refused. The range also keeps the reciprocal RunSegment
  // takes for --pixels-per-unit finite: 1 / 1.2e-38 is about 8.5e37, below the float limit of
  // 3.4e38.
  scale = ReadNumber(text, std::numeric_limits<float>::min(), std::numeric_limits<float>::max());
  return scale.has_value();
}

// Exactly `count` finite numbers separated by commas; whole ones within PositionLimit when `whole`.
bool ParseNumbers(std::string_view text, std::size_t count, bool whole, std::vector<double>& values) {
  values.clear();
  // Whole numbers are read as doubles too, so that one vector serves every transform.
  const double limit = whole ? PositionLimit : std::numeric_limits<double>::max();
  for (const std::string_view part : SplitList(text, ',')) {
    const std::optional<double> v = ReadNumber(part, -limit, limit);
    // Whole is judged by value, not by spelling: "1e2" passes as 100 and "10.0" as 10, while
    // "10.5" differs from its truncation 10 and is refused.
    if (!v || (whole && *v != std::trunc(*v))) return false;
    values.push_back(*v);
  }
  // The count is compared at the end, so a list that is too long fails just as one that is too
  // short.
  return values.size() == count;
}

// Reads the numbers of one transform and appends it to the list, which keeps the order of the
// command line. ApplyTransforms indexes the values without looking at their number, so `count`
// must match what it reads for that kind: 1 for a rotation, 3 for a warp or unwarp, 4 for a crop.
// Only a crop needs whole numbers. A refused text appends nothing.
bool AddTransform(SegmentOptions& o, TransformStep::Kind kind, std::size_t count, std::string_view v) {
  TransformStep step;
  step.Type = kind;
  if (!ParseNumbers(v, count, kind == TransformStep::Crop, step.Values)) return false;
  o.Transforms.push_back(std::move(step));
  return true;
}

// X,Y/X,Y/...[:keep]
bool ParseStroke(std::string_view text, JoinStep& step) {
  step.Merge = true;
  const std::string_view keep = ":keep";
  // The suffix has to come off before the split, or it would end up in the last Y: "3,4/10,4:keep"
  // sets Keep and leaves "3,4/10,4", the points (3,4) and (10,4). A bare ":keep" is not longer
  // than the suffix, so it stays whole and fails below as a point without a comma.
  if (text.size() > keep.size() && text.ends_with(keep)) {
    step.Keep = true;
    text.remove_suffix(keep.size());
  }
  for (const std::string_view point : SplitList(text, '/')) {
    const std::vector<std::string_view> xy = SplitList(point, ',');
    if (xy.size() != 2) return false;
    // Negative positions are accepted, unlike in ParsePoint. The first point is where MergeStroke
    // presses the button, and the others are the movement.
    const std::optional<int> x = ReadNumber(xy[0], -PositionLimit, PositionLimit);
    const std::optional<int> y = ReadNumber(xy[1], -PositionLimit, PositionLimit);
    if (!x || !y) return false;
    step.Points.emplace_back(*x, *y);
  }
  return true;
}

// "X,Y" with two whole numbers.
bool ParsePoint(std::string_view text, ImagePoint2& point) {
  const std::vector<std::string_view> xy = SplitList(text, ',');
  // X may already be stored when Y is refused, so callers must drop the point on false. Both are
  // read as unsigned from 0, so a minus sign is refused here, while a position beyond the image
  // passes and is caught by PickColourGroups or Measure.
  return xy.size() == 2 && ReadInto(xy[0], point.X, 0u, PointLimit) && ReadInto(xy[1], point.Y, 0u, PointLimit);
}

// "X,Y/X,Y": two points.
bool ParseMeasure(std::string_view text, MeasurePicks& picks) {
  const std::vector<std::string_view> points = SplitList(text, '/');
  return points.size() == 2 && ParsePoint(points[0], picks.From) && ParsePoint(points[1], picks.To);
}

// Builds the group step for --save-groups or --load-groups. An empty path is not refused here: the
// two rules return false for it themselves, which ends the parsing.
GroupStep PathStep(GroupStep::Kind kind, std::string_view path) {
  GroupStep step;
  step.Action = kind;
  step.Path = path;
  return step;
}

// Stores a file name and refuses an empty one, as "--features=" would give. RunSegment reads an
// empty path as "this output was not asked for", so accepting it would drop the output without a
// word.
bool SetPath(std::string& path, std::string_view v) {
  path = v;
  return !v.empty();
}

// "0 to 255", as the error messages name a range, and "0..255", as the usage lines do.
std::string Range(long long lowest, long long highest) {
  return std::to_string(lowest) + " to " + std::to_string(highest);
}
std::string Span(long long lowest, long long highest) {
  return std::to_string(lowest) + ".." + std::to_string(highest);
}

}  // namespace

// In the order the usage lists them. The texts are built from the vocabularies and the limits
// the parser checks, so that what the usage and the messages say is what the parser takes.
const std::vector<SegmentOptionRule>& SegmentOptionRules() {
  // A set of options as it stands before any argument is read; the default words shown for several
  // options come from it, so they follow a change of the start values.
  static const SegmentOptions start;
  static const std::string criterion = "NAME:" + Alternatives(Sides) + "[:VALUE]";
  // A rule without .Value is a switch: ParseOptionWords refuses a value for it and calls Parse
  // with an empty text. For the others, Parse returns false to have .Meaning printed as what the
  // option needs, so the two have to agree.
  static const std::vector<SegmentOptionRule> rules = {
      {.Name = "--method", .Value = Alternatives(Methods), .Meaning = Choices(Methods),
       .Default = std::string(Methods.WordFor(start.Method)),
       .Parse = [](SegmentOptions& o, std::string_view v) { return ReadWord(v, Methods, o.Method); }},
      {.Name = "--then", .Value = "METHOD", .Meaning = Choices(Methods), .Help = "run a second method on the result",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // Find already gives an optional, so its result is stored as it is; an unset
             // ThenMethod means that no second segmentation runs.
             o.ThenMethod = Methods.Find(v);
             return o.ThenMethod.has_value();
           }},
      {.Name = "--colour-group", .Value = "X,Y", .Meaning = "X,Y, a column and a row of the image",
       .Help = "repeatable; the segment under column X, row Y (from the bottom) of the first segmentation becomes "
               "the next colour group; group\nas --method first segments with threshold to pick them",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             ImagePoint2 point;
             if (!ParsePoint(v, point)) return false;
             o.ColourGroupPoints.push_back(point);
             return true;
           }},
      {.Name = "--add-group",
       .Help = "the segments the --select options since the last --add-group select become the next example "
               "group; repeatable",
       .Parse =
           [](SegmentOptions& o, std::string_view) {
             GroupStep step;
             // Takes over the criteria gathered so far, so a --select belongs to the next
             // --add-group after it. With "--select A --add-group --select B" the group is made
             // with A, and B is left in o.Criteria as the selection that ApplySettings applies.
             step.Criteria = std::move(o.Criteria);
             // A vector that was moved from has no guaranteed content, so it is emptied explicitly
             // before later --select options add to it.
             o.Criteria.clear();
             o.GroupSteps.push_back(std::move(step));
             return true;
           }},
      {.Name = "--save-groups", .Value = "FILE", .Meaning = "a file name",
       .Help = "the example groups, in the group-file format",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // Shares one list with --add-group, --load-groups and --select-group, so
             // RunGroupSteps can, for instance, save the groups between two additions.
             o.GroupSteps.push_back(PathStep(GroupStep::Save, v));
             return !v.empty();
           }},
      {.Name = "--load-groups", .Value = "FILE", .Meaning = "a file name", .SharesLine = true,
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             o.GroupSteps.push_back(PathStep(GroupStep::Load, v));
             return !v.empty();
           }},
      {.Name = "--select-group", .Value = "G", .Meaning = "a group number from " + Range(0, GroupCapacity),
       .Help = "select the segments whose nearest example group is G (" + Span(0, GroupCapacity) + ")",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             GroupStep step;
             step.Action = GroupStep::Select;
             // Both ends are allowed, so GroupCapacity itself is a valid number.
             if (!ReadInto(v, step.Group, 0u, GroupCapacity)) return false;
             o.GroupSteps.push_back(step);
             return true;
           }},
      {.Name = "--distance", .Value = Alternatives(Distances), .Meaning = Choices(Distances),
       .Default = std::string(Distances.WordFor(start.Distance)),
       .Parse = [](SegmentOptions& o, std::string_view v) { return ReadWord(v, Distances, o.Distance); }},
      {.Name = "--threshold-type", .Value = Alternatives(ThresholdTypes), .Meaning = Choices(ThresholdTypes),
       .Default = std::string(ThresholdTypes.WordFor(start.ThresholdType)),
       .Parse = [](SegmentOptions& o, std::string_view v) { return ReadWord(v, ThresholdTypes, o.ThresholdType); }},
      {.Name = "--pixels", .Value = Alternatives(PixelsModes), .Meaning = Choices(PixelsModes),
       .Default = std::string(PixelsModes.WordFor(start.Pixels)),
       .Parse = [](SegmentOptions& o, std::string_view v) { return ReadWord(v, PixelsModes, o.Pixels); }},
      {.Name = "--fraction", .Value = "F", .Meaning = "a number from 0 to 1", .Help = "threshold fraction 0..1",
       .Default = "0", .Parse = [](SegmentOptions& o, std::string_view v) { return ReadInto(v, o.Fraction, 0.0f, 1.0f); }},
      {.Name = "--blur", .Value = "SIGMA", .Meaning = "a scale from " + Range(0, BlurSigmaLimit),
       .Help = "pre-blur scale " + Span(0, BlurSigmaLimit), .Default = "0",
       .Parse = [](SegmentOptions& o, std::string_view v) { return ReadInto(v, o.Blur, 0.0f, float(BlurSigmaLimit)); }},
      {.Name = "--passes", .Value = "N", .Meaning = "a whole number from " + Range(0, PassesLimit),
       .Help = "watershed passes " + Span(0, PassesLimit), .Default = "1",
       .Parse = [](SegmentOptions& o, std::string_view v) { return ReadInto(v, o.Passes, 0, int(PassesLimit)); }},
      {.Name = "--select", .Value = criterion, .Meaning = criterion,
       .Help = "repeatable; NAME is " + Choices(Criteria),
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             CriterionChoice c;
             if (!ParseCriterion(v, c)) return false;
             // The same NAME may come twice, and ApplyCriteria goes through them in order: after
             // "NAME:over:50" and "NAME:under" the side is that of the second, but the threshold
             // stays 50, as the second gave none.
             o.Criteria.push_back(c);
             return true;
           }},
      {.Name = "--connect", .Value = Alternatives(ConnectModes), .Meaning = Choices(ConnectModes),
       .Help = "repeatable, in order given",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             JoinStep step;
             if (!ReadWord(v, ConnectModes, step.Mode)) return false;
             // --connect and --merge fill the same list, so ApplyJoins runs them in the order they
             // were mixed on the command line.
             o.Joins.push_back(step);
             return true;
           }},
      {.Name = "--merge", .Value = "X,Y/X,Y/...[:keep]", .Meaning = "X,Y/X,Y/...[:keep]",
       .Help = "a Merge stroke through those image positions, absorbing enclosed segments unless :keep; repeatable",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             JoinStep step;
             if (!ParseStroke(v, step)) return false;
             o.Joins.push_back(step);
             return true;
           }},
      {.Name = "--features", .Value = "FILE", .Meaning = "a file name",
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.FeaturesPath, v); }},
      {.Name = "--labels", .Value = "FILE", .Meaning = "a file name", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.LabelsPath, v); }},
      {.Name = "--topology", .Value = "FILE", .Meaning = "a file name", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.TopologyPath, v); }},
      {.Name = "--render", .Value = ImageFileForms, .Meaning = "a file name", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.RenderPath, v); }},
      {.Name = "--labels-image", .Value = "FILE.png|FILE.tif", .Meaning = "a file name ending in .png, .tif or .tiff",
       .Help = "the label map as an image, top row first: 16-bit PNG, 32-bit TIFF",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // The ending decides the format, so a name with an ending that has no label format is
             // refused here, before the image is opened and segmented.
             o.LabelsImagePath = v;
             return LabelImageKindFor(o.LabelsImagePath).has_value();
           }},
      {.Name = "--geojson", .Value = "FILE", .Meaning = "a file name",
       .Help = "every segment's outline (holes included) and properties as GeoJSON",
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.GeoJsonPath, v); }},
      {.Name = "--html", .Value = "FILE", .Meaning = "a file name",
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.HtmlPath, v); }},
      {.Name = "--svg", .Value = "FILE", .Meaning = "a file name", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.SvgPath, v); }},
      {.Name = "--area-type", .Value = Alternatives(AreaTypes), .Meaning = Choices(AreaTypes), .SharesLine = true,
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             o.AreaType = AreaTypes.Find(v);
             return o.AreaType.has_value();
           }},
      {.Name = "--poly-reduction", .Value = "N", .Meaning = "a whole number from " + Range(0, MaxPolyReduction),
       .SharesLine = true,
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // The optional keeps "0" apart from "not given": with 0, WriteCode sets the reduction
             // of every segment to 0, and when unset it leaves them at their defaults.
             o.PolyReduction = ReadNumber(v, 0u, unsigned(MaxPolyReduction));
             return o.PolyReduction.has_value();
           }},
      {.Name = "--svg-links", .Help = "each SVG path a link with the texts of the HTML areas",
       .Parse =
           [](SegmentOptions& o, std::string_view) {
             o.SvgLinks = true;
             return true;
           }},
      {.Name = "--report", .Value = "FILE", .Meaning = "a file name",
       .Help = "the statistics report of the selected segments",
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.ReportPath, v); }},
      {.Name = "--shown", .Value = "LIST|all",
       .Meaning = "feature indices " + Range(0, FeatureCount - 1) + " separated by commas, or all",
       .Help = "the report's features: indices " + Span(0, FeatureCount - 1) + ", comma-separated", .Default = "6,7,8",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // Read into a local list first, so that o.Shown is set only from a complete one. Once
             // set, it replaces the start set of features rather than adding to it.
             std::vector<int> shown;
             if (!ParseShown(v, shown)) return false;
             o.Shown = shown;
             return true;
           }},
      {.Name = "--unit-length", .Value = "S", .Meaning = "a number above 0",
       .Help = "length units per pixel side for the report", .Default = "1",
       .Parse = [](SegmentOptions& o, std::string_view v) { return ParseScale(v, o.UnitLength); }},
      {.Name = "--pixels-per-unit", .Value = "P", .Meaning = "a number above 0", .Help = "the same scale as 1/P",
       .Parse = [](SegmentOptions& o, std::string_view v) { return ParseScale(v, o.PixelsPerUnit); }},
      {.Name = "--calibrated", .Help = "the feature table in units too (else in pixels)",
       .Parse =
           [](SegmentOptions& o, std::string_view) {
             o.Calibrated = true;
             return true;
           }},
      {.Name = "--measure", .Value = "X,Y/X,Y", .Meaning = "two positions X,Y/X,Y",
       .Help = "two Info-mode picks: point2point, seg2seg-c, seg2seg-max in units",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             MeasurePicks picks;
             if (!ParseMeasure(v, picks)) return false;
             o.Measure = picks;
             return true;
           }},
      {.Name = "--rotate", .Value = "DEGREES", .Meaning = "an angle in degrees",
       .Help = "transforms, in the order given, before segmenting",
       .Parse = [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Rotate, 1, v); }},
      {.Name = "--crop", .Value = "X,Y,W,H", .Meaning = "X,Y,W,H in whole image pixels", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Crop, 4, v); }},
      {.Name = "--warp", .Value = "X,Y,K", .Meaning = "X,Y,K", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Warp, 3, v); }},
      {.Name = "--unwarp", .Value = "X,Y,K", .Meaning = "X,Y,K", .SharesLine = true,
       .Parse = [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Unwarp, 3, v); }},
      {.Name = "--write-image", .Value = ImageFileForms, .Meaning = "a file name", .Help = "the transformed image",
       .Parse = [](SegmentOptions& o, std::string_view v) { return SetPath(o.WriteImagePath, v); }},
      {.Name = "--estimate-horizon", .Value = "X,Y", .Meaning = "X,Y of a pixel",
       .Help = "print \"horizon X Y K\" for the segment under that pixel",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             std::vector<double> at;
             if (!ParseNumbers(v, 2, true, at)) return false;
             // ParseNumbers has made sure of two whole numbers within PositionLimit, so the
             // conversion is exact. Negative ones get this far and are refused by PrintHorizon,
             // together with those beyond the image.
             o.HorizonPixel = std::array<std::int64_t, 2>{std::int64_t(at[0]), std::int64_t(at[1])};
             return true;
           }},
  };
  return rules;
}

// The words of every vocabulary defined above, as one list built at the first call and kept for
// the life of the program. A new vocabulary does not appear in it by itself and has to be added
// here.
const std::vector<WordList>& SegmentWordLists() {
  static const std::vector<WordList> lists = {Methods.List(),      Distances.List(), ThresholdTypes.List(),
                                              PixelsModes.List(),  Criteria.List(),  Sides.List(),
                                              ConnectModes.List(), AreaTypes.List()};
  return lists;
}

// Goes through the arguments once, from left to right, and stops at the first one it cannot take.
// Anything without two leading dashes goes to words.Positional, which reports its own errors; the
// rest is looked up in words.Tables. After false, `options` holds what was read up to that point
// and should not be used.
bool ParseOptionWords(const std::vector<std::string>& args, const OptionWords& words, SegmentOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // rfind from position 0 can match only at the start, so this tests for a prefix. A single dash
    // does not count: "-5" on its own is a positional argument.
    if (arg.rfind("--", 0) != 0) {
      if (!words.Positional(arg)) return false;
      continue;
    }
    // Only the first equals sign divides name and value, so "--features=a=b.csv" names the file
    // "a=b.csv". Without one, `equals` is npos and substr returns the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const SegmentOptionRule* rule = nullptr;
    // The search does not stop at a match, so when two tables have a rule of the same name, the
    // one in the later table is used.
    for (const std::vector<SegmentOptionRule>* table : words.Tables)
      for (const SegmentOptionRule& r : *table)
        if (name == r.Name) rule = &r;
    const char* command = words.Command;
    if (!rule) {
      std::fprintf(stderr, "%s: unknown option %s\n%s", command, name.c_str(), words.Usage().c_str());
      return false;
    }
    std::string value;
    if (rule->Value.empty()) {
      // Tests for the sign, not for text after it, so "--calibrated=" is refused as well.
      if (equals != std::string::npos) {
        std::fprintf(stderr, "%s: %s takes no value\n", command, rule->Name.c_str());
        return false;
      }
    } else if (equals != std::string::npos) {
      // The only form that can give a value starting with two dashes, since the next branch takes
      // such a word for an option. An empty value is passed on, for the rule to judge. Negative
      // numbers work either way: "--rotate -5" and "--rotate=-5" are the same.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      // A following option is never taken as the value: "--features --render" names no file.
      value = args[++i];
    } else {
      std::fprintf(stderr, "%s: %s needs %s\n", command, rule->Name.c_str(), rule->Meaning.c_str());
      return false;
    }
    if (!rule->Parse(options, value)) {
      std::fprintf(stderr, "%s: %s needs %s, not \"%s\"\n", command, rule->Name.c_str(), rule->Meaning.c_str(),
                   value.c_str());
      return false;
    }
  }
  return true;
}

// Checks what depends on several options at once. It has to run after the whole command line has
// been read, because the options may come in any order: --colour-group may follow the --method
// that needs it. `command` only begins the messages.
bool CheckSegmentOptions(const SegmentOptions& options, const char* command) {
  // Group counts as either method, since both need picked colour groups. Colour groups without the
  // group method are accepted.
  const bool group = options.Method == MethodGroup || (options.ThenMethod && *options.ThenMethod == MethodGroup);
  if (group && options.ColourGroupPoints.empty()) {
    std::fprintf(stderr, "%s: the group method needs at least one --colour-group\n", command);
    return false;
  }
  // RunSegment would otherwise use --unit-length and ignore the other without saying so.
  if (options.UnitLength && options.PixelsPerUnit) {
    std::fprintf(stderr, "%s: --unit-length and --pixels-per-unit both set the scale; give one\n", command);
    return false;
  }
  return true;
}

// Reads the arguments of the segment command into `options`. False means that the reason or the
// usage is already on stderr, so RunSegment just returns 1.
bool ParseSegmentOptions(const std::vector<std::string>& args, SegmentOptions& options) {
  // The function for positional arguments holds `options` by reference, which is sound because
  // `words` does not outlive this call. SegmentUsage is passed as a function, so its text is made
  // only when an error needs it.
  const OptionWords words{"segment",
                          {&SegmentOptionRules()},
                          [&options](const std::string& arg) {
                            if (!options.ImagePath.empty()) {
                              std::fprintf(stderr, "segment: more than one image given (%s)\n", arg.c_str());
                              return false;
                            }
                            options.ImagePath = arg;
                            return true;
                          },
                          SegmentUsage};
  if (!ParseOptionWords(args, words, options)) return false;
  // Also catches an image given as an empty argument, which the function above stores without
  // complaint.
  if (options.ImagePath.empty()) {
    std::fputs(SegmentUsage().c_str(), stderr);
    return false;
  }
  return CheckSegmentOptions(options, "segment");
}
