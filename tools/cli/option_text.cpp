#include "tools/cli/option_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace option_text_detail {
namespace {

// The white space of the "C" locale, which strtod skipped.
std::string_view SkipSpace(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Takes a leading "+" or "-" off `text`; true for "-".
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reading all of `text` into `value`.
template <class Number, class... Format>
std::errc ReadAll(std::string_view text, Number& value, Format... format) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format...);
  return error == std::errc() && end != text.data() + text.size() ? std::errc::invalid_argument : error;
}

}  // namespace

std::optional<std::int64_t> ReadWhole(std::string_view text, bool negativeAllowed) {
  std::string_view digits = SkipSpace(text);
  const bool negative = TakeSign(digits);
  if (digits.empty() || !IsDigit(digits.front()) || (negative && !negativeAllowed)) return std::nullopt;
  std::uint64_t magnitude = 0;
  if (ReadAll(digits, magnitude) != std::errc()) return std::nullopt;
  const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  if (magnitude > limit) return std::nullopt;
  return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

std::optional<double> ReadReal(std::string_view text) {
  std::string_view number = SkipSpace(text);
  const bool negative = TakeSign(number);
  std::chars_format format = std::chars_format::general;
  if (number.size() >= 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X')) {
    number.remove_prefix(2);
    format = std::chars_format::hex;
  }
  // from_chars takes a minus sign of its own, which would make "+-1" or "0x-1" a number.
  if (number.empty() || number.front() == '-') return std::nullopt;
  double value = 0;
  const std::errc error = ReadAll(number, value, format);
  if (error == std::errc::result_out_of_range) {
    // Beyond a double either way: the wider exponent of a long double tells a number too
    // small, which becomes 0, from one too large, which becomes infinity and is refused.
    long double wide = 0;
    if (ReadAll(number, wide, format) != std::errc()) return std::nullopt;
    value = double(wide);
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace option_text_detail
