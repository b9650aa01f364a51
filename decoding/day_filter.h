// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "decoding/line_reader.h"

namespace orlin {

// The temporary file the day filter writes in the program folder and then loads.
inline constexpr const char* kDayFileName = "temp.txt";

struct DaySelection {
  enum class Stop {
    kEnd,          // every line was looked at
    kBlankLine,    // a blank line has no field 0 to take a day from
    kLongLine,     // a line is longer than kMaxLineBytes
    kReadError,    // `reason` says why
    kWriteFailed,  // the sink refused a piece
  };
  Stop stop = Stop::kEnd;
  long line = 0;  // 1-based number of the line that stopped the scan
  std::string reason;
};

// Where the chosen lines go, a piece at a time; false when a piece could not be written.
using LineSink = std::function<bool(std::string_view bytes)>;

// Passes the lines of `log` whose DayKey equals `day` (exact text) to `write` in file order, each
// unchanged and followed by CR LF, gathered into pieces of some 64 KiB. A line keeps the CR it may
// end in, so a CR LF log gives CR CR LF lines; the extra CR only lengthens the last field, whose
// number reads the same. The piece after the last LF is not a line. Anything but kEnd stops the
// scan at once, and what was written before is then not the day's selection.
[[nodiscard]] DaySelection SelectDayLines(LineReader& log, std::string_view day,
                                          const LineSink& write);

}  // namespace orlin
