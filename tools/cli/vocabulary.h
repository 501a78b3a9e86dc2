// A vocabulary: the words one kind of option value may be, each with the code it stands for.
// The parser reads a value through it, and the usage text and the man page list its words
// from it, so that none of the three can offer a word the others do not know.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A vocabulary's words without their codes, for the texts that list them.
struct WordList {
  std::string_view Name;  // how the man page asks for the list
  std::vector<std::string_view> Words;
};

template <class Code>
struct Vocabulary {
  std::string_view Name;
  std::vector<std::pair<std::string_view, Code>> Words;

  std::optional<Code> Find(std::string_view text) const {
    for (const auto& [word, code] : Words)
      if (word == text) return code;
    return std::nullopt;
  }
  // The word for `code`: the first one, when two stand for it.
  std::string_view WordFor(Code code) const {
    for (const auto& [word, c] : Words)
      if (c == code) return word;
    return {};
  }
  WordList List() const {
    WordList list{Name, {}};
    for (const auto& word : Words) list.Words.push_back(word.first);
    return list;
  }
};

// "a|b|c": the choice as a synopsis shows it.
std::string Alternatives(const WordList& list);
// "a, b or c": the choice as a sentence names it.
std::string Choices(const WordList& list);

template <class Code>
std::string Alternatives(const Vocabulary<Code>& v) {
  return Alternatives(v.List());
}
template <class Code>
std::string Choices(const Vocabulary<Code>& v) {
  return Choices(v.List());
}
