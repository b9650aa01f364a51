// SPDX-License-Identifier: MIT
// The options of the programs that read logs: those of the decoder's job, and the one flag
// orlin-rt-plot shares with them.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "app/day_option.h"
#include "app/decode_job.h"

namespace orlin {

// --skip-bad-lines, worded alike in every program that reads logs, orlin-rt-plot too.
inline CLI::Option* AddSkipBadLinesFlag(CLI::App& app, bool& skip_bad_lines) {
  return app.add_flag("--skip-bad-lines", skip_bad_lines,
                      "skip a line with fewer than 48 fields or longer than 1048576 bytes (with "
                      "a warning) instead of failing");
}

// --day (into `day`, empty when not given), --skip-bad-lines and the LOG arguments; returns the
// --day option, for options that exclude it.
inline CLI::Option* AddLogOptions(CLI::App& app, DecodeJob& job, std::string& day) {
  CLI::Option* day_option = app.add_option("--day", day, "keep only the lines of this day")
                                ->type_name("YYYY-MM-DD")
                                ->check(DayKeyValidator());
  AddSkipBadLinesFlag(app, job.skip_bad_lines);
  app.add_option("LOG", job.inputs, "telemetry log files (FIFOs and pipes too)")
      ->required()
      ->type_name("LOG");
  return day_option;
}

}  // namespace orlin
