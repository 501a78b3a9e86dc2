/*
 * Converts between doubles and panel text. GcvtText lets snprintf do the rounding, then reshapes
 * its output; LeadingNumber marks out the longest valid number by hand and gives strtod just that
 * part.
 */
#include "model/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void DropTrailingZeros(std::string& digits) {
  const std::size_t point = digits.find('.');
  // Without a point the zeros are significant, so "100" stays whole; "2.500" becomes "2.5" and
  // "1.000" becomes "1.".
  if (point == std::string::npos) return;
  std::size_t end = digits.size();
  while (end > point + 1 && digits[end - 1] == '0') --end;
  digits.resize(end);
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string GcvtText(double value, int digits) {
  // Zero digits would give a precision of -1, which printf treats as its default of six.
  if (digits < 1) digits = 1;
  if (!std::isfinite(value)) return "0.";
  if (value == 0) return "0.";
  char buffer[64];
  // The exponent after rounding to `digits` digits decides the form, as 9.9996 -> "10." shows.
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
  std::string text(buffer);
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  // With 4 digits, 12346 prints as 1.235e+04 and becomes "1.235e+004".
  if (exponent < -4 || exponent >= digits) {
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') == std::string::npos) mantissa += '.';
    DropTrailingZeros(mantissa);
    std::snprintf(buffer, sizeof buffer, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + buffer;
  }
  // The precision cannot be negative here, as exponent is below digits. For 0.00012 with 3 digits
  // it is 2 + 4 = 6: "0.000120", then "0.00012".
  std::snprintf(buffer, sizeof buffer, "%.*f", digits - 1 - exponent, value);
  text = buffer;
  if (text.find('.') == std::string::npos) text += '.';
  DropTrailingZeros(text);
  return text;
}

double LeadingNumber(const std::string& full, std::size_t limit) {
  const std::string text = full.substr(0, limit);
  std::size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  const std::size_t start = k;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  // Counts digits on both sides of the point, so ".5" is a number while "." and "-" give 0.
  std::size_t mantissaDigits = 0;
  while (k < text.size() && IsDigit(text[k])) ++k, ++mantissaDigits;
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && IsDigit(text[k])) ++k, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  // An exponent counts only when digits follow it ("2e" is 2).
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    // Looks ahead with j and moves k only if digits follow: "-2.5e3x" is read as -2500.
    std::size_t j = k + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      k = j;
    }
  }
  const double value = std::strtod(text.substr(start, k - start).c_str(), nullptr);
  // A number too large for a double is not a usable value either.
  return std::isfinite(value) ? value : 0;
}
