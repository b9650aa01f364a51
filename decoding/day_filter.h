// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace orlin {

// The temporary file the day filter writes in the program folder and then loads.
inline constexpr const char* kDayFileName = "temp.txt";

struct DaySelection {
  std::string lines;   // the matching lines, unchanged, each followed by CR LF
  int blank_line = 0;  // 1-based number of a blank line that stopped the scan; 0 when none
};

// Picks the LF-terminated lines of `log_text` whose DayKey equals `day` (exact text), in file
// order. A line keeps the CR it may end in, so a CR LF log gives CR CR LF lines; the extra CR
// only lengthens the last field, whose number reads the same. The piece after the last LF is
// not a line. A blank line has no field 0 to take a day from and stops the scan.
[[nodiscard]] DaySelection SelectDayLines(std::string_view log_text, std::string_view day);

}  // namespace orlin
