#include "tools/cli/segment_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "codegen/code_generator.h"

const char* const SegmentUsage =
    "usage: tilvax-cli segment IMAGE.bmp [options]\n"
    "  --method threshold|label|watershed|binarize|edgedif   (threshold)\n"
    "  --then METHOD          run a second method on the result\n"
    "  --distance rgb|gray|huesat                            (rgb)\n"
    "  --threshold-type intensity|onegroup|twogroups         (intensity)\n"
    "  --pixels on|off        (on)\n"
    "  --fraction F           threshold fraction 0..1        (0)\n"
    "  --blur SIGMA           pre-blur scale 0..1000000      (0)\n"
    "  --passes N             watershed passes 0..255        (1)\n"
    "  --select NAME:over|under[:VALUE]   repeatable; NAME ishole, hashole, aspect, elliptic,\n"
    "                         rect, area, length, width, tresh, border\n"
    "  --features FILE  --labels FILE  --topology FILE  --render FILE.bmp\n"
    "  --html FILE  --svg FILE  --area-type circle|rectangle|polygon|auto  --poly-reduction N\n";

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
                          {"binarize", MethodBinarize}, {"edgedif", MethodEdgeDif}},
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

using Apply = bool (*)(SegmentOptions& o, const std::string& v);

struct OptionRule {
  const char* Name;
  const char* Meaning;  // for the error message
  Apply Parse;
};

bool SetPath(std::string& path, const std::string& v) {
  path = v;
  return !v.empty();
}

const OptionRule OptionRules[] = {
    {"--method", "threshold, label, watershed, binarize or edgedif",
     [](SegmentOptions& o, const std::string& v) { return ParseMethod(v, o.Method); }},
    {"--then", "threshold, label, watershed, binarize or edgedif",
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
    if (equals != std::string::npos) {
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
  return true;
}
