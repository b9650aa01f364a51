// SPDX-License-Identifier: MIT
// orlin-rt-decode --follow as a process, with the test appending to the log it follows.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::LogText;
using testing::Outcome;
using testing::Process;
using testing::ReadFile;
using ::testing::StartsWith;
using testing::TempDir;
using namespace std::chrono_literals;

// Longer than any of these runs takes on a loaded machine; a run that gets there has failed.
constexpr auto kLimit = 30s;

std::vector<std::string> Follow(const std::string& output, const std::string& log,
                                const std::vector<std::string>& options = {}) {
  std::vector<std::string> arguments{ORLIN_RT_DECODE, "--follow", "-o", output};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(log);
  return arguments;
}

// What the decoder makes of `log` without --follow: the CSV every follow of it must write.
std::string Decoded(const std::string& log) {
  const TempDir io;
  Process decode({ORLIN_RT_DECODE, "-o", "-", log}, io);
  return decode.Wait(kLimit).out;
}

std::string WithoutHeader(const std::string& csv) { return csv.substr(csv.find('\n') + 1); }

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Waits until `done` holds; false when it never does.
bool Eventually(const std::function<bool()>& done) {
  for (auto give_up = std::chrono::steady_clock::now() + kLimit;
       std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(10ms)) {
    if (done()) {
      return true;
    }
  }
  return false;
}

// -------------------------------------------------------------------------------------------
// Rows as lines arrive, until it is told to end

struct EndCase {
  std::string name;
  std::string id;     // the case's name in the test's name
  int signal_number;  // 0: ended by the timeout
  std::vector<std::string> options = {};
  // kEarlierCsvCutShort: an earlier run's CSV that ends inside a row, where it was stopped.
  enum class Output { kNewFile, kStandardOutput, kEarlierCsv, kEarlierCsvCutShort } output;
};

void PrintTo(const EndCase& end_case, std::ostream* out) { *out << end_case.name; }

class DecodeFollow : public ::testing::TestWithParam<EndCase> {};

// The log grows in pieces: one ends inside a line, one between its CR and LF, and the last
// leaves half a line that is never finished. The rows are those of the final file's complete
// lines, each once, after an earlier CSV's rows or a header of their own.
TEST_P(DecodeFollow, WritesTheRowOfEveryCompleteLineOnce) {
  const EndCase& c = GetParam();
  const TempDir dir;
  const std::string text = LogText(40);
  const std::size_t line = text.size() / 40;
  const std::string log = dir.Write("live.log", text.substr(0, 5 * line + 10));
  std::string earlier = Decoded(dir.Write("earlier.log", LogText(2, 9)));
  std::string output = dir.Path("out.csv");
  std::string message;
  if (c.output == EndCase::Output::kStandardOutput) {
    output = "-";
  } else if (c.output == EndCase::Output::kEarlierCsv) {
    dir.Write("out.csv", earlier);
  } else if (c.output == EndCase::Output::kEarlierCsvCutShort) {
    earlier.resize(earlier.size() - 20);
    dir.Write("out.csv", earlier);
    earlier += "\r\n";
    message = "orlin-rt-decode: " + output +
              " ended inside a row (an earlier run stopped there); its rows go on on a new line\n";
  }
  const TempDir io;
  Process decoder(Follow(output, log, c.options), io);
  const auto written = [&] {
    return output == "-" ? decoder.Output() : ReadFile(dir.Path("out.csv"));
  };
  // The lines already there are written first, and at once.
  ASSERT_TRUE(Eventually([&] { return written().find("12:00:04") != std::string::npos; }))
      << decoder.Errors();

  const std::size_t cr = text.find('\r', 20 * line) + 1;
  for (const auto& [from, to] : {std::pair{5 * line + 10, cr}, std::pair{cr, 30 * line},
                                 std::pair{30 * line, text.size() - 7}}) {
    Append(log, text.substr(from, to - from));
    std::this_thread::sleep_for(30ms);
  }
  if (c.signal_number != 0) {
    decoder.Signal(c.signal_number);
  }
  const Outcome outcome = decoder.Wait(kLimit);

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string rows = Decoded(log);
  EXPECT_EQ(written(), c.output == EndCase::Output::kEarlierCsv ||
                               c.output == EndCase::Output::kEarlierCsvCutShort
                           ? earlier + WithoutHeader(rows)
                           : rows);
  EXPECT_EQ(outcome.err, message);
}

const EndCase kEndCases[] = {
    {.name = "SIGTERM, into a new file",
     .id = "SigtermIntoANewFile",
     .signal_number = SIGTERM,
     .output = EndCase::Output::kNewFile},
    {.name = "SIGINT, to standard output",
     .id = "SigintToStandardOutput",
     .signal_number = SIGINT,
     .output = EndCase::Output::kStandardOutput},
    {.name = "the timeout, onto an earlier CSV",
     .id = "TimeoutOntoAnEarlierCsv",
     .signal_number = 0,
     .options = {"--follow-timeout", "2"},
     .output = EndCase::Output::kEarlierCsv},
    {.name = "SIGTERM, onto an earlier CSV that ends inside a row",
     .id = "SigtermOntoAnEarlierCsvCutShort",
     .signal_number = SIGTERM,
     .output = EndCase::Output::kEarlierCsvCutShort},
};

INSTANTIATE_TEST_SUITE_P(WaysToEnd, DecodeFollow, ::testing::ValuesIn(kEndCases),
                         [](const auto& test) { return test.param.id; });

// -------------------------------------------------------------------------------------------
// What becomes of the followed file

// Each change waits for the decoder to have dealt with the one before, as a reader of the
// output would see it.
TEST(DecodeFollowFile, GoesOnThroughTruncationDeletionAndTheReceiversNextLog) {
  const TempDir dir;
  const std::string log = dir.Path("Orlinrttelemetry20180303.log");
  const std::string next = dir.Path("Orlinrttelemetry20180304.log");
  const std::string out = dir.Path("out.csv");
  const TempDir io;
  Process decoder(Follow(out, log), io);
  const auto rows = [&] { return ReadFile(out); };
  // Whether the decoder has said `text` so many times.
  const auto said = [&](const std::string& text, int times = 1) {
    return Eventually([&] {
      const std::string errors = decoder.Errors();
      int found = 0;
      for (std::size_t at = 0; (at = errors.find(text, at)) != std::string::npos;
           at += text.size()) {
        ++found;
      }
      return found == times;
    });
  };
  ASSERT_TRUE(said(log + " is missing; waiting for it"));

  const std::vector<std::string> versions{LogText(3), LogText(2, 4), LogText(4, 7), LogText(1, 5)};
  std::string expected = Decoded(dir.Write("v0", versions[0]));
  const auto written_as_expected = [&] { return Eventually([&] { return rows() == expected; }); };
  Append(log, versions[0]);
  ASSERT_TRUE(written_as_expected()) << decoder.Errors();

  // Shorter, then longer: both rewritten in place, the same file all along.
  for (int version : {1, 2}) {
    std::ofstream(log, std::ios::binary | std::ios::trunc) << versions[version];
    expected += WithoutHeader(Decoded(dir.Write("v" + std::to_string(version), versions[version])));
    ASSERT_TRUE(written_as_expected()) << decoder.Errors();
    EXPECT_TRUE(said(log + " shrank, was rewritten or another file took its name; decoding it " +
                         "from its start",
                     version));
  }

  fs::remove(log);
  ASSERT_TRUE(said(log + " is missing; waiting for it", 2));
  Append(log, versions[3]);
  expected += WithoutHeader(Decoded(dir.Write("v3", versions[3])));
  ASSERT_TRUE(written_as_expected()) << decoder.Errors();
  EXPECT_TRUE(said("took its name; decoding it from its start", 3));

  Append(next, LogText(2, 6));
  expected += WithoutHeader(Decoded(next));
  ASSERT_TRUE(written_as_expected()) << decoder.Errors();
  EXPECT_TRUE(said("the receiver started a new log; following " + next));

  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.Wait(kLimit).status, 0);
  EXPECT_EQ(rows(), expected);
}

// Only a newer log of the receiver's pattern is the next one: never the output, never with a
// timeout of 0, which asks for what the one log holds now.
TEST(DecodeFollowFile, GoesOnlyToANewerLogOfTheReceiverThatIsNotItsOwnOutput) {
  const TempDir dir;
  const std::string older = dir.Write("Orlinrttelemetry20180303.log", LogText(2));
  const std::string newest = dir.Write("Orlinrttelemetry20180304.log", LogText(3, 5));
  const struct {
    std::string log;
    std::string output;
    std::string timeout;
  } cases[] = {
      {older, dir.Path("out.csv"), "0"},
      {newest, dir.Path("Orlinrttelemetry_all.log"), "0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const TempDir io;
    Process decoder(Follow(c.output, c.log, {"--follow-timeout", c.timeout}), io);
    const Outcome outcome = decoder.Wait(kLimit);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadFile(c.output), Decoded(c.log));
  }
}

// -------------------------------------------------------------------------------------------
// Bad lines, and what cannot be followed

TEST(DecodeFollowFile, StopsAtABadLineOrSkipsIt) {
  const TempDir dir;
  const std::string good = LogText(3);
  const std::size_t line = good.size() / 3;
  const std::string log =
      dir.Write("a.log", good.substr(0, 2 * line) + "2018,short\r\n" + std::string(1 << 21, 'x') +
                             "\r\n" + good.substr(2 * line));
  const std::string all_rows = Decoded(dir.Write("good.log", good));
  const std::string first_rows = Decoded(dir.Write("first.log", good.substr(0, 2 * line)));
  const struct {
    const char* name;
    std::vector<std::string> options;
    int status;
    std::string rows;
    std::string errors;
  } cases[] = {
      {"stops", {}, 1, first_rows, log + ":3: line 3 has 2 fields; 48 are needed\n"},
      {"skips",
       {"--skip-bad-lines"},
       0,
       all_rows,
       "warning: " + log + ":3: line 3 has 2 fields; 48 are needed; skipped\n" +
           "orlin-rt-decode: warning: " + log + ":4: line 4 is longer than 1048576 bytes; " +
           "skipped\norlin-rt-decode: skipped 2 bad lines\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir io;
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--follow-timeout", "0"});
    Process decoder(Follow(dir.Path(std::string(c.name) + ".csv"), log, options), io);
    const Outcome outcome = decoder.Wait(kLimit);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(ReadFile(dir.Path(std::string(c.name) + ".csv")), c.rows);
    EXPECT_EQ(outcome.err, "orlin-rt-decode: " + c.errors);
  }
}

TEST(DecodeFollowFile, RefusesWhatItCannotFollow) {
  const TempDir dir;
  const std::string log = dir.Write("a.log", LogText(2));
  const std::string other = dir.Write("b.log", LogText(2));
  const std::string missing = dir.Path("c.log");
  // An output another follower is appending to, as its lock shows.
  const std::string busy = dir.Write("busy.csv", "");
  const int other_follower = ::open(busy.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_EQ(::flock(other_follower, LOCK_EX | LOCK_NB), 0);
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"--follow", log, other}, 2, "--follow: follows one LOG, not 2"},
      {{"--follow", "--day", "2018-03-03", log}, 2, "--day excludes --follow"},
      {{"--follow-timeout", "1", log}, 2, "--follow-timeout requires --follow"},
      // Neither a NaN nor an endless timeout is a length of time to wait.
      {{"--follow", "--follow-timeout", "nan", log},
       2,
       "--follow-timeout: expected a number from 0 to 1e+09, not nan"},
      {{"--follow", "--follow-timeout", "inf", log}, 2, "--follow-timeout: expected a number"},
      {{"--jobs", "0", log}, 2, "--jobs: "},
      {{"--jobs", "nan", log}, 2, "--jobs: "},
      {{"--jobs", "-2", log}, 2, "--jobs"},
      {{"--follow", "-o", log, log}, 1, log + " is the same file as the input " + log},
      {{"--follow", "-o", missing, missing}, 1, missing + " is the same file as the input"},
      {{"--follow", "-o", "-", dir.Path("")}, 1, "cannot read: it is a folder, not a file"},
      {{"--follow", "-o", busy, log},
       1,
       "cannot write " + busy + ": it is being written by another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const TempDir io;
    std::vector<std::string> arguments{ORLIN_RT_DECODE};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Process decoder(arguments, io);
    const Outcome outcome = decoder.Wait(kLimit);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_THAT(outcome.err, HasSubstr(c.message));
    EXPECT_THAT(outcome.err, StartsWith("orlin-rt-decode: "));
  }
  ::close(other_follower);
  EXPECT_EQ(ReadFile(log), LogText(2));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadFile(busy), "");
}

}  // namespace
}  // namespace orlin
