// SPDX-License-Identifier: MIT
// Builds log lines for tests: field 0 a time, fields 1, 2 and 4 filler, field 3 and 5..47 counts.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace orlin::testing {

// One line without its line end. Field f (3 and 5..47) holds `base + f`, so every channel's
// source field is recognisable after decoding.
inline std::string LogLine(const std::string& time, int base = 100) {
  std::string line = time;
  line += ",A,7,";
  line += std::to_string(base + 3);
  line += ",x";
  for (int field = 5; field < 48; ++field) {
    line += ',';
    line += std::to_string(base + field);
  }
  return line;
}

// `count` CR LF lines, one second apart from 2018-03-03 12:00:00, base counts 100 + i.
inline std::string LogText(int count, int first_day = 3) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int seconds = i % 60;
    const int minutes = (i / 60) % 60;
    const int hours = 12 + (i / 3600) % 12;
    char time[32];  // room for any int the compiler cannot rule out
    if (std::snprintf(time, sizeof time, "201803%02d%02d%02d%02d", first_day, hours, minutes,
                      seconds) != 14) {
      throw std::invalid_argument("no day " + std::to_string(first_day) + " in March 2018");
    }
    text += LogLine(time, 100 + i % 3000);
    text += "\r\n";
  }
  return text;
}

}  // namespace orlin::testing
