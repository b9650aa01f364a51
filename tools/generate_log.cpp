// SPDX-License-Identifier: MIT
// orlin-rt-genlog: writes a synthetic real-time telemetry log, for trying out and timing the
// decoder and the viewer without a station's recordings.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "log_generator.h"

int main(int argc, char** argv) {
  CLI::App app(
      "Writes a synthetic ORLIN real-time telemetry log: one CR LF line per frame, a frame "
      "every few seconds in passes of about ten minutes, with raw counts that decode to plausible "
      "values. The same options always give the same bytes.",
      "orlin-rt-genlog");
  app.set_version_flag("--version", std::string("orlin-rt-genlog ") + ORLIN_VERSION);

  orlin::genlog::GeneratorOptions options;
  std::string start = "2018-03-03";
  std::string output;
  app.add_option("--seed", options.seed, "seed of the pseudo-random sequence")
      ->type_name("N")
      ->capture_default_str();
  CLI::Option* days =
      app.add_option("--days", options.days,
                     "days to cover; without --lines, 4 to 6 passes a day; with --lines, as "
                     "many passes a day as it takes to fit the lines into about this many days")
          ->check(CLI::Range(1, 100000))
          ->type_name("D")
          ->capture_default_str();
  app.add_option("--lines", options.lines,
                 "write exactly this many lines (without --days: at 4 to 6 passes a day)")
      ->check(CLI::Range(std::int64_t{1}, std::numeric_limits<std::int64_t>::max()))
      ->type_name("N");
  app.add_option("--start", start, "day of the first frame")
      ->type_name("YYYY-MM-DD")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](const std::string& value) {
            return orlin::genlog::ParseDate(value) ? std::string()
                                                   : std::string("expected a date YYYY-MM-DD");
          },
          "YYYY-MM-DD"));
  app.add_option("-o,--output", output, "log file to write; - for standard output")
      ->required()
      ->type_name("FILE");

  CLI11_PARSE(app, argc, argv);
  if (options.lines > 0 && days->count() == 0) {
    options.days = 0;
  }
  options.start = *orlin::genlog::ParseDate(start);

  const bool to_stdout = output == "-";
  std::FILE* out = to_stdout ? stdout : std::fopen(output.c_str(), "wb");
  if (out == nullptr) {
    std::cerr << "orlin-rt-genlog: cannot create " << output << ": " << std::strerror(errno)
              << '\n';
    return 1;
  }
  bool ok = orlin::genlog::WriteLog(options, out);
  ok = (to_stdout ? std::fflush(out) == 0 : std::fclose(out) == 0) && ok;
  if (!ok) {
    std::cerr << "orlin-rt-genlog: cannot write " << output << ": " << std::strerror(errno) << '\n';
    if (!to_stdout) {
      std::remove(output.c_str());  // a truncated log would pass for a short one
    }
    return 1;
  }
  return 0;
}
