// tilvax-cli info IMAGE: opens the image exactly as the Open command does and prints its
// size and the decision range in force after attaching, one "name value" pair per line.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "document/tilvax_doc.h"
#include "tools/cli/commands.h"
#include "tools/cli/open_image.h"

namespace {

// The shortest text that reads back as the same float.
std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: tilvax-cli info IMAGE\n", stderr);
    return 1;
  }
  CTilvaxDoc doc;
  if (!OpenImageForTerminal(doc, args[0])) return 2;
  const Segmenter& s = doc.Seg;
  std::printf("width %u\nheight %u\npixels %u\ndecision-min %s\ndecision-max %s\n", s.Width, s.Height,
              s.PixelCount, FloatText(s.DecisionMin).c_str(), FloatText(s.DecisionMax).c_str());
  return 0;
}

}  // namespace

extern const CliCommand InfoCommand = {"info", RunInfo};
