// Splitting a text at a separator, as option values and their lists are read.
#pragma once

#include <string_view>
#include <vector>

// The parts of `text` between the separators, empty parts included: "" is one empty part,
// "1," is "1" and "".
inline std::vector<std::string_view> SplitList(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}
