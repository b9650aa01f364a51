// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace orlin {

// The one decimal separator of every "0.00" text, in the command-line programs and the viewer
// alike (grid, chart readout, CSV files, text report, passes), so that a decoder's CSV is byte for
// byte the viewer's export in any locale: the user's locale's decimal point as the C library
// reads it from LC_ALL, LC_NUMERIC or LANG when that point is one byte, else ".". The texts are
// single bytes in the logs' code page, and a longer point (U+066B, for one) cut to its first
// byte would be half a character.
[[nodiscard]] char DecimalSeparatorFor(std::string_view decimal_point);

// The rule above applied to the user's locale. The process's own locale is put back as it was,
// so the programs keep converting every other number in the "C" locale they start in.
[[nodiscard]] char LocaleDecimalSeparator();

}  // namespace orlin
