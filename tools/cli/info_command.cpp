// tilvax-cli info IMAGE.bmp: opens the image exactly as the Open command does and prints its
// size and the decision range in force after attaching, one "name value" pair per line.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/shell.h"
#include "operations/document_commands.h"
#include "tools/cli/commands.h"

namespace {

// The shortest text that reads back as the same float.
std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: tilvax-cli info IMAGE.bmp\n", stderr);
    return 1;
  }
  // Message boxes are kept and, if the file is refused, go to standard error; no other part
  // of the window side exists here.
  std::vector<std::string> messages;
  ShellHooks hooks;
  hooks.ShowMessage = [&messages](const std::string& text, const std::string&) { messages.push_back(text); };
  InstallShell(std::move(hooks));

  CTilvaxDoc doc;
  const bool opened = OpenDocumentFile(doc, args[0]);
  InstallShell(ShellHooks{});
  if (!opened) {
    if (messages.empty()) messages.push_back("tilvax-cli: cannot read " + args[0]);
    for (std::string& text : messages) {
      if (text.empty() || text.back() != '\n') text += '\n';
      std::fputs(text.c_str(), stderr);
    }
    return 2;
  }
  const Segmenter& s = doc.Seg;
  std::printf("width %u\nheight %u\npixels %u\ndecision-min %s\ndecision-max %s\n", s.Width, s.Height,
              s.PixelCount, FloatText(s.DecisionMin).c_str(), FloatText(s.DecisionMax).c_str());
  return 0;
}

}  // namespace

extern const CliCommand InfoCommand = {"info", RunInfo};
