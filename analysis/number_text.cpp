#include "analysis/number_text.h"

#include <charconv>

namespace {

// std::to_chars never consults the locale, and its precise forms are defined as printf's in
// the "C" locale.
std::string ToChars(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ExponentText(double value) { return ToChars(value, std::chars_format::scientific, 6); }

std::string SignificantText(double value, int digits) {
  return ToChars(value, std::chars_format::general, digits < 1 ? 1 : digits);
}
