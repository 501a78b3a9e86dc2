// A strict JSON reader (RFC 8259) for the tests of the exports: the whole text is checked, but
// the elements of one chosen top-level array are handed over one at a time and then dropped,
// so a quarter of a million GeoJSON features never sit in memory together.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } Type = Kind::Null;
  bool Bool = false;
  double Number = 0;
  std::optional<std::int64_t> Integer;  // a number written without fraction or exponent
  std::string Text;                     // a string's content
  std::string_view NumberText;          // a number as written; points into the text read
  std::vector<JsonValue> Items;         // an array's elements
  std::vector<std::pair<std::string, JsonValue>> Members;  // an object's, in order

  // The member called `name`; null when there is none (or this is no object).
  const JsonValue& operator[](std::string_view name) const;
  bool IsNull() const { return Type == Kind::Null; }
};

// Reads `text`, which must outlive the values read (their NumberText). The elements of the array that is the value of top-level member `streamed`
// go to `onElement` (with their position) instead of into the result, where that member's
// array stays empty. False, with `problem` set (byte offset and what is wrong), on any
// departure from the grammar.
bool ReadJson(std::string_view text, const std::string& streamed,
              const std::function<void(std::size_t, const JsonValue&)>& onElement, JsonValue& result,
              std::string& problem);
