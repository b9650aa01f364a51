// SPDX-License-Identifier: MIT
#include "day_filter.h"

#include "log_reader.h"

namespace orlin {

DaySelection SelectDayLines(std::string_view log_text, std::string_view day) {
  DaySelection selection;
  std::size_t pos = 0;
  int line_number = 0;
  for (std::size_t lf; (lf = log_text.find('\n', pos)) != std::string_view::npos; pos = lf + 1) {
    ++line_number;
    const std::string_view line = log_text.substr(pos, lf - pos);
    if (line.empty()) {
      selection.blank_line = line_number;
      selection.lines.clear();
      return selection;
    }
    if (DayKey(FirstField(line)) == day) {
      selection.lines += line;
      selection.lines += "\r\n";
    }
  }
  return selection;
}

}  // namespace orlin
