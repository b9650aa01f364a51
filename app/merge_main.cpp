// SPDX-License-Identifier: MIT
// orlin-rt-merge: the logs of several stations that heard the same passes, as one log.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/program_main.h"
#include "decoding/decimal_separator.h"
#include "merging/merge_report.h"
#include "merging/station_merge.h"
#include "orlin/version.h"
#include "outputs/atomic_file.h"
#include "outputs/signal_cleanup.h"

namespace {

// One name for the app, the version line, the merge options and every error prefix.
constexpr const char* kProgram = "orlin-rt-merge";

// "STATION=LOG" names the station; a bare LOG is of the station its folder is named for. Text
// before the first "=" names a station only when it holds no "/", so "./a=b.log" is a file.
orlin::StationLog StationLogOf(const std::string& argument) {
  // Example: "north=/data/a.log" has '=' at 5 and '/' at 6, so the station is "north" and the path
  // is "/data/a.log". For "./a=b.log", '/' at 1 comes before '=' at 3, so the whole argument is a
  // path. A leading '=' (equals 0) also makes a path. With no '/' at all, find returns npos, which
  // is larger than any position.
  const std::size_t equals = argument.find('=');
  if (equals != std::string::npos && equals > 0 && argument.find('/') > equals) {
    return {argument.substr(0, equals), argument.substr(equals + 1), std::nullopt};
  }
  return {orlin::StationOfPath(argument), argument, std::nullopt};
}

// Run parses the options and turns each argument into a StationLog. It merges them into the output
// and then gives the report, either as a table on standard error or as a CSV file.
int Run(int argc, char** argv) {
  CLI::App app(
      "Merges the ORLIN real-time telemetry logs of several stations into one log in the "
      "receiver's format: each frame once, in time order, as the station that heard it first "
      "wrote it. Says on standard error, or in a CSV report, what each station added.",
      kProgram);
  app.set_version_flag("--version", std::string(kProgram) + " " + ORLIN_VERSION);

  std::vector<std::string> arguments;
  std::string output = "merged.log";
  std::string report_path;
  std::int64_t window = 60;
  bool skip_bad_lines = false;
  app.add_option("-o,--output", output,
                 "log to write (default merged.log in the current folder; - for standard output)")
      ->type_name("FILE");
  // capture_default_str shows the 60-second default in the help text.
  app.add_option("--window", window,
                 "lines with equal channel fields at most this far apart are one frame; lines "
                 "with one uptime and other fields this close are a conflict")
      ->type_name("SECONDS")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1'000'000'000}))
      ->capture_default_str();
  app.add_option("--report", report_path,
                 "write the report as semicolon-separated CSV to this file instead of the table "
                 "on standard error")
      ->type_name("FILE");
  app.add_flag("--skip-bad-lines", skip_bad_lines,
               "warn about a line that is short, too long or without a capture time, and go on");
  app.add_option("LOG", arguments,
                 "a station's log, as STATION=LOG, or LOG for the station its folder is named "
                 "for; several logs may be of one station")
      ->required()
      ->type_name("[STATION=]LOG");

  if (const auto status = orlin::ParseOptions(app, argc, argv)) {
    return *status;
  }
  std::vector<orlin::StationLog> logs;
  logs.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    logs.push_back(StationLogOf(argument));
  }
  orlin::MergeOptions options;
  options.program = kProgram;
  options.window_seconds = window;
  // The flag picks the merge's reaction to a bad line: skip it with a warning, or stop.
  options.bad_lines = skip_bad_lines ? orlin::BadLines::kSkip : orlin::BadLines::kStop;

  // Installed before the merge, which is the first step that writes the output.
  orlin::RemoveTemporaryFileOnSignals();
  const orlin::MergeResult result = orlin::MergeStationLogs(logs, output, options, &std::cerr);
  // A failed merge gives status 1 with no report; its messages have already gone to the
  // diagnostics stream passed above.
  if (!result.ok()) {
    return 1;
  }
  // Without --report the table goes to standard error, so a merged log written to "-" on standard
  // output is not mixed with it.
  if (report_path.empty()) {
    std::cerr << orlin::MergeReportTable(result.report);
    return 0;
  }
  // The report's options list every station log and the merged output as inputs, and treat "-" as
  // standard output.
  orlin::OutputOptions report_options;
  report_options.dash_is_standard_output = true;
  for (const orlin::StationLog& log : logs) {
    report_options.inputs.push_back(log.path);
  }
  report_options.inputs.push_back(output);
  if (const auto error = orlin::WriteFileAtomically(
          report_path, orlin::MergeReportCsv(result.report, orlin::LocaleDecimalSeparator()),
          report_options)) {
    // An error from writing the report is printed with the program's prefix and gives status 1,
    // even though the merge itself succeeded.
    std::cerr << kProgram << ": " << *error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return orlin::RunProgram(kProgram, [&] { return Run(argc, argv); });
}
