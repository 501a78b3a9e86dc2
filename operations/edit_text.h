// Reading what the user typed into a panel's number box. Boxes take the number at the start
// of their text, as the user is often midway through typing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct LeadingInteger {
  bool Negative = false;
  std::uint64_t Magnitude = 0;  // saturates instead of wrapping
};

// Blanks, an optional sign, then the digits up to the first other character, within the
// first `limit` characters of text. No digits read as 0.
inline LeadingInteger ParseLeadingInteger(std::string_view text, std::size_t limit) {
  text = text.substr(0, limit);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  LeadingInteger n;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) n.Negative = text[i++] == '-';
  constexpr std::uint64_t Cap = UINT64_MAX / 10 - 9;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    n.Magnitude = n.Magnitude > Cap ? UINT64_MAX : n.Magnitude * 10 + std::uint64_t(text[i] - '0');
  return n;
}

// Blanks, then the decimal number at the start of the first `limit` characters of text: an
// optional sign, digits with an optional point, an optional exponent. No number, words such
// as "inf" or "nan", and numbers too large for a double read as 0. The locale plays no part:
// the point is always '.'.
double ParseLeadingNumber(std::string_view text, std::size_t limit);
