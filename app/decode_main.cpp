// SPDX-License-Identifier: MIT
// orlin-rt-decode: the headless decoder, for stations without a screen and for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <thread>

#include "app/decode_job.h"
#include "app/job_options.h"
#include "app/program_main.h"
#include "decoding/decimal_separator.h"
#include "orlin/version.h"
#include "outputs/signal_cleanup.h"

namespace {

// Run binds the command line to a DecodeJob, parses it, then moves into the job what has no field
// of its own: the day string, the timeout and the chosen decimal point. A status from parsing ends
// the program at once; otherwise RunDecodeJob's status is the exit status.
int Run(int argc, char** argv) {
  CLI::App app(
      "Decodes ORLIN real-time telemetry logs into one semicolon-separated CSV file, in the "
      "viewer's export format.\n"
      "Unlike the viewer, which holds one log of at most 10001 records, this program streams "
      "any number of logs of any length, in the order given.",
      "orlin-rt-decode");
  app.set_version_flag("--version", std::string("orlin-rt-decode ") + ORLIN_VERSION);

  orlin::DecodeJob job;
  std::string day;
  app.add_option("-o,--output", job.output,
                 "CSV file to write (default all_orlin_rt.csv in the current folder; - for "
                 "standard output)");
  // The returned --day option lets --follow exclude it below, so a followed log is never filtered
  // by day.
  CLI::Option* day_option = orlin::AddLogOptions(app, job, day);
  CLI::Option* follow =
      app.add_flag("--follow", job.follow,
                   "keep decoding the lines appended to the one LOG, a regular file, until "
                   "interrupted (Ctrl-C, SIGTERM) or --follow-timeout; the rows are appended "
                   "to the output in place as they come")
          ->excludes(day_option);
  // Set before add_option, so it stays the default when --jobs is not given; hardware_concurrency
  // may return 0, which max turns into 1.
  job.jobs = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("--jobs", job.jobs,
                 "threads that decode a LOG that is a regular file, in chunks (default: one per "
                 "core); the output is the same for any number")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  std::string decimal_point;
  CLI::Option* decimal_point_option =
      app.add_option("--decimal-point", decimal_point,
                     "decimal separator of the values: . or , (default: the locale's decimal "
                     "point when it is one byte, else .)")
          ->type_name("POINT")
          ->check(CLI::Validator(
              [](const std::string& value) {
                // An empty string accepts the value and any other text is the error, so only "."
                // and "," pass and decimal_point.front() below is always one of them.
                return value == "." || value == "," ? std::string()
                                                    : "expected . or , not \"" + value + "\"";
              },
              ""));
  // This 0 reaches the job only when the option was actually given, as checked below.
  double timeout = 0;
  CLI::Option* timeout_option =
      app.add_option("--follow-timeout", timeout,
                     "with --follow: stop once nothing has been appended for this long")
          ->type_name("SECONDS")
          ->check(orlin::FiniteRange(0, 1e9))
          ->needs(follow);

  // The lambda adds one check after parsing: with --follow, two LOGs fail as "follows one LOG, not
  // 2".
  if (const auto status = orlin::ParseOptions(app, argc, argv, [&job] {
        if (job.follow && job.inputs.size() != 1) {
          throw CLI::ValidationError("--follow",
                                     "follows one LOG, not " + std::to_string(job.inputs.size()));
        }
      })) {
    return *status;
  }
  if (!day.empty()) {
    job.day = day;
  }
  // count() tells a given option from the default, so --follow-timeout 0 sets a zero timeout while
  // leaving the option out leaves follow_timeout empty.
  if (timeout_option->count() > 0) {
    job.follow_timeout = timeout;
  }
  // A script that hands the CSV on knows what its reader expects, whatever the locale says.
  job.decimal_separator =
      decimal_point_option->count() > 0 ? decimal_point.front() : orlin::LocaleDecimalSeparator();
  // Following writes in place and ends cleanly on a signal; otherwise an interrupted output's
  // temporary file goes with the program.
  if (job.follow) {
    orlin::StopOnSignals();
  } else {
    orlin::RemoveTemporaryFileOnSignals();
  }
  // Messages go to standard error, so that with -o - standard output holds only CSV rows.
  return orlin::RunDecodeJob(job, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  return orlin::RunProgram("orlin-rt-decode", [&] { return Run(argc, argv); });
}
