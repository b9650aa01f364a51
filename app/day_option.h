// SPDX-License-Identifier: MIT
// The --day option that the command-line programs share.
#pragma once

#include <CLI/CLI.hpp>
#include <regex>
#include <string>

namespace orlin {

// Accepts the form of a log line's day key, YYYY-MM-DD; a day no line has simply matches none.
[[nodiscard]] inline CLI::Validator DayKeyValidator() {
  return CLI::Validator(
      [](const std::string& value) {
        static const std::regex pattern(R"(\d{4}-\d{2}-\d{2})");
        return std::regex_match(value, pattern) ? std::string()
                                                : std::string("expected YYYY-MM-DD");
      },
      "");
}

}  // namespace orlin
