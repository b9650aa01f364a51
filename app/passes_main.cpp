// SPDX-License-Identifier: MIT
// orlin-rt-passes: which passes the logs hold, how good each was, and what happened in them.
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <utility>

#include "app/decode_job.h"
#include "app/job_options.h"
#include "app/limits_option.h"
#include "app/program_main.h"
#include "decoding/decimal_separator.h"
#include "decoding/limits.h"
#include "decoding/passes.h"
#include "orlin/version.h"
#include "outputs/pass_csv.h"
#include "outputs/signal_cleanup.h"

namespace {

// The decoder's job, with each record summarized instead of written.
class PassRows : public orlin::RowWriter {
 public:
  // Fields are built in declaration order, not initializer order. writer_ comes after text_, which
  // it is given, and summarizer_ comes after writer_, which it is given. Reordering the fields
  // would hand a constructor an object not yet built.
  PassRows(orlin::PassCsvWriter::Table table, double gap, char decimal_separator,
           orlin::Limits limits)
      : table_(table),
        writer_(text_, table, decimal_separator),
        summarizer_(writer_, gap, decimal_separator, std::move(limits)) {}

  [[nodiscard]] std::string Header() const override { return orlin::PassCsvWriter::Header(table_); }
  // The raw counts are unused. The summarizer sees each record with its job-wide index, and
  // whatever text it produced is moved to `out` at once, so rows leave in record order.
  void Record(std::string& out, const orlin::TelemetryRecord& record,
              const orlin::RawCounts& /*counts*/, long index) override {
    summarizer_.Add(record, index);
    Take(out);
  }
  // Finish lets the summarizer write what only the end of the input completes, and Take hands that
  // text to the job as the last rows.
  void End(std::string& out) override {
    summarizer_.Finish();
    Take(out);
  }

 private:
  // Clearing after each transfer keeps text_ holding only the newest text, so nothing is written
  // twice.
  void Take(std::string& out) {
    if (!text_.empty()) {
      out += text_;
      text_.clear();
    }
  }

  orlin::PassCsvWriter::Table table_;
  std::string text_;  // the rows of the latest record, which the writer cannot reach otherwise
  orlin::PassCsvWriter writer_;
  orlin::PassSummarizer summarizer_;
};

int Run(int argc, char** argv) {
  CLI::App app(
      "Lists the passes in ORLIN real-time telemetry logs, or with --events the reboots, the "
      "changes of failure flags and antennas, the days without frames and the times the clock "
      "goes back, and the channels whose limit state changes, as a semicolon-separated CSV file "
      "in the viewer's export conventions.\n"
      "The logs are read in the order given, streamed, with no limit on their length.",
      "orlin-rt-passes");
  app.set_version_flag("--version", std::string("orlin-rt-passes ") + ORLIN_VERSION);

  orlin::DecodeJob job;
  job.program = "orlin-rt-passes";
  // Unlike the decoder, the default output is standard output.
  job.output = "-";
  std::string day;
  double gap = orlin::kDefaultPassGap;
  bool events = false;
  app.add_option("--gap", gap,
                 "frames further apart than this belong to different passes (default 120)")
      ->type_name("SECONDS")
      ->check(orlin::FiniteRange(0, 1e9));
  app.add_flag("--events", events, "list the events instead of the passes");
  orlin::LimitsOption limits_options;
  orlin::AddLimitsOptions(app, limits_options);
  app.add_option("-o,--output", job.output, "CSV file to write (default - for standard output)");
  orlin::AddLogOptions(app, job, day);

  if (const auto status = orlin::ParseOptions(app, argc, argv)) {
    return *status;
  }
  if (!day.empty()) {
    job.day = day;
  }
  std::optional<orlin::Limits> limits =
      orlin::LimitsFromOptions(limits_options, job.program, std::cerr);
  // No limits means a --limits file could not be read; that has already been reported, so the
  // status is 1.
  if (!limits) {
    return 1;
  }
  // No --decimal-point here: the locale's separator is always used, both for the job and for the
  // rows.
  job.decimal_separator = orlin::LocaleDecimalSeparator();
  orlin::RemoveTemporaryFileOnSignals();
  PassRows rows(
      events ? orlin::PassCsvWriter::Table::kEvents : orlin::PassCsvWriter::Table::kPasses, gap,
      job.decimal_separator, std::move(*limits));
  // The RowWriter overload: `rows` lives on this stack frame and is used by reference for the
  // whole job.
  return orlin::RunDecodeJob(job, rows, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  return orlin::RunProgram("orlin-rt-passes", [&] { return Run(argc, argv); });
}
