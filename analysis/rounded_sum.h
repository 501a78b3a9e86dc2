// A double sum of integer terms as adding them one at a time makes it, rounding and all,
// without adding them one at a time. The third moments of a segment of tens of millions of
// pixels pass 2^53, where each addition rounds, and the features must keep the very doubles
// the plain per-pixel order gives.
#pragma once

#include <cstdint>

// What `for (d = first; d <= last; ++d) sum += double(factor * d^power)` leaves in sum, for
// power 0 to 3 and terms of one sign: first <= last on the same side of 0. Bounds: |first|, |last| below 2^15, |factor * d^power| below 2^46, and sum an
// integer (a sum of such terms). Where the sum stays within one binade above 2^53 its
// roundings are to whole multiples of one ulp, which depend only on each term modulo twice
// that ulp and on the parity of the sum in ulps; those repeat every two ulps' worth of
// steps, so a few steps stand for all. Where the sum crosses a binade or 2^53, the terms
// are added one by one.
double AddTermsInTurn(double sum, std::int64_t factor, int power, std::int64_t first, std::int64_t last);
