/*
 * Joins a list's words in their order; an empty list gives empty text.
 */
#include "tools/cli/vocabulary.h"

std::string Alternatives(const WordList& list) {
  std::string text;
  for (const std::string_view word : list.Words) {
    if (!text.empty()) text += '|';
    text += word;
  }
  return text;
}

std::string Choices(const WordList& list) {
  std::string text;
  for (std::size_t k = 0; k < list.Words.size(); ++k) {
    // Only the last word gets " or ", so two words give "a or b" without a comma.
    if (k > 0) text += k + 1 == list.Words.size() ? " or " : ", ";
    text += list.Words[k];
  }
  return text;
}
