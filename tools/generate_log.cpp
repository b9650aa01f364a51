// SPDX-License-Identifier: MIT
// orlin-rt-genlog: writes a synthetic real-time telemetry log, for trying out and timing the
// decoder and the viewer without a station's recordings.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>

#include "live_log.h"
#include "log_generator.h"
#include "program_main.h"

namespace {

using orlin::genlog::LiveOutput;

// More days than a live run will ever see, for one that goes on until it is interrupted.
constexpr int kEndlessDays = 100000;

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int /*signal*/) { interrupted = 1; }

// A live log is appended to in place with plain O_APPEND writes: it is a test log that a viewer
// or decoder follows as it grows, not an output of theirs, so it does not go through the safe
// place in outputs/, which only ever puts a complete new file in the place of the old one.
//
// SIGINT and SIGTERM are blocked but while it pauses, so an interruption never cuts a write and
// always ends a pause at once; the run then ends after the line it is writing.
class AppendingFile : public LiveOutput {
 public:
  explicit AppendingFile(int fd) : fd_(fd) {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigemptyset(&blocked_);
    for (const int signal : {SIGINT, SIGTERM}) {
      sigaction(signal, &action, nullptr);
      sigaddset(&blocked_, signal);
    }
    sigprocmask(SIG_BLOCK, &blocked_, &unblocked_);
    sigdelset(&unblocked_, SIGINT);
    sigdelset(&unblocked_, SIGTERM);
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        error_ = errno;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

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
  // errno of the failed write.
  [[nodiscard]] int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  sigset_t blocked_;
  sigset_t unblocked_;
};

int RunLive(const orlin::genlog::GeneratorOptions& options, const orlin::genlog::LivePace& pace,
            const std::string& output) {
  const bool to_stdout = output == "-";
  const int fd = to_stdout
                     ? STDOUT_FILENO
                     : ::open(output.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::cerr << "orlin-rt-genlog: cannot open " << output << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  AppendingFile file(fd);
  const orlin::genlog::LiveSummary summary = orlin::genlog::AppendLive(options, pace, file);
  if (!to_stdout) {
    ::close(fd);
  }
  if (summary.write_failed) {
    std::cerr << "orlin-rt-genlog: cannot write " << output << ": " << std::strerror(file.error())
              << '\n';
    return 1;
  }
  std::cerr << "orlin-rt-genlog: appended " << summary.lines
            << (summary.lines == 1 ? " line to " : " lines to ") << output << ", "
            << summary.split_lines << " of them in two writes\n";
  return 0;
}

}  // namespace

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

  if (const auto status = orlin::ParseOptions(app, argc, argv)) {
    return *status;
  }
  if (options.lines > 0 && days->count() == 0) {
    options.days = 0;
  }
  options.start = *orlin::genlog::ParseDate(start);
  if (live) {
    if (options.lines == 0 && days->count() == 0) {
      options.days = kEndlessDays;
    }
    if (interval_option->count() > 0) {
      pace.interval = interval;
    }
    return RunLive(options, pace, output);
  }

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
