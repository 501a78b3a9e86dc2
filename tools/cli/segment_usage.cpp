// The usage text of `tilvax-cli segment`, laid out from the option table. Each line lists one
// option, or several that share it, as its name and value form; the line's help starts in the
// help column, or three blanks after a long synopsis, or on the next line after one that
// reaches the defaults column; it wraps at the line width and at each '\n'. A start value
// goes in brackets in the defaults column, or three blanks after a synopsis and two after
// help text that reach it.
#include <string>
#include <string_view>

#include "tools/cli/option_text.h"
#include "tools/cli/segment_options.h"

namespace {

constexpr std::size_t Indent = 2, HelpColumn = 25, DefaultColumn = 56, LineWidth = 90;

void PadTo(std::string& line, std::size_t column) {
  if (line.size() < column) line.append(column - line.size(), ' ');
}

// The help's words into `line`, which the caller has placed at the help's start; full lines
// go to `out`.
void WrapHelp(std::string_view help, std::string& line, std::string& out) {
  bool first = true;
  for (const std::string_view paragraph : SplitList(help, '\n')) {
    if (!first) {
      out += line + '\n';
      line.assign(HelpColumn, ' ');
    }
    first = false;
    bool lineStart = true;
    for (const std::string_view word : SplitList(paragraph, ' ')) {
      if (!lineStart && line.size() + 1 + word.size() > LineWidth) {
        out += line + '\n';
        line.assign(HelpColumn, ' ');
        lineStart = true;
      }
      if (!lineStart) line += ' ';
      line += word;
      lineStart = false;
    }
  }
}

// The usage line (or lines) of rules [first, end), which share one line.
std::string UsageLine(const SegmentOptionRule* first, const SegmentOptionRule* end) {
  std::string line(Indent, ' '), out;
  for (const SegmentOptionRule* rule = first; rule != end; ++rule) {
    if (rule != first) line += "  ";
    line += rule->Name;
    if (!rule->Value.empty()) line += ' ' + rule->Value;
  }
  std::size_t gap = 3;
  if (!first->Help.empty()) {
    if (line.size() < HelpColumn) {
      PadTo(line, HelpColumn);
    } else if (line.size() < DefaultColumn) {
      line.append(gap, ' ');
    } else {
      out += line + '\n';
      line.assign(HelpColumn, ' ');
    }
    WrapHelp(first->Help, line, out);
    gap = 2;
  }
  if (!first->Default.empty()) {
    if (line.size() + gap <= DefaultColumn)
      PadTo(line, DefaultColumn);
    else
      line.append(gap, ' ');
    line += '(' + first->Default + ')';
  }
  return out + line + '\n';
}

}  // namespace

std::string OptionUsage(const std::string& firstLine, const std::vector<SegmentOptionRule>& rules) {
  std::string text = firstLine;
  for (std::size_t k = 0; k < rules.size();) {
    std::size_t end = k + 1;
    while (end < rules.size() && rules[end].SharesLine) ++end;
    text += UsageLine(rules.data() + k, rules.data() + end);
    k = end;
  }
  return text;
}

std::string SegmentUsage() { return OptionUsage("usage: tilvax-cli segment IMAGE [options]\n", SegmentOptionRules()); }
