// SPDX-License-Identifier: MIT
// orlin-rt-genlog: writes a synthetic real-time telemetry log, for trying out and timing the
// decoder and the viewer without a station's recordings.
#include <poll.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <limits>
#include <sstream>

#include "app/program_main.h"
#include "orlin/version.h"
#include "outputs/atomic_file.h"
#include "outputs/signal_cleanup.h"
#include "tools/live_log.h"
#include "tools/log_generator.h"
#include "tools/station_options.h"

namespace {

using orlin::genlog::LiveOutput;

// More days than a live run will ever see, for one that goes on until it is interrupted.
constexpr int kEndlessDays = 100000;

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int /*signal*/) { interrupted = 1; }

// A live log is appended to in place, each piece flushed at once for the follower to see, and
// held locked against a second live run that would mix its lines into this one's.
//
// SIGINT, SIGTERM and SIGHUP (the terminal closed) are blocked but while it pauses, so an
// interruption never cuts a write and always ends a pause at once; the run then ends after the
// line it is writing. A signal the program was started with ignored, as nohup ignores SIGHUP,
// stays ignored.
class AppendingFile : public LiveOutput {
 public:
  explicit AppendingFile(orlin::AtomicFile& file) : file_(file) {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigemptyset(&blocked_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction previous = {};
      if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        continue;
      }
      sigaction(signal, &action, nullptr);
      sigaddset(&blocked_, signal);
    }
    sigprocmask(SIG_BLOCK, &blocked_, &unblocked_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      if (sigismember(&blocked_, signal) == 1) {
        sigdelset(&unblocked_, signal);
      }
    }
  }

  bool Write(std::string_view bytes) override { return file_.Write(bytes) && file_.Flush(); }

  void Pause(std::chrono::nanoseconds duration) override {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (interrupted == 0) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::nanoseconds::zero()) {
        return;
      }
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
      const timespec timeout = {static_cast<std::time_t>(seconds.count()),
                                static_cast<long>((left - seconds).count())};
      ppoll(nullptr, 0, &timeout, &unblocked_);
    }
  }

  [[nodiscard]] bool Interrupted() const override { return interrupted != 0; }

 private:
  orlin::AtomicFile& file_;
  sigset_t blocked_;
  sigset_t unblocked_;
};

std::string Shown(const std::string& output) { return output == "-" ? "standard output" : output; }

// What a run writes, for the line that says at its start what goes where: a mistaken option or
// output shows at once, not after a long log or an hour of live frames.
std::string Amount(const orlin::genlog::GeneratorOptions& options, const std::string& start,
                   bool endless) {
  std::ostringstream text;
  const auto count = [&text](std::int64_t n, const char* one, const char* many) {
    text << n << (n == 1 ? one : many);
  };
  if (endless) {
    text << "frames";
  } else if (options.lines > 0) {
    count(options.lines, " line", " lines");
    if (options.days > 0) {
      text << " over about ";
      count(options.days, " day", " days");
    }
  } else {
    count(options.days, " day", " days");
    text << " of passes";
  }
  text << " from " << start;
  return text.str();
}

int RunLive(const orlin::genlog::GeneratorOptions& options, const orlin::genlog::LivePace& pace,
            const std::string& output, const std::string& amount, bool endless) {
  orlin::OutputOptions append;
  append.append = true;
  append.dash_is_standard_output = true;
  orlin::AtomicFile file(output, append);
  if (const auto error = file.Open()) {
    std::cerr << "orlin-rt-genlog: " << *error << '\n';
    return 1;
  }
  // An existing log is named so, since lines after someone else's may come of a mistaken name;
  // and the first new line must not go on in a line an earlier run left unfinished.
  std::cerr << "orlin-rt-genlog: appending " << amount << " live to "
            << (file.starts_empty() ? "" : "existing log ") << Shown(output);
  if (pace.interval == 0.0) {
    std::cerr << ", without pauses";
  } else if (pace.interval) {
    std::cerr << ", a line every " << *pace.interval << " s";
  } else if (pace.speed == 1) {
    std::cerr << ", at the receiver's pace";
  } else {
    std::cerr << ", at " << pace.speed << " times the receiver's pace";
  }
  std::cerr << (endless ? ", until interrupted" : "")
            << (file.ends_inside_line()
                    ? "; it ended inside a line (an earlier run stopped there): the new lines "
                      "start on a line of their own"
                    : "")
            << '\n';
  AppendingFile live(file);
  orlin::genlog::LiveSummary summary;
  if (file.ends_inside_line() && !live.Write(file.unfinished_line_end())) {
    summary.write_failed = true;
  } else {
    summary = orlin::genlog::AppendLive(options, pace, live);
  }
  const auto error = file.Commit();
  if (summary.write_failed || error) {
    std::cerr << "orlin-rt-genlog: " << error.value_or("cannot write " + Shown(output)) << '\n';
    return 1;
  }
  std::cerr << "orlin-rt-genlog: appended " << summary.lines
            << (summary.lines == 1 ? " line to " : " lines to ") << Shown(output) << ", "
            << summary.split_lines << " of them in two writes\n";
  return 0;
}

// A new log, or an existing one replaced only once the new one is complete, so that a failed
// or interrupted write keeps it and leaves nothing beside it; a device or a FIFO is written in
// place.
int WriteWholeLog(const orlin::genlog::GeneratorOptions& options, const std::string& output,
                  const std::string& amount) {
  orlin::RemoveTemporaryFileOnSignals();
  orlin::OutputOptions standard_output;
  standard_output.dash_is_standard_output = true;
  orlin::AtomicFile file(output, standard_output);
  if (const auto error = file.Open()) {
    std::cerr << "orlin-rt-genlog: " << *error << '\n';
    return 1;
  }
  std::cerr << "orlin-rt-genlog: writing " << amount << " to " << Shown(output) << '\n';
  // Commit reports a failed write with its reason.
  static_cast<void>(orlin::genlog::WriteLog(
      options, [&file](std::string_view chunk) { return file.Write(chunk); }));
  if (const auto error = file.Commit()) {
    std::cerr << "orlin-rt-genlog: " << *error << '\n';
    return 1;
  }
  return 0;
}

int Run(int argc, char** argv) {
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
  app.add_option("-o,--output", output,
                 "log file to write (with --live: to append to); - for standard output")
      ->required()
      ->type_name("FILE");
  bool live = false;
  orlin::genlog::LivePace pace;
  double interval = 0;
  CLI::Option* live_flag = app.add_flag(
      "--live", live,
      "append the lines to FILE one at a time at the receiver's pace, as its timestamps say (a "
      "frame every few seconds; the hours between passes shortened to a minute), now and then a "
      "line in two writes; until interrupted, or until --lines or --days are written");
  CLI::Option* speed =
      app.add_option("--speed", pace.speed, "with --live: this many times the receiver's pace")
          ->check(orlin::FiniteRange(0.001, 1e9))
          ->needs(live_flag)
          ->type_name("FACTOR")
          ->capture_default_str();
  CLI::Option* interval_option =
      app.add_option("--interval", interval,
                     "with --live: this many seconds between lines, whatever their timestamps say")
          ->check(orlin::FiniteRange(0, 3600))
          ->needs(live_flag)
          ->excludes(speed)
          ->type_name("SECONDS");

  orlin::genlog::StationOptions stations;
  orlin::genlog::AddStationOptions(app, stations)->excludes(live_flag);

  if (const auto status = orlin::ParseOptions(app, argc, argv)) {
    return *status;
  }
  if (options.lines > 0 && days->count() == 0) {
    options.days = 0;
  }
  options.start = *orlin::genlog::ParseDate(start);
  if (app.count("--stations") > 0) {
    using orlin::genlog::kStationLogName;
    using orlin::genlog::StationName;
    std::cerr << "orlin-rt-genlog: writing the logs of " << stations.stations
              << (stations.stations == 1 ? " station" : " stations") << ", cut from "
              << Amount(options, start, false) << ", to " << output << '/' << StationName(0) << '/'
              << kStationLogName;
    if (stations.stations > 1) {
      std::cerr << " ... " << output << '/' << StationName(stations.stations - 1) << '/'
                << kStationLogName;
    }
    std::cerr << '\n';
    return orlin::genlog::RunStations(stations, options, output);
  }
  const bool endless = live && options.lines == 0 && days->count() == 0;
  const std::string amount = Amount(options, start, endless);
  if (live) {
    if (endless) {
      options.days = kEndlessDays;
    }
    if (interval_option->count() > 0) {
      pace.interval = interval;
    }
    return RunLive(options, pace, output, amount, endless);
  }

  return WriteWholeLog(options, output, amount);
}

}  // namespace

int main(int argc, char** argv) {
  return orlin::RunProgram("orlin-rt-genlog", [&] { return Run(argc, argv); });
}
