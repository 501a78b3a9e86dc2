/*
 * A scan first finds where the number ends, then std::from_chars converts just that stretch, so
 * the scan decides what syntax counts. "-2.5e1mm" is converted as "2.5e1" and returned as -25.
 */
#include "operations/edit_text.h"

#include <charconv>
#include <cmath>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double ParseLeadingNumber(std::string_view text, std::size_t limit) {
  text = text.substr(0, limit);
  std::size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  bool negative = false;
  // std::from_chars rejects a leading '+', so the sign is consumed here and applied at the end.
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  const std::size_t start = k;
  // Counted on both sides of the point together: ".5" and "5." are numbers, "." alone is 0.
  std::size_t digits = 0;
  while (k < text.size() && IsDigit(text[k])) ++k, ++digits;
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && IsDigit(text[k])) ++k, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it ("2e" is 2).
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    std::size_t j = k + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      k = j;
    }
  }
  double value = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + k, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}
