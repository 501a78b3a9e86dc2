// Numbers as the panels show and read them.
#pragma once

#include <string>

// `value` with `digits` significant digits in the form the panels have always shown: plain
// decimals while the exponent lies in -4 .. digits-1, otherwise a mantissa and a signed
// three-digit exponent; trailing zeros dropped but the decimal point kept ("1.", "0.25",
// "1.235e+004"). Infinities and NaN, which no panel should show, come out as "0.".
std::string GcvtText(double value, int digits);
// The decimal number at the start of text, read from at most its first `limit` characters;
// 0 when the text does not start with one. Leading blanks are skipped; words such as "inf"
// or "nan" are not numbers.
double LeadingNumber(const std::string& text, std::size_t limit);
