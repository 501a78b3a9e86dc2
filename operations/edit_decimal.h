// The decimal number at the start of what the user typed into a number box, as the box is
// read while the user is still typing: "2.5mm" is 2.5, "" or "abc" is 0.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

// Blanks, an optional sign, digits with an optional point, and an optional exponent, within
// the first `limit` characters; nothing else is read ("inf", "nan" and hexadecimal are text
// like any other). No digits read as 0; a number too large for a double reads as NaN, so no
// caller mistakes it for a value. Independent of the C library's locale.
inline double ParseLeadingDecimal(std::string_view text, std::size_t limit) {
  text = text.substr(0, limit);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const auto isDigit = [&text](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  const std::size_t start = i;
  std::size_t digits = 0;
  for (; isDigit(i); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; isDigit(i); ++i) ++digits;
  if (digits == 0) return 0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    if (isDigit(e)) {
      while (isDigit(e)) ++e;
      end = e;
    }
  }
  double value = 0;
  const std::string number(text.substr(start, end - start));
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small rounds to 0 below; too large has no value.
    const std::size_t exponent = number.find_first_of("eE");
    if (exponent != std::string::npos && number[exponent + 1] == '-') return 0;
    return std::numeric_limits<double>::quiet_NaN();
  }
  return negative ? -value : value;
}
