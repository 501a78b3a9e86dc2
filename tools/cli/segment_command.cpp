// tilvax-cli segment IMAGE.bmp [--fraction F] [--features FILE] [--labels FILE] [--topology FILE]
//
// Thresholds the grey intensity at DecisionMin + (DecisionMax - DecisionMin) * F, traces the
// classes into segments, measures and relates them, and prints "segments N" and
// "inner-contours M". The options are a table, so new ones are one entry each.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "core/segmenter.h"
#include "core/trace.h"
#include "tools/cli/bmp24_reader.h"
#include "tools/cli/commands.h"
#include "tools/cli/grey_threshold.h"

namespace {

struct SegmentOptions {
  std::string ImagePath;
  float Fraction = 0.0f;  // the start value of the threshold trackbar
  std::string FeaturesPath, LabelsPath, TopologyPath;
};

bool ParseFraction(const std::string& text, float& value) {
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || v < 0.0f || v > 1.0f) return false;
  value = v;
  return true;
}

struct OptionRule {
  const char* Name;
  const char* Meaning;  // for the error message
  bool (*Apply)(SegmentOptions& options, const std::string& value);
};

const OptionRule OptionRules[] = {
    {"--fraction", "a number from 0 to 1",
     [](SegmentOptions& o, const std::string& v) { return ParseFraction(v, o.Fraction); }},
    {"--features", "a file name",
     [](SegmentOptions& o, const std::string& v) { o.FeaturesPath = v; return !v.empty(); }},
    {"--labels", "a file name",
     [](SegmentOptions& o, const std::string& v) { o.LabelsPath = v; return !v.empty(); }},
    {"--topology", "a file name",
     [](SegmentOptions& o, const std::string& v) { o.TopologyPath = v; return !v.empty(); }},
};

// Accepts "--name value" and "--name=value"; the one positional argument is the image.
bool ParseOptions(const std::vector<std::string>& args, SegmentOptions& options) {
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
      std::fprintf(stderr, "segment: unknown option %s\n", name.c_str());
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      std::fprintf(stderr, "segment: %s needs %s\n", rule->Name, rule->Meaning);
      return false;
    }
    if (!rule->Apply(options, value)) {
      std::fprintf(stderr, "segment: %s needs %s, not \"%s\"\n", rule->Name, rule->Meaning, value.c_str());
      return false;
    }
  }
  if (options.ImagePath.empty()) {
    std::fputs("usage: tilvax-cli segment IMAGE.bmp [--fraction F] [--features FILE] [--labels FILE]"
               " [--topology FILE]\n", stderr);
    return false;
  }
  return true;
}

// Header "index" and the labels without their trailing blanks, then one row per segment.
bool WriteFeatureTable(const Segmenter& s, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fputs("index", out);
  for (const char* label : FeatureNames) {
    std::string name(label);
    name.erase(name.find_last_not_of(' ') + 1);
    std::fprintf(out, "\t%s", name.c_str());
  }
  std::fputc('\n', out);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    std::fprintf(out, "%u", seg);
    for (const float value : s.Features[seg]) std::fprintf(out, "\t%.9g", double(value));
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0;
}

// The label map as little-endian unsigned 32-bit values, pixel 0 first.
bool WriteLabels(const Segmenter& s, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::vector<std::uint8_t> bytes(4 * std::size_t{s.PixelCount});
  for (std::size_t p = 0; p < s.PixelCount; ++p)
    for (int b = 0; b < 4; ++b) bytes[4 * p + std::size_t(b)] = std::uint8_t(s.LabelMap[p] >> (8 * b));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

// "index parent touches-border neighbours...", parent PixelCount when there is none.
bool WriteTopology(const Segmenter& s, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    std::fprintf(out, "%u %u %u", seg, s.ParentSegment[seg], unsigned(s.TouchesBorder[seg]));
    for (std::uint32_t e = s.NeighbourStart[seg]; e < s.NeighbourStart[seg + 1]; ++e)
      std::fprintf(out, " %u", s.NeighbourList[e]);
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0;
}

int RunSegment(const std::vector<std::string>& args) {
  SegmentOptions options;
  if (!ParseOptions(args, options)) return 1;
  Bmp24Image image;
  std::string error;
  if (!ReadBmp24(options.ImagePath, image, error)) {
    std::fprintf(stderr, "segment: %s\n", error.c_str());
    return 2;
  }
  Segmenter s;
  PrepareSegmenter(s, std::move(image));
  MakeGreyDecisionPlane(s);
  ThresholdDecisionPlane(s, options.Fraction);
  TraceSegmentation(s);
  ComputeFeatures(s);
  ComputeShapeFactors(s);
  UpdateTopology(s);
  std::printf("segments %u\ninner-contours %u\n", s.SegmentCount, s.InnerContourCount);

  const struct { const std::string& Path; bool (*Write)(const Segmenter&, const std::string&); } outputs[] = {
      {options.FeaturesPath, WriteFeatureTable}, {options.LabelsPath, WriteLabels}, {options.TopologyPath, WriteTopology}};
  for (const auto& output : outputs) {
    if (output.Path.empty() || output.Write(s, output.Path)) continue;
    std::fprintf(stderr, "segment: cannot write %s\n", output.Path.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

extern const CliCommand SegmentCommand = {"segment", RunSegment};
