#include "tools/cli/segment_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "analysis/connect.h"
#include "codegen/code_generator.h"
#include "model/segment_features.h"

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

struct Word {
  const char* Text;
  int Value;
};

bool ParseWord(std::string_view text, std::initializer_list<Word> words, int& value) {
  for (const Word& w : words)
    if (text == w.Text) {
      value = w.Value;
      return true;
    }
  return false;
}

bool ParseMethod(std::string_view text, int& method) {
  return ParseWord(text, {{"threshold", MethodThreshold}, {"label", MethodLabel}, {"watershed", MethodWatershed},
                          {"binarize", MethodBinarize}, {"edgedif", MethodEdgeDif}, {"group", MethodGroup}},
                   method);
}

// Read in double, so a number too small for a float (1e-50) is the nearest float, 0, rather
// than an error; only a number too large for a double counts as out of range.
bool ParseFloat(const std::string& text, float& value, float lo, float hi) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  const bool overflow = errno == ERANGE && std::fabs(v) > 1;
  if (text.empty() || *end != '\0' || overflow || !std::isfinite(v) || v < lo || v > hi) return false;
  value = float(v);
  return true;
}

bool ParseCount(const std::string& text, unsigned long& value, unsigned long hi) {
  char* end = nullptr;
  errno = 0;
  if (text.empty() || text[0] == '-') return false;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v > hi) return false;
  value = v;
  return true;
}

// "all", or feature indices separated by commas.
bool ParseShown(const std::string& text, std::vector<int>& shown) {
  shown.clear();
  if (text == "all") {
    for (int k = 0; k < FeatureCount; ++k) shown.push_back(k);
    return true;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    unsigned long k = 0;
    if (!ParseCount(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), k, FeatureCount - 1))
      return false;
    shown.push_back(int(k));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// NAME:over|under[:VALUE]
bool ParseCriterion(const std::string& text, CriterionChoice& choice) {
  const std::size_t first = text.find(':');
  if (first == std::string::npos) return false;
  const std::size_t second = text.find(':', first + 1);
  const std::string name = text.substr(0, first);
  const std::string side = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (!ParseWord(name, {{"ishole", CriterionIsHole}, {"hashole", CriterionHasHole}, {"aspect", CriterionAspect},
                        {"elliptic", CriterionElliptic}, {"rect", CriterionRect}, {"area", CriterionArea},
                        {"length", CriterionLength}, {"width", CriterionWidth}, {"tresh", CriterionTresh},
                        {"border", CriterionBorder}},
                 choice.Criterion))
    return false;
  int over = 0;
  if (!ParseWord(side, {{"over", 1}, {"under", 0}}, over)) return false;
  choice.Over = over == 1;
  if (second == std::string::npos) return true;
  float threshold = 0;
  if (!ParseFloat(text.substr(second + 1), threshold, -1e30f, 1e30f)) return false;
  choice.Threshold = threshold;
  return true;
}

// A scale: finite and above 0, as the Set Unit panel applies it.
bool ParseScale(const std::string& text, std::optional<float>& scale) {
  float v = 0;
  if (!ParseFloat(text, v, std::numeric_limits<float>::min(), std::numeric_limits<float>::max())) return false;
  scale = v;
  return true;
}

// Exactly `count` finite numbers separated by commas.
bool ParseNumbers(const std::string& text, std::size_t count, std::vector<double>& values) {
  values.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(part.c_str(), &end);
    if (part.empty() || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    values.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values.size() == count;
}

bool AddTransform(SegmentOptions& o, TransformStep::Kind kind, std::size_t count, const std::string& v) {
  TransformStep step;
  step.Type = kind;
  if (!ParseNumbers(v, count, step.Values)) return false;
  if (kind == TransformStep::Crop)
    for (const double n : step.Values)
      if (n != std::trunc(n) || std::fabs(n) > 1e9) return false;
  o.Transforms.push_back(std::move(step));
  return true;
}

bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L) return false;
  value = int(v);
  return true;
}

// X,Y/X,Y/...[:keep]
bool ParseStroke(std::string text, JoinStep& step) {
  step.Merge = true;
  const std::string keep = ":keep";
  if (text.size() > keep.size() && text.compare(text.size() - keep.size(), keep.size(), keep) == 0) {
    step.Keep = true;
    text.resize(text.size() - keep.size());
  }
  std::size_t from = 0;
  while (true) {
    const std::size_t slash = text.find('/', from);
    const std::string point = text.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    const std::size_t comma = point.find(',');
    int x = 0, y = 0;
    if (comma == std::string::npos || !ParseInt(point.substr(0, comma), x) || !ParseInt(point.substr(comma + 1), y))
      return false;
    step.Points.emplace_back(x, y);
    if (slash == std::string::npos) return true;
    from = slash + 1;
  }
}

using Apply = bool (*)(SegmentOptions& o, const std::string& v);

struct OptionRule {
  const char* Name;
  const char* Meaning;  // for the error message
  Apply Parse;
  bool Flag = false;    // takes no value
};

// "X,Y" with two whole numbers.
bool ParsePoint(const std::string& text, ImagePoint2& point) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  unsigned long x = 0, y = 0;
  if (!ParseCount(text.substr(0, comma), x, 0xFFFFFFFFul) || !ParseCount(text.substr(comma + 1), y, 0xFFFFFFFFul)) return false;
  point = {unsigned(x), unsigned(y)};
  return true;
}

// "X,Y/X,Y": two points.
bool ParseMeasure(const std::string& text, MeasurePicks& picks) {
  const std::size_t slash = text.find('/');
  return slash != std::string::npos && ParsePoint(text.substr(0, slash), picks.From) &&
         ParsePoint(text.substr(slash + 1), picks.To);
}

GroupStep PathStep(GroupStep::Kind kind, const std::string& path) {
  GroupStep step;
  step.Action = kind;
  step.Path = path;
  return step;
}

bool SetPath(std::string& path, const std::string& v) {
  path = v;
  return !v.empty();
}

const OptionRule OptionRules[] = {
    {"--method", "threshold, label, watershed, binarize, edgedif or group",
     [](SegmentOptions& o, const std::string& v) { return ParseMethod(v, o.Method); }},
    {"--then", "threshold, label, watershed, binarize, edgedif or group",
     [](SegmentOptions& o, const std::string& v) {
       int m = 0;
       if (!ParseMethod(v, m)) return false;
       o.ThenMethod = m;
       return true;
     }},
    {"--distance", "rgb, gray or huesat",
     [](SegmentOptions& o, const std::string& v) {
       return ParseWord(v, {{"rgb", DistanceRgb}, {"gray", DistanceGray}, {"huesat", DistanceHueSat}}, o.Distance);
     }},
    {"--threshold-type", "intensity, onegroup or twogroups",
     [](SegmentOptions& o, const std::string& v) {
       return ParseWord(v, {{"intensity", ThresholdIntensity}, {"onegroup", ThresholdOneGroup}, {"twogroups", ThresholdTwoGroups}},
                        o.ThresholdType);
     }},
    {"--pixels", "on or off",
     [](SegmentOptions& o, const std::string& v) {
       int on = 0;
       if (!ParseWord(v, {{"on", 1}, {"off", 0}}, on)) return false;
       o.Pixels = on == 1;
       return true;
     }},
    {"--fraction", "a number from 0 to 1",
     [](SegmentOptions& o, const std::string& v) { return ParseFloat(v, o.Fraction, 0.0f, 1.0f); }},
    {"--blur", "a scale from 0 to 1000000", [](SegmentOptions& o, const std::string& v) { return ParseFloat(v, o.Blur, 0.0f, 1e6f); }},
    {"--passes", "a whole number from 0 to 255",
     [](SegmentOptions& o, const std::string& v) {
       unsigned long n = 0;
       if (!ParseCount(v, n, 255)) return false;
       o.Passes = int(n);
       return true;
     }},
    {"--select", "NAME:over|under[:VALUE]",
     [](SegmentOptions& o, const std::string& v) {
       CriterionChoice c;
       if (!ParseCriterion(v, c)) return false;
       o.Criteria.push_back(c);
       return true;
     }},
    {"--connect", "full, partly, pairs, holes, selected or sameparent",
     [](SegmentOptions& o, const std::string& v) {
       JoinStep step;
       int mode = 0;
       if (!ParseWord(v, {{"full", int(ConnectModeKind::Full)}, {"partly", int(ConnectModeKind::Partly)},
                          {"pairs", int(ConnectModeKind::OnlyPairs)}, {"holes", int(ConnectModeKind::HolesToParent)},
                          {"selected", int(ConnectModeKind::Selected)},
                          {"sameparent", int(ConnectModeKind::SameParent)}},
                      mode))
         return false;
       step.Mode = ConnectModeKind(mode);
       o.Joins.push_back(step);
       return true;
     }},
    {"--merge", "X,Y/X,Y/...[:keep]",
     [](SegmentOptions& o, const std::string& v) {
       JoinStep step;
       if (!ParseStroke(v, step)) return false;
       o.Joins.push_back(step);
       return true;
     }},
    {"--features", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.FeaturesPath, v); }},
    {"--labels", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.LabelsPath, v); }},
    {"--topology", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.TopologyPath, v); }},
    {"--render", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.RenderPath, v); }},
    {"--html", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.HtmlPath, v); }},
    {"--svg", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.SvgPath, v); }},
    {"--area-type", "circle, rectangle, polygon or auto",
     [](SegmentOptions& o, const std::string& v) {
       int type = 0;
       if (!ParseWord(v, {{"circle", AreaCircle}, {"rectangle", AreaRectangle}, {"polygon", AreaPolygon}, {"auto", AreaAutoChoice}},
                      type))
         return false;
       o.AreaType = type;
       return true;
     }},
    {"--poly-reduction", "a whole number from 0 to 15",
     [](SegmentOptions& o, const std::string& v) {
       unsigned long n = 0;
       if (!ParseCount(v, n, MaxPolyReduction)) return false;
       o.PolyReduction = unsigned(n);
       return true;
     }},
    {"--rotate", "an angle in degrees",
     [](SegmentOptions& o, const std::string& v) { return AddTransform(o, TransformStep::Rotate, 1, v); }},
    {"--crop", "X,Y,W,H in whole image pixels",
     [](SegmentOptions& o, const std::string& v) { return AddTransform(o, TransformStep::Crop, 4, v); }},
    {"--warp", "X,Y,K", [](SegmentOptions& o, const std::string& v) { return AddTransform(o, TransformStep::Warp, 3, v); }},
    {"--unwarp", "X,Y,K",
     [](SegmentOptions& o, const std::string& v) { return AddTransform(o, TransformStep::Unwarp, 3, v); }},
    {"--write-image", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.WriteImagePath, v); }},
    {"--estimate-horizon", "X,Y of a pixel",
     [](SegmentOptions& o, const std::string& v) {
       std::vector<double> at;
       if (!ParseNumbers(v, 2, at)) return false;
       for (const double n : at)
         if (n != std::trunc(n) || std::fabs(n) > 1e9) return false;
       o.HorizonPixel = std::array<std::int64_t, 2>{std::int64_t(at[0]), std::int64_t(at[1])};
       return true;
     }},
    {"--report", "a file name", [](SegmentOptions& o, const std::string& v) { return SetPath(o.ReportPath, v); }},
    {"--shown", "feature indices 0 to 33 separated by commas, or all",
     [](SegmentOptions& o, const std::string& v) {
       std::vector<int> shown;
       if (!ParseShown(v, shown)) return false;
       o.Shown = shown;
       return true;
     }},
    {"--add-group", "no value",
     [](SegmentOptions& o, const std::string&) {
       GroupStep step;
       step.Criteria = std::move(o.Criteria);
       o.Criteria.clear();
       o.GroupSteps.push_back(std::move(step));
       return true;
     },
     true},
    {"--save-groups", "a file name",
     [](SegmentOptions& o, const std::string& v) {
       o.GroupSteps.push_back(PathStep(GroupStep::Save, v));
       return !v.empty();
     }},
    {"--load-groups", "a file name",
     [](SegmentOptions& o, const std::string& v) {
       o.GroupSteps.push_back(PathStep(GroupStep::Load, v));
       return !v.empty();
     }},
    {"--select-group", "a group number from 0 to 20",
     [](SegmentOptions& o, const std::string& v) {
       unsigned long g = 0;
       if (!ParseCount(v, g, 20)) return false;
       GroupStep step;
       step.Action = GroupStep::Select;
       step.Group = unsigned(g);
       o.GroupSteps.push_back(step);
       return true;
     }},
    {"--colour-group", "X,Y, a column and a row of the image",
     [](SegmentOptions& o, const std::string& v) {
       ImagePoint2 point;
       if (!ParsePoint(v, point)) return false;
       o.ColourGroupPoints.push_back(point);
       return true;
     }},
    {"--unit-length", "a number above 0",
     [](SegmentOptions& o, const std::string& v) { return ParseScale(v, o.UnitLength); }},
    {"--pixels-per-unit", "a number above 0",
     [](SegmentOptions& o, const std::string& v) { return ParseScale(v, o.PixelsPerUnit); }},
    {"--calibrated", "no value",
     [](SegmentOptions& o, const std::string&) {
       o.Calibrated = true;
       return true;
     },
     true},
    {"--measure", "two positions X,Y/X,Y",
     [](SegmentOptions& o, const std::string& v) {
       MeasurePicks picks;
       if (!ParseMeasure(v, picks)) return false;
       o.Measure = picks;
       return true;
     }},
};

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
    for (const OptionRule& r : OptionRules)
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
      std::fprintf(stderr, "segment: %s needs %s\n", rule->Name, rule->Meaning);
      return false;
    }
    if (!rule->Parse(options, value)) {
      std::fprintf(stderr, "segment: %s needs %s, not \"%s\"\n", rule->Name, rule->Meaning, value.c_str());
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
