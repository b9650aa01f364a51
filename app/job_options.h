// SPDX-License-Identifier: MIT
// The options of the programs that read logs through the decoder's job.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "app/day_option.h"
#include "app/decode_job.h"

namespace orlin {

// --day (into `day`, empty when not given), --skip-bad-lines and the LOG arguments; returns the
// --day option, for options that exclude it.
inline CLI::Option* AddLogOptions(CLI::App& app, DecodeJob& job, std::string& day) {
  CLI::Option* day_option = app.add_option("--day", day, "keep only the lines of this day")
                                ->type_name("YYYY-MM-DD")
                                ->check(DayKeyValidator());
  app.add_flag("--skip-bad-lines", job.skip_bad_lines,
               "skip a line with fewer than 48 fields or longer than 1048576 bytes (with a "
               "warning) instead of failing");
  app.add_option("LOG", job.inputs, "telemetry log files (FIFOs and pipes too)")
      ->required()
      ->type_name("LOG");
  return day_option;
}

}  // namespace orlin
