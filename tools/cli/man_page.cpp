/*
 * Expands a roff page line by line, filling in option synopses, vocabularies and the version.
 * ExpandManPage first indexes both option tables by name, then hands each line to Tag or Inline of
 * one Expander, which remembers the options already tagged and gathers the problems. A problem
 * does not stop the work: the text is still built and the complaints are returned beside it, so
 * one run reports them together.
 */
#include "tools/cli/man_page.h"

#include <map>

#include "tools/cli/option_text.h"
#include "tools/cli/segment_options.h"

namespace {

// Text as roff prints it: a backslash is "\e", and a "-" the minus of command lines, "\-".
std::string RoffText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// The font a character of a value's form is set in ("..." is roman as well).
char FontOf(char c) {
  if (c >= 'A' && c <= 'Z') return 'I';
  if (c == '[' || c == ']' || c == '|') return 'R';
  return 'B';
}

// "@option ...@": the tag line of the named options.
std::string OptionTag(const std::vector<const SegmentOptionRule*>& rules) {
  std::string tag;
  for (const SegmentOptionRule* rule : rules) {
    // A synopsis ends in the font of its last character, so roman is set again before the comma,
    // and once more after the last synopsis.
    if (!tag.empty()) tag += "\\fR, ";
    tag += RoffSynopsis(rule->Name, rule->Value);
  }
  return ".TP\n" + tag + "\\fR\n";
}

struct Expander {
  std::string_view Version;
  std::map<std::string, const SegmentOptionRule*, std::less<>> Rules;
  std::map<std::string, std::size_t, std::less<>> Tagged;  // option name -> the line that tags it
  std::vector<std::string> Problems;

  void Complain(std::size_t line, const std::string& what) {
    Problems.push_back("line " + std::to_string(line) + ": " + what);
  }

  std::string Tag(std::string_view names, std::size_t line) {
    std::vector<const SegmentOptionRule*> rules;
    for (const std::string_view name : SplitList(names, ' ')) {
      const auto rule = Rules.find(name);
      if (rule == Rules.end()) {
        Complain(line, "no option " + std::string(name));
        continue;
      }
      // emplace leaves an existing entry alone, so a repeat is reported with the line that tagged
      // the option first.
      const auto [at, fresh] = Tagged.emplace(std::string(name), line);
      if (!fresh) Complain(line, std::string(name) + " already tags line " + std::to_string(at->second));
      rules.push_back(rule->second);
    }
    return OptionTag(rules);
  }

  std::string Words(std::string_view name, std::size_t line) {
    for (const WordList& list : SegmentWordLists())
      if (list.Name == name) return RoffText(Choices(list));
    Complain(line, "no vocabulary " + std::string(name));
    return {};
  }

  // One line of the page with its inline marks replaced.
  std::string Inline(std::string_view text, std::size_t line) {
    std::string out;
    while (true) {
      const std::size_t open = text.find('@');
      if (open == std::string_view::npos) return out + std::string(text);
      const std::size_t close = text.find('@', open + 1);
      if (close == std::string_view::npos) {
        Complain(line, "an @ without its closing @");
        return out + std::string(text);
      }
      out += text.substr(0, open);
      const std::string_view mark = text.substr(open + 1, close - open - 1);
      if (mark == "TILVAX_VERSION")
        out += Version;
      else if (mark.starts_with("words "))
        out += Words(mark.substr(6), line);
      else
        Complain(line, "unknown mark @" + std::string(mark) + "@");
      // Only the rest of the input is searched again, so an @ inside inserted text is not taken
      // for a mark.
      text.remove_prefix(close + 1);
    }
  }
};

}  // namespace

std::string RoffSynopsis(std::string_view name, std::string_view value) {
  std::string out = "\\fB" + RoffText(name);
  char font = 'B';
  if (!value.empty()) {
    out += "\\fR ";
    font = 'R';
  }
  for (std::size_t at = 0; at < value.size();) {
    // The three dots are taken as one unit, because FontOf would set a lone dot in bold. The name
    // --device with the value N gives \fB\-\-device\fR \fIN.
    const std::size_t length = value.substr(at).starts_with("...") ? 3 : 1;
    const char wanted = length == 3 ? 'R' : FontOf(value[at]);
    if (wanted != font) {
      out += std::string("\\f") + wanted;
      font = wanted;
    }
    out += RoffText(value.substr(at, length));
    at += length;
  }
  return out;
}

ManPage ExpandManPage(std::string_view page, std::string_view version) {
  Expander e{version, {}, {}, {}};
  for (const auto* table : {&SegmentOptionRules(), &BatchOptionRules()})
    for (const SegmentOptionRule& rule : *table) e.Rules.emplace(rule.Name, &rule);
  ManPage result;
  std::vector<std::string_view> lines = SplitList(page, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the page's last newline
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    // The prefix takes 8 characters and the closing @ one, so a size above 9 leaves at least one
    // character for names: "@option --out@" has 14 and passes on the 5 of "--out". An @option line
    // that fails this test goes to Inline, which reports an unknown or unclosed mark.
    if (line.starts_with("@option ") && line.size() > 9 && line.ends_with('@'))
      result.Text += e.Tag(line.substr(8, line.size() - 9), k + 1);
    else
      result.Text += e.Inline(line, k + 1) + '\n';
  }
  // This has to wait for the whole page, since an option may be tagged on any line.
  for (const auto* table : {&SegmentOptionRules(), &BatchOptionRules()})
    for (const SegmentOptionRule& rule : *table)
      if (!e.Tagged.contains(rule.Name)) e.Problems.push_back(rule.Name + " is in no @option line");
  result.Problems = std::move(e.Problems);
  return result;
}
