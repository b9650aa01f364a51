// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace orlin {

// The numeric value of a log field: leading blanks (space, tab) skipped, then the longest leading
// decimal number: optional sign, digits with an optional "." and fraction (".5" and "5." count),
// and an optional exponent that is taken only when at least one digit follows it ("1e" and "1e+"
// read 1). "." is the separator whatever the locale. Anything else, including "inf", "nan" and
// "0x1A", is text that does not begin with a decimal number and reads 0; "0x1A" reads 0 because
// its number ends at the "x". The result is the correctly rounded double of that number however
// many digits it has: an infinity beyond the double range, 0 or the nearest subnormal below it.
[[nodiscard]] double NumericValue(std::string_view text);

}  // namespace orlin
