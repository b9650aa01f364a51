// SPDX-License-Identifier: MIT
#include "tools/live_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace orlin::genlog {
namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

// Records what a live run writes and how long it pauses before each write; it can be told to
// report an interruption, or to fail, from a given write on.
class RecordingOutput : public LiveOutput {
 public:
  bool Write(std::string_view bytes) override {
    if (writes.size() + 1 == fail_at) {
      return false;
    }
    writes.emplace_back(bytes);
    pause_before.push_back(pending_);
    pending_ = 0ns;
    return true;
  }
  void Pause(nanoseconds duration) override { pending_ += duration; }
  [[nodiscard]] bool Interrupted() const override {
    return interrupt_at != 0 && writes.size() >= interrupt_at;
  }

  std::string Text() const {
    std::string text;
    for (const std::string& write : writes) {
      text += write;
    }
    return text;
  }

  std::size_t interrupt_at = 0;  // 1-based write number; 0: never
  std::size_t fail_at = 0;
  std::vector<std::string> writes;
  std::vector<nanoseconds> pause_before;

 private:
  nanoseconds pending_ = 0ns;
};

GeneratorOptions FourHundredLines() {
  GeneratorOptions options;
  options.seed = 5;
  options.lines = 400;  // three passes and more, so gaps between passes too
  options.days = 0;
  return options;
}

// The capture time of a line: its first field, YYYYMMDDHHMMSS.
std::chrono::sys_seconds CaptureTime(std::string_view line) {
  const auto number = [line](std::size_t from, std::size_t length) {
    return std::stoi(std::string(line.substr(from, length)));
  };
  const std::chrono::year_month_day day{std::chrono::year{number(0, 4)},
                                        std::chrono::month{static_cast<unsigned>(number(4, 2))},
                                        std::chrono::day{static_cast<unsigned>(number(6, 2))}};
  return std::chrono::sys_days{day} + std::chrono::hours{number(8, 2)} +
         std::chrono::minutes{number(10, 2)} + std::chrono::seconds{number(12, 2)};
}

TEST(AppendLive, WritesThePlainLogsBytesSomeLinesInTwoWrites) {
  RecordingOutput output;
  const LiveSummary summary = AppendLive(FourHundredLines(), LivePace{1000, {}}, output);
  EXPECT_FALSE(summary.write_failed);
  EXPECT_EQ(summary.lines, 400);
  EXPECT_TRUE(output.Text() == GenerateLog(FourHundredLines()));

  int cut_in_text = 0;
  int cut_in_line_end = 0;
  for (std::size_t i = 0; i < output.writes.size(); ++i) {
    const std::string& write = output.writes[i];
    if (write.back() == '\n') {
      continue;
    }
    ++(write.back() == '\r' ? cut_in_line_end : cut_in_text);
    ASSERT_LT(i + 1, output.writes.size());
    // The rest of the line, after a short pause, in one write.
    EXPECT_EQ(output.writes[i + 1].find('\n'), output.writes[i + 1].size() - 1);
    EXPECT_GT(output.pause_before[i + 1], 0ns);
    EXPECT_LE(output.pause_before[i + 1], kSplitPause);
  }
  EXPECT_EQ(summary.split_lines, cut_in_text + cut_in_line_end);
  EXPECT_EQ(output.writes.size(), static_cast<std::size_t>(summary.lines + summary.split_lines));
  // Now and then, not always: about one line in four.
  EXPECT_GT(summary.split_lines, 400 / 8);
  EXPECT_LT(summary.split_lines, 400 / 2);
  EXPECT_GT(cut_in_line_end, 0);
  EXPECT_GT(cut_in_text, 0);
}

TEST(AppendLive, PausesAsTheTimestampsSayOrByTheInterval) {
  const struct {
    LivePace pace;
    const char* name;
  } cases[] = {
      {LivePace{1, {}}, "the receiver's pace"},
      {LivePace{10, {}}, "ten times as fast"},
      {LivePace{1, 0.5}, "half a second between lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOutput output;
    static_cast<void>(AppendLive(FourHundredLines(), c.pace, output));
    // Each line and the time it was begun at, the pauses before it added up.
    std::vector<std::string> lines;
    std::vector<nanoseconds> begun;
    nanoseconds clock = 0ns;
    for (std::size_t i = 0; i < output.writes.size(); ++i) {
      clock += output.pause_before[i];
      if (lines.empty() || lines.back().back() == '\n') {
        lines.emplace_back();
        begun.push_back(clock);
      }
      lines.back() += output.writes[i];
    }
    ASSERT_EQ(lines.size(), 400u);
    int pass_gaps = 0;
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const auto gap = CaptureTime(lines[k]) - CaptureTime(lines[k - 1]);
      ASSERT_GE(gap, 4s);
      pass_gaps += gap > kLongestLiveGap ? 1 : 0;
      const double expected_seconds =
          c.pace.interval
              ? *c.pace.interval
              : static_cast<double>(std::min(gap, kLongestLiveGap).count()) / c.pace.speed;
      const double seconds = std::chrono::duration<double>(begun[k] - begun[k - 1]).count();
      ASSERT_NEAR(seconds, expected_seconds, 1e-6) << "before line " << k + 1;
    }
    EXPECT_GE(pass_gaps, 2);  // the hours between passes are cut short
  }
}

TEST(AppendLive, StopsAfterAWholeLineWhenInterruptedAndAtAFailedWrite) {
  const std::string plain = GenerateLog(FourHundredLines());
  // The first dozen writes cover lines written whole and in two parts.
  for (std::size_t at = 1; at <= 12; ++at) {
    SCOPED_TRACE(::testing::Message() << "write " << at);
    RecordingOutput interrupted;
    interrupted.interrupt_at = at;
    const LiveSummary stopped = AppendLive(FourHundredLines(), LivePace{1000, {}}, interrupted);
    const std::string text = interrupted.Text();
    EXPECT_FALSE(stopped.write_failed);
    ASSERT_GE(interrupted.writes.size(), at);
    EXPECT_LE(interrupted.writes.size(), at + 1);  // at most the rest of the line
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(plain.starts_with(text));
    EXPECT_EQ(stopped.lines, std::count(text.begin(), text.end(), '\n'));

    RecordingOutput failing;
    failing.fail_at = at;
    const LiveSummary failed = AppendLive(FourHundredLines(), LivePace{1000, {}}, failing);
    EXPECT_TRUE(failed.write_failed);
    EXPECT_EQ(failing.writes.size(), at - 1);  // nothing after the failed write
  }
}

// ---------------------------------------------------------------------------------------------
// The program, as a user starts it to watch a viewer follow a pass.

// Started with the signals as a terminal's foreground job has them, whatever this test was
// started with.
int Spawn(std::vector<std::string> arguments) {
  std::vector<char*> argv;  // posix_spawn wants char*, which c_str() is not
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  sigset_t stopping;
  sigemptyset(&stopping);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&stopping, signal_number);
  }
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigdefault(&attributes, &stopping);
  posix_spawnattr_setsigmask(&attributes, &none);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GenlogLive, AppendsThePlainLogsLinesToAnExistingFileOrANewOne) {
  const std::string plain = GenerateLog(FourHundredLines());
  const struct {
    const char* name;
    std::optional<std::string> before;  // the log's contents; none: no log yet
    std::string line_end;               // what the run writes first
    bool another_run_appends = false;   // another live run holds the log
  } cases[] = {
      {"a new file", std::nullopt, ""},
      {"an earlier log", "20180303000000,earlier line\r\n", ""},
      // Where an earlier run was killed: the first new line must start a line of its own.
      {"an earlier log cut inside a line", "20180303000000,earl", "\r\n"},
      {"an earlier log cut between CR and LF", "20180303000000,earlier line\r", "\n"},
      {"a log another live run appends to", "20180303000000,earlier line\r\n", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir dir;
    const std::string log = c.before ? dir.Write("live.log", *c.before) : dir.Path("live.log");
    const int other_run = c.another_run_appends ? ::open(log.c_str(), O_WRONLY | O_APPEND) : -1;
    ASSERT_TRUE(other_run < 0 || ::flock(other_run, LOCK_EX | LOCK_NB) == 0);
    testing::Process run({ORLIN_RT_GENLOG, "--live", "--speed", "100000", "--seed", "5", "--lines",
                          "400", "-o", log},
                         dir);
    const testing::Outcome outcome = run.Wait();
    const int status = outcome.status;
    const std::string& message = outcome.err;
    if (other_run >= 0) {
      ::close(other_run);
      EXPECT_NE(status, 0);
      EXPECT_EQ(message, "orlin-rt-genlog: cannot write " + log +
                             ": it is being written by another program\n");
      EXPECT_EQ(testing::ReadFile(log), *c.before);
      continue;
    }
    ASSERT_EQ(status, 0) << message;
    EXPECT_TRUE(testing::ReadFile(log) == c.before.value_or("") + c.line_end + plain);
    // What goes where is said at once, lines after earlier ones said to be so.
    EXPECT_TRUE(
        message.starts_with("orlin-rt-genlog: appending 400 lines from 2018-03-03 live to " +
                            std::string(c.before ? "existing log " : "") + log +
                            ", at 100000 times the receiver's pace"))
        << message;
    EXPECT_EQ(message.find("ended inside a line") != std::string::npos, !c.line_end.empty())
        << message;
    // Some lines went out in two writes: the program counts them.
    EXPECT_NE(message.find("appended 400 lines to " + log + ", "), std::string::npos) << message;
    EXPECT_EQ(message.find(", 0 of them in two writes"), std::string::npos) << message;
  }
}

// Whether `log` grows to `size` bytes while the run goes on.
bool GrowsTo(const std::string& log, std::size_t size) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (testing::ReadFile(log).size() >= size) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(GenlogLive, RunsUntilASignalAndEndsWithAWholeLine) {
  const struct {
    const char* name;
    int signal_number;
    bool ignored_at_start;  // as nohup starts it: the signal must not end the run
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGHUP, as when its terminal is closed", SIGHUP, false},
      {"SIGHUP under nohup", SIGHUP, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir dir;
    const std::string log = dir.Path("live.log");
    std::vector<std::string> command{ORLIN_RT_GENLOG, "--live", "--interval", "0.02", "-o", log};
    if (c.ignored_at_start) {
      command.insert(command.begin(), {"/bin/sh", "-c", R"(trap '' HUP; exec "$0" "$@")"});
    }
    const pid_t pid = Spawn(command);
    ASSERT_GT(pid, 0);
    // Stopped once it has written a few lines, whichever write or pause it is in.
    ASSERT_TRUE(GrowsTo(log, 1000));
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    if (c.ignored_at_start) {
      EXPECT_TRUE(GrowsTo(log, testing::ReadFile(log).size() + 1000));
      ASSERT_EQ(kill(pid, SIGTERM), 0);
    }
    EXPECT_EQ(ExitStatus(pid), 0);
    const std::string text = testing::ReadFile(log);
    ASSERT_GE(text.size(), 1000u);
    EXPECT_TRUE(text.ends_with("\r\n"));
    GeneratorOptions endless;
    endless.days = 3;
    EXPECT_TRUE(GenerateLog(endless).starts_with(text));
  }
}

// One line before the first frame, so that a mistaken option or output shows at once.
TEST(GenlogOptions, SayAtTheStartWhatGoesWhere) {
  const testing::TempDir dir;
  const std::string log = dir.Path("new.log");
  const struct {
    std::vector<std::string> options;
    std::string first_line;  // follows the program's name
  } cases[] = {
      {{"--lines", "3", "-o", "-"}, "writing 3 lines from 2018-03-03 to standard output"},
      {{"--days", "1", "--start", "2020-02-29", "-o", log},
       "writing 1 day of passes from 2020-02-29 to " + log},
      {{"--lines", "1", "--days", "2", "-o", log},
       "writing 1 line over about 2 days from 2018-03-03 to " + log},
      // The log the rows above wrote.
      {{"--live", "--interval", "0", "--days", "1", "--lines", "2", "-o", log},
       "appending 2 lines over about 1 day from 2018-03-03 live to existing log " + log +
           ", without pauses"},
      {{"--live", "--interval", "0.001", "--lines", "1", "-o", "-"},
       "appending 1 line from 2018-03-03 live to standard output, a line every 0.001 s"},
      {{"--stations", "2", "--lines", "4", "-o", dir.Path("stations")},
       "writing the logs of 2 stations, cut from 4 lines from 2018-03-03, to " +
           dir.Path("stations") + "/station1/Orlinrttelemetry.log ... " + dir.Path("stations") +
           "/station2/Orlinrttelemetry.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    const testing::TempDir io;
    std::vector<std::string> arguments{ORLIN_RT_GENLOG};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    testing::Process genlog(arguments, io);
    const testing::Outcome outcome = genlog.Wait(10s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "orlin-rt-genlog: " + c.first_line);
  }
}

TEST(GenlogOptions, RefusesAWrongUsageWithStatusTwoNamingTheOption) {
  const testing::TempDir dir;
  const std::string log = dir.Path("never.log");
  const struct {
    std::vector<std::string> options;
    std::string message;  // follows the program's name
  } cases[] = {
      // A NaN pace or interval would make every pause NaN seconds long.
      {{"--live", "--speed", "nan"}, "--speed: expected a number from 0.001 to 1e+09, not nan"},
      {{"--live", "--speed", "0"}, "--speed: "},
      {{"--live", "--interval", "nan"}, "--interval: expected a number from 0 to 3600, not nan"},
      {{"--live", "--interval", "-inf"}, "--interval: "},
      {{"--speed", "2"}, "--speed requires --live"},
      {{"--start", "2018-02-30"}, "--start: expected a date YYYY-MM-DD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const testing::TempDir io;
    std::vector<std::string> arguments{ORLIN_RT_GENLOG};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"-o", log});
    testing::Process genlog(arguments, io);
    const testing::Outcome outcome = genlog.Wait(10s);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.rfind("orlin-rt-genlog: " + c.message, 0), 0u) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(log));
  }
}

}  // namespace
}  // namespace orlin::genlog
