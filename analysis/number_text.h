// Numbers as the panels and the statistics report show them, with a decimal point and
// "e+01"-style exponents whatever the C library's locale is: the Qt application sets that
// locale from the environment, and printf would then write "1,5e+00" under a German one.
#pragma once

#include <string>

// printf's "%e": one digit, the point, six digits and the exponent ("1.500000e+00").
std::string ExponentText(double value);
// At most `digits` significant digits, as printf's "%.*g" writes them: fixed or exponent
// notation, whichever that rule picks, trailing zeros dropped ("0.000123", "1.23e+05").
std::string SignificantText(double value, int digits);
