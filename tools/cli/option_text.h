// Reading the values of tilvax-cli's options: one list splitter and one number reader, so
// that every option takes lists and numbers in the same forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/split_list.h"


namespace option_text_detail {
// Decimal digits, after white space and a sign; a minus sign only when `negativeAllowed`.
std::optional<std::int64_t> ReadWhole(std::string_view text, bool negativeAllowed);
// A finite real number, decimal or hexadecimal after "0x".
std::optional<double> ReadReal(std::string_view text);
}  // namespace option_text_detail

// The number `text` holds when it lies from `lowest` to `highest`, else nothing. The forms
// are those the C library's strtod and strtol read: white space before the number, a sign,
// and for a real number the hexadecimal form after "0x"; nothing may follow. A whole number
// is digits only, and takes a minus sign only where negative values are allowed. A real
// number is read in double and checked there, so one too small for a float (1e-50) becomes
// the nearest float, 0, rather than an error; one too small for a double (1e-400) reads as 0.
// One too large for a double (1e400), infinity and NaN are refused.
template <class Number>
std::optional<Number> ReadNumber(std::string_view text, Number lowest, Number highest) {
  if constexpr (std::is_integral_v<Number>) {
    static_assert(sizeof(Number) < sizeof(std::int64_t) || std::is_signed_v<Number>, "read in 64-bit signed");
    const std::optional<std::int64_t> v = option_text_detail::ReadWhole(text, lowest < 0);
    if (!v || *v < std::int64_t(lowest) || *v > std::int64_t(highest)) return std::nullopt;
    return Number(*v);
  } else {
    const std::optional<double> v = option_text_detail::ReadReal(text);
    if (!v || *v < double(lowest) || *v > double(highest)) return std::nullopt;
    return Number(*v);
  }
}
