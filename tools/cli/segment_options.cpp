#include "tools/cli/segment_options.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "analysis/connect.h"
#include "codegen/code_generator.h"
#include "model/example_groups.h"
#include "model/segment_features.h"
#include "tools/cli/option_text.h"
#include "tools/cli/vocabulary.h"

const char* const SegmentUsage =
    "usage: tilvax-cli segment IMAGE.bmp [options]\n"
    "  --method threshold|label|watershed|binarize|edgedif|group   (threshold)\n"
    "  --then METHOD          run a second method on the result\n"
    "  --colour-group X,Y     repeatable; the segment under column X, row Y (from the bottom)\n"
    "                         of the first segmentation becomes the next colour group; group\n"
    "                         as --method first segments with threshold to pick them\n"
    "  --add-group            the segments the --select options since the last --add-group\n"
    "                         select become the next example group; repeatable\n"
    "  --save-groups FILE  --load-groups FILE   the example groups, in the group-file format\n"
    "  --select-group G       select the segments whose nearest example group is G (0..20)\n"
    "  --distance rgb|gray|huesat                            (rgb)\n"
    "  --threshold-type intensity|onegroup|twogroups         (intensity)\n"
    "  --pixels on|off        (on)\n"
    "  --fraction F           threshold fraction 0..1        (0)\n"
    "  --blur SIGMA           pre-blur scale 0..1000000      (0)\n"
    "  --passes N             watershed passes 0..255        (1)\n"
    "  --select NAME:over|under[:VALUE]   repeatable; NAME ishole, hashole, aspect, elliptic,\n"
    "                         rect, area, length, width, tresh, border\n"
    "  --connect full|partly|pairs|holes|selected|sameparent   repeatable, in order given\n"
    "  --merge X,Y/X,Y/...[:keep]   a Merge stroke through those image positions, absorbing\n"
    "                         enclosed segments unless :keep; repeatable\n"
    "  --features FILE  --labels FILE  --topology FILE  --render FILE.bmp\n"
    "  --html FILE  --svg FILE  --area-type circle|rectangle|polygon|auto  --poly-reduction N\n"
    "  --report FILE          the statistics report of the selected segments\n"
    "  --shown LIST|all       the report's features: indices 0..33, comma-separated  (6,7,8)\n"
    "  --unit-length S        length units per pixel side for the report  (1)\n"
    "  --pixels-per-unit P    the same scale as 1/P\n"
    "  --calibrated           the feature table in units too (else in pixels)\n"
    "  --measure X,Y/X,Y      two Info-mode picks: point2point, seg2seg-c, seg2seg-max in units\n"
    "  --rotate DEGREES  --crop X,Y,W,H  --warp X,Y,K  --unwarp X,Y,K\n"
    "                         transforms, in the order given, before segmenting\n"
    "  --write-image FILE.bmp the transformed image\n"
    "  --estimate-horizon X,Y print \"horizon X Y K\" for the segment under that pixel\n";

namespace {

const Vocabulary<int> Methods{"methods",
                              {{"threshold", MethodThreshold}, {"label", MethodLabel}, {"watershed", MethodWatershed},
                               {"binarize", MethodBinarize}, {"edgedif", MethodEdgeDif}, {"group", MethodGroup}}};
const Vocabulary<int> Distances{"distances", {{"rgb", DistanceRgb}, {"gray", DistanceGray}, {"huesat", DistanceHueSat}}};
const Vocabulary<int> ThresholdTypes{
    "threshold-types", {{"intensity", ThresholdIntensity}, {"onegroup", ThresholdOneGroup}, {"twogroups", ThresholdTwoGroups}}};
const Vocabulary<bool> PixelsModes{"pixels", {{"on", true}, {"off", false}}};
const Vocabulary<int> Criteria{"criteria",
                               {{"ishole", CriterionIsHole}, {"hashole", CriterionHasHole}, {"aspect", CriterionAspect},
                                {"elliptic", CriterionElliptic}, {"rect", CriterionRect}, {"area", CriterionArea},
                                {"length", CriterionLength}, {"width", CriterionWidth}, {"tresh", CriterionTresh},
                                {"border", CriterionBorder}}};
const Vocabulary<bool> Sides{"sides", {{"over", true}, {"under", false}}};
const Vocabulary<int> ConnectModes{"connect-modes",
                                   {{"full", ConnectFull}, {"partly", ConnectPartly}, {"pairs", ConnectOnlyPairs},
                                    {"holes", ConnectHolesToParent}, {"selected", ConnectSelected},
                                    {"sameparent", ConnectSameParent}}};
const Vocabulary<int> AreaTypes{
    "area-types", {{"circle", AreaCircle}, {"rectangle", AreaRectangle}, {"polygon", AreaPolygon}, {"auto", AreaAutoChoice}}};

// The limits of the numbers the options take, where no other part of the program names them.
constexpr int BlurSigmaLimit = 1000000;
// A criterion's value, either way.
constexpr float CriterionValueLimit = 1e30f;
// A --merge position, --crop value or --estimate-horizon pixel, either way.
constexpr int PositionLimit = 1000000000;
constexpr auto PassesLimit = std::numeric_limits<decltype(Settings::WatershedPasses)>::max();
constexpr auto PointLimit = std::numeric_limits<decltype(ImagePoint2::X)>::max();

// A vocabulary word into `value`.
template <class Code>
bool ReadWord(std::string_view text, const Vocabulary<Code>& words, Code& value) {
  const std::optional<Code> code = words.Find(text);
  if (code) value = *code;
  return code.has_value();
}

// A number from lowest to highest into `value`.
template <class Number>
bool ReadInto(std::string_view text, Number& value, Number lowest, Number highest) {
  const std::optional<Number> v = ReadNumber(text, lowest, highest);
  if (v) value = *v;
  return v.has_value();
}

// "all", or feature indices separated by commas.
bool ParseShown(std::string_view text, std::vector<int>& shown) {
  shown.clear();
  if (text == "all") {
    for (int k = 0; k < FeatureCount; ++k) shown.push_back(k);
    return true;
  }
  for (const std::string_view part : SplitList(text, ',')) {
    const std::optional<int> k = ReadNumber(part, 0, FeatureCount - 1);
    if (!k) return false;
    shown.push_back(*k);
  }
  return true;
}

// NAME:over|under[:VALUE]
bool ParseCriterion(std::string_view text, CriterionChoice& choice) {
  const std::vector<std::string_view> parts = SplitList(text, ':');
  if (parts.size() < 2 || parts.size() > 3 || !ReadWord(parts[0], Criteria, choice.Criterion) ||
      !ReadWord(parts[1], Sides, choice.Over))
    return false;
  if (parts.size() == 2) return true;
  choice.Threshold = ReadNumber(parts[2], -CriterionValueLimit, CriterionValueLimit);
  return choice.Threshold.has_value();
}

// A scale: finite and above 0, as the Set Unit panel applies it.
bool ParseScale(std::string_view text, std::optional<float>& scale) {
  scale = ReadNumber(text, std::numeric_limits<float>::min(), std::numeric_limits<float>::max());
  return scale.has_value();
}

// Exactly `count` finite numbers separated by commas; whole ones within PositionLimit when `whole`.
bool ParseNumbers(std::string_view text, std::size_t count, bool whole, std::vector<double>& values) {
  values.clear();
  const double limit = whole ? PositionLimit : std::numeric_limits<double>::max();
  for (const std::string_view part : SplitList(text, ',')) {
    const std::optional<double> v = ReadNumber(part, -limit, limit);
    if (!v || (whole && *v != std::trunc(*v))) return false;
    values.push_back(*v);
  }
  return values.size() == count;
}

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
  if (text.size() > keep.size() && text.ends_with(keep)) {
    step.Keep = true;
    text.remove_suffix(keep.size());
  }
  for (const std::string_view point : SplitList(text, '/')) {
    const std::vector<std::string_view> xy = SplitList(point, ',');
    if (xy.size() != 2) return false;
    const std::optional<int> x = ReadNumber(xy[0], -PositionLimit, PositionLimit);
    const std::optional<int> y = ReadNumber(xy[1], -PositionLimit, PositionLimit);
    if (!x || !y) return false;
    step.Points.emplace_back(*x, *y);
  }
  return true;
}

using Apply = bool (*)(SegmentOptions& o, std::string_view v);

struct OptionRule {
  const char* Name;
  std::string Meaning;  // for the error message
  Apply Parse;
  bool Flag = false;    // takes no value
};

// "X,Y" with two whole numbers.
bool ParsePoint(std::string_view text, ImagePoint2& point) {
  const std::vector<std::string_view> xy = SplitList(text, ',');
  return xy.size() == 2 && ReadInto(xy[0], point.X, 0u, PointLimit) && ReadInto(xy[1], point.Y, 0u, PointLimit);
}

// "X,Y/X,Y": two points.
bool ParseMeasure(std::string_view text, MeasurePicks& picks) {
  const std::vector<std::string_view> points = SplitList(text, '/');
  return points.size() == 2 && ParsePoint(points[0], picks.From) && ParsePoint(points[1], picks.To);
}

GroupStep PathStep(GroupStep::Kind kind, std::string_view path) {
  GroupStep step;
  step.Action = kind;
  step.Path = path;
  return step;
}

bool SetPath(std::string& path, std::string_view v) {
  path = v;
  return !v.empty();
}

// "0 to 255", as the error messages name a range.
std::string Range(long long lowest, long long highest) {
  return std::to_string(lowest) + " to " + std::to_string(highest);
}

// The option table, built once: its texts name the vocabularies' words and the limits.
const std::vector<OptionRule>& OptionRules() {
  static const std::vector<OptionRule> rules = {
      {"--method", Choices(Methods), [](SegmentOptions& o, std::string_view v) { return ReadWord(v, Methods, o.Method); }},
      {"--then", Choices(Methods),
       [](SegmentOptions& o, std::string_view v) {
         o.ThenMethod = Methods.Find(v);
         return o.ThenMethod.has_value();
       }},
      {"--distance", Choices(Distances),
       [](SegmentOptions& o, std::string_view v) { return ReadWord(v, Distances, o.Distance); }},
      {"--threshold-type", Choices(ThresholdTypes),
       [](SegmentOptions& o, std::string_view v) { return ReadWord(v, ThresholdTypes, o.ThresholdType); }},
      {"--pixels", Choices(PixelsModes), [](SegmentOptions& o, std::string_view v) { return ReadWord(v, PixelsModes, o.Pixels); }},
      {"--fraction", "a number from 0 to 1",
       [](SegmentOptions& o, std::string_view v) { return ReadInto(v, o.Fraction, 0.0f, 1.0f); }},
      {"--blur", "a scale from " + Range(0, BlurSigmaLimit),
       [](SegmentOptions& o, std::string_view v) { return ReadInto(v, o.Blur, 0.0f, float(BlurSigmaLimit)); }},
      {"--passes", "a whole number from " + Range(0, PassesLimit),
       [](SegmentOptions& o, std::string_view v) { return ReadInto(v, o.Passes, 0, int(PassesLimit)); }},
      {"--select", "NAME:" + Alternatives(Sides) + "[:VALUE]",
       [](SegmentOptions& o, std::string_view v) {
         CriterionChoice c;
         if (!ParseCriterion(v, c)) return false;
         o.Criteria.push_back(c);
         return true;
       }},
      {"--connect", Choices(ConnectModes),
       [](SegmentOptions& o, std::string_view v) {
         JoinStep step;
         if (!ReadWord(v, ConnectModes, step.Mode)) return false;
         o.Joins.push_back(step);
         return true;
       }},
      {"--merge", "X,Y/X,Y/...[:keep]",
       [](SegmentOptions& o, std::string_view v) {
         JoinStep step;
         if (!ParseStroke(v, step)) return false;
         o.Joins.push_back(step);
         return true;
       }},
      {"--features", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.FeaturesPath, v); }},
      {"--labels", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.LabelsPath, v); }},
      {"--topology", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.TopologyPath, v); }},
      {"--render", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.RenderPath, v); }},
      {"--html", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.HtmlPath, v); }},
      {"--svg", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.SvgPath, v); }},
      {"--area-type", Choices(AreaTypes),
       [](SegmentOptions& o, std::string_view v) {
         o.AreaType = AreaTypes.Find(v);
         return o.AreaType.has_value();
       }},
      {"--poly-reduction", "a whole number from " + Range(0, MaxPolyReduction),
       [](SegmentOptions& o, std::string_view v) {
         o.PolyReduction = ReadNumber(v, 0u, unsigned(MaxPolyReduction));
         return o.PolyReduction.has_value();
       }},
      {"--rotate", "an angle in degrees",
       [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Rotate, 1, v); }},
      {"--crop", "X,Y,W,H in whole image pixels",
       [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Crop, 4, v); }},
      {"--warp", "X,Y,K", [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Warp, 3, v); }},
      {"--unwarp", "X,Y,K",
       [](SegmentOptions& o, std::string_view v) { return AddTransform(o, TransformStep::Unwarp, 3, v); }},
      {"--write-image", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.WriteImagePath, v); }},
      {"--estimate-horizon", "X,Y of a pixel",
       [](SegmentOptions& o, std::string_view v) {
         std::vector<double> at;
         if (!ParseNumbers(v, 2, true, at)) return false;
         o.HorizonPixel = std::array<std::int64_t, 2>{std::int64_t(at[0]), std::int64_t(at[1])};
         return true;
       }},
      {"--report", "a file name", [](SegmentOptions& o, std::string_view v) { return SetPath(o.ReportPath, v); }},
      {"--shown", "feature indices " + Range(0, FeatureCount - 1) + " separated by commas, or all",
       [](SegmentOptions& o, std::string_view v) {
         std::vector<int> shown;
         if (!ParseShown(v, shown)) return false;
         o.Shown = shown;
         return true;
       }},
      {"--add-group", "no value",
       [](SegmentOptions& o, std::string_view) {
         GroupStep step;
         step.Criteria = std::move(o.Criteria);
         o.Criteria.clear();
         o.GroupSteps.push_back(std::move(step));
         return true;
       },
       true},
      {"--save-groups", "a file name",
       [](SegmentOptions& o, std::string_view v) {
         o.GroupSteps.push_back(PathStep(GroupStep::Save, v));
         return !v.empty();
       }},
      {"--load-groups", "a file name",
       [](SegmentOptions& o, std::string_view v) {
         o.GroupSteps.push_back(PathStep(GroupStep::Load, v));
         return !v.empty();
       }},
      {"--select-group", "a group number from " + Range(0, GroupCapacity),
       [](SegmentOptions& o, std::string_view v) {
         GroupStep step;
         step.Action = GroupStep::Select;
         if (!ReadInto(v, step.Group, 0u, GroupCapacity)) return false;
         o.GroupSteps.push_back(step);
         return true;
       }},
      {"--colour-group", "X,Y, a column and a row of the image",
       [](SegmentOptions& o, std::string_view v) {
         ImagePoint2 point;
         if (!ParsePoint(v, point)) return false;
         o.ColourGroupPoints.push_back(point);
         return true;
       }},
      {"--unit-length", "a number above 0", [](SegmentOptions& o, std::string_view v) { return ParseScale(v, o.UnitLength); }},
      {"--pixels-per-unit", "a number above 0",
       [](SegmentOptions& o, std::string_view v) { return ParseScale(v, o.PixelsPerUnit); }},
      {"--calibrated", "no value",
       [](SegmentOptions& o, std::string_view) {
         o.Calibrated = true;
         return true;
       },
       true},
      {"--measure", "two positions X,Y/X,Y",
       [](SegmentOptions& o, std::string_view v) {
         MeasurePicks picks;
         if (!ParseMeasure(v, picks)) return false;
         o.Measure = picks;
         return true;
       }},
  };
  return rules;
}

}  // namespace

bool ParseSegmentOptions(const std::vector<std::string>& args, SegmentOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      if (!options.ImagePath.empty()) {
        std::fprintf(stderr, "segment: more than one image given (%s)\n", arg.c_str());
        return false;
      }
      options.ImagePath = arg;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRule* rule = nullptr;
    for (const OptionRule& r : OptionRules())
      if (name == r.Name) rule = &r;
    if (!rule) {
      std::fprintf(stderr, "segment: unknown option %s\n%s", name.c_str(), SegmentUsage);
      return false;
    }
    std::string value;
    if (rule->Flag) {
      if (equals != std::string::npos) {
        std::fprintf(stderr, "segment: %s takes no value\n", rule->Name);
        return false;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      // A following option is never taken as the value: "--features --render" names no file.
      value = args[++i];
    } else {
      std::fprintf(stderr, "segment: %s needs %s\n", rule->Name, rule->Meaning.c_str());
      return false;
    }
    if (!rule->Parse(options, value)) {
      std::fprintf(stderr, "segment: %s needs %s, not \"%s\"\n", rule->Name, rule->Meaning.c_str(), value.c_str());
      return false;
    }
  }
  if (options.ImagePath.empty()) {
    std::fputs(SegmentUsage, stderr);
    return false;
  }
  const bool group = options.Method == MethodGroup || (options.ThenMethod && *options.ThenMethod == MethodGroup);
  if (group && options.ColourGroupPoints.empty()) {
    std::fputs("segment: the group method needs at least one --colour-group\n", stderr);
    return false;
  }
  if (options.UnitLength && options.PixelsPerUnit) {
    std::fputs("segment: --unit-length and --pixels-per-unit both set the scale; give one\n", stderr);
    return false;
  }
  return true;
}
