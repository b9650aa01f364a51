// SPDX-License-Identifier: MIT
#include "app/decode_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/log_text.h"
#include "tests/support/temp_dir.h"
#include "outputs/csv_export.h"
#include "decoding/line_reader.h"
#include "decoding/log_reader.h"

namespace orlin {
namespace {

using ::testing::HasSubstr;
using testing::LogText;
using testing::ReadFile;
using testing::TempDir;

// A DaySink that ignores every day it is given, since this test compares only the decoded rows and
// DecodeLogText needs a sink to call.
class NoDays : public DaySink {
 public:
  void AddDay(const std::string& /*day*/) override {}
};

class DecodeJobTest : public ::testing::Test {
 protected:
  // Each call replaces the inputs and clears the messages of the last run, so every check sees
  // only this run's diagnostics. A job whose output is still "all_orlin_rt.csv" writes to out.csv
  // in the temporary folder instead.
  int Run(std::vector<std::string> inputs, DecodeJob job = {}) {
    job.inputs = std::move(inputs);
    if (job.output == "all_orlin_rt.csv") {
      job.output = output_;
    }
    diagnostics_.str("");
    return RunDecodeJob(job, diagnostics_);
  }
  TempDir dir_;
  // Members are built in the order they are declared, so dir_ must come before output_, which asks
  // it for a path.
  std::string output_ = dir_.Path("out.csv");
  std::ostringstream diagnostics_;
};

TEST_F(DecodeJobTest, WritesWhatTheViewersExportWrites) {
  // The last piece has no line end. The run must still succeed, print nothing, and match the
  // viewer's own export of the same file.
  const std::string log = dir_.Write("a.log", LogText(300) + "2018030312,partial line");
  ASSERT_EQ(Run({log}), 0) << diagnostics_.str();
  EXPECT_EQ(diagnostics_.str(), "");

  RecordTable table;
  NoDays days;
  // This is the viewer's path: the text is decoded into a RecordTable and written with a point as
  // the decimal separator. Both CSVs are then compared byte for byte.
  ASSERT_FALSE(DecodeLogText(ReadFile(log), table, days).has_value());
  ASSERT_FALSE(WriteCsvFile(dir_.Path("viewer.csv"), table, '.').has_value());
  EXPECT_EQ(ReadFile(output_), ReadFile(dir_.Path("viewer.csv")));
}

TEST_F(DecodeJobTest, JoinsLogsInTheOrderGivenWithoutTheViewersLimit) {
  // a.log alone fills all kRecordSlots rows, and b.log adds 2 more, so the job has to write past
  // the table's slot count.
  const std::string a = dir_.Write("a.log", LogText(kRecordSlots, 4));
  const std::string b = dir_.Write("b.log", LogText(2, 3));
  DecodeJob job;
  job.decimal_separator = ',';
  ASSERT_EQ(Run({a, b}, job), 0);
  const std::string csv = ReadFile(output_);
  // One header line plus kRecordSlots + 2 rows: no row was dropped at the limit.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + kRecordSlots + 2);
  // a.log's rows (2018-03-04) come before b.log's (2018-03-03), so rows follow the order the logs
  // were given, not time order.
  EXPECT_LT(csv.find("2018-03-04 12:00:00;"), csv.find("2018-03-03 12:00:00;"));
  // decimal_separator ',' shows in the written value 103,00.
  EXPECT_THAT(csv, HasSubstr(";103,00;"));
}

TEST_F(DecodeJobTest, WarnsWhenNoLineWasDecodedAndStillSucceeds) {
  const struct {
    const char* name;
    std::string log;
    std::optional<std::string> day;
    bool skip_bad_lines;
    std::string warning;
  } cases[] = {
      {"a day no line has", LogText(3), "2018-03-05", false, "no line of the day 2018-03-05"},
      {"a file without a line end", "20180303120000,A,7", std::nullopt, false,
       "no line was decoded"},
      {"only short lines, skipped", "20180303,1,2\r\n", std::nullopt, true, "no line was decoded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeJob job;
    job.day = c.day;
    job.skip_bad_lines = c.skip_bad_lines;
    // Each case warns, yet still exits with 0 and writes a CSV that holds only its header.
    EXPECT_EQ(Run({dir_.Write("a.log", c.log)}, job), 0);
    EXPECT_THAT(diagnostics_.str(), HasSubstr("orlin-rt-decode: warning: " + c.warning +
                                              "; the CSV holds only its header\n"));
    EXPECT_EQ(ReadFile(output_), CsvFormatter::Header());
  }
}

TEST_F(DecodeJobTest, BadLineFailsNamingFileAndLineAndKeepsThePreviousOutput) {
  const std::string previous = dir_.Write("out.csv", "previous export");
  // One byte over kMaxLineBytes, which the messages below give as 1048576.
  const std::string too_long(kMaxLineBytes + 1, '7');
  const struct {
    std::string log;  // a path, or the text of a log to write
    std::string message;
  } cases[] = {
      {dir_.Write("short.log", LogText(4) + "20180303,1,2\r\n" + LogText(1)),
       ":5: line 5 has 3 fields; 48 are needed\n"},
      {dir_.Write("long.log", LogText(2) + too_long + "\r\n" + LogText(1)),
       ":3: line 3 is longer than 1048576 bytes\n"},
      // An endless input without an LF ends too.
      {"/dev/zero", ":1: line 1 is longer than 1048576 bytes\n"},
  };
  for (const auto& c : cases) {
    // Each case fails with status 1, and the message starts with the input's path and the line
    // number.
    EXPECT_EQ(Run({c.log}), 1);
    EXPECT_EQ(diagnostics_.str(), "orlin-rt-decode: " + c.log + c.message);
    EXPECT_EQ(ReadFile(previous), "previous export");
    // The folder holds out.csv, short.log and long.log; /dev/zero is outside it.
    EXPECT_EQ(dir_.FileCount(), 3u) << "no temporary file is left behind";
  }
}

// Chunks of a few lines or of a few MiB, split at many places: any number of jobs writes the
// bytes, messages and status of one.
TEST_F(DecodeJobTest, AnyNumberOfJobsDecodesAsOne) {
  const std::string too_long(kMaxLineBytes + 1, '7');
  const std::string short_line = "20180303,1,2\r\n";
  const struct {
    const char* name;
    std::vector<std::string> logs;
    std::optional<std::string> day;
    bool skip_bad_lines;
  } cases[] = {
      {"a byte order mark and a piece without LF",
       {"\xEF\xBB\xBF" + LogText(300) + "2018030312,partial line"},
       std::nullopt,
       false},
      {"short and blank lines skipped",
       {LogText(50) + short_line + LogText(40) + "\r\n" + LogText(30) + short_line},
       std::nullopt,
       true},
      {"a short line stops", {LogText(130) + short_line + LogText(40)}, std::nullopt, false},
      {"a line over 1 MiB skipped",
       {LogText(20) + too_long + "\r\n" + LogText(20) + short_line},
       std::nullopt,
       true},
      {"a line over 1 MiB stops",
       {LogText(20) + too_long + "\n" + LogText(5)},
       std::nullopt,
       false},
      {"a piece over 1 MiB without LF at the end", {LogText(7) + too_long}, std::nullopt, false},
      {"several logs, numbered each on its own",
       {LogText(90, 4) + short_line, "\xEF\xBB\xBF" + LogText(70, 5) + short_line + LogText(3),
        LogText(10, 3)},
       std::nullopt,
       true},
      {"a day of the second log",
       {LogText(40, 4), LogText(60, 5) + short_line},
       "2018-03-05",
       true},
      {"a day of no log", {LogText(40, 4), LogText(60, 5)}, "2018-03-07", false},
      {"an empty log among others", {"", LogText(40), ""}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> logs;
    for (std::size_t i = 0; i < c.logs.size(); ++i) {
      logs.push_back(dir_.Write("log" + std::to_string(i) + ".log", c.logs[i]));
    }
    DecodeJob job;
    job.day = c.day;
    job.skip_bad_lines = c.skip_bad_lines;
    // The output is removed first, so its existence afterwards reflects only this baseline run.
    std::filesystem::remove(output_);
    const int status = Run(logs, job);
    const std::string messages = diagnostics_.str();
    const bool written = std::filesystem::exists(output_);
    const std::string csv = written ? ReadFile(output_) : "";
    // A run writes the output exactly when it succeeds; a failed run leaves none behind.
    EXPECT_EQ(written, status == 0);
    const std::size_t files = dir_.FileCount();
    // The baseline used the default job. Here 2 and 7 jobs are tried with chunks of 97 bytes, 4096
    // bytes and three times kMaxLineBytes, so lines, byte order marks and bad lines fall across
    // chunk borders in many places.
    for (const unsigned jobs : {2u, 7u}) {
      for (const std::size_t chunk_bytes :
           {std::size_t{97}, std::size_t{4096}, kMaxLineBytes * 3}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs, chunks of " + std::to_string(chunk_bytes));
        job.jobs = jobs;
        job.chunk_bytes = chunk_bytes;
        std::filesystem::remove(output_);
        // Status, messages and bytes must equal the baseline's exactly.
        EXPECT_EQ(Run(logs, job), status);
        EXPECT_EQ(diagnostics_.str(), messages);
        ASSERT_EQ(std::filesystem::exists(output_), written);
        if (written) {
          EXPECT_EQ(ReadFile(output_), csv);
        }
        EXPECT_EQ(dir_.FileCount(), files) << "no temporary file is left";
      }
    }
  }
}

TEST_F(DecodeJobTest, ReadsFifosAndPipesAsFiles) {
  // More than a pipe holds at once, so the reader has to wait for the writer.
  const std::string text = LogText(2000);
  ASSERT_EQ(Run({dir_.Write("file.log", text)}), 0);
  const std::string from_file = ReadFile(output_);

  const std::string fifo = dir_.Path("fifo.log");
  // Opening a FIFO for writing blocks until a reader opens it. The writer therefore runs on its
  // own thread while Run reads.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
  EXPECT_EQ(Run({fifo}), 0) << diagnostics_.str();
  // The join comes after Run: the writer can only finish once the reader has drained the FIFO.
  writer.join();
  EXPECT_EQ(ReadFile(output_), from_file);

  // As the shell hands over <(zcat old.log.gz): a pipe named by /dev/fd.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A write to a pipe may take only part of the buffer, so the loop resumes at done. It stops on
  // an error instead of spinning.
  std::thread pipe_writer([&] {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  EXPECT_EQ(Run({"/dev/fd/" + std::to_string(ends[0])}), 0) << diagnostics_.str();
  pipe_writer.join();
  ::close(ends[0]);
  EXPECT_EQ(ReadFile(output_), from_file);
}

TEST_F(DecodeJobTest, MissingOrUnreadableInputFailsWithoutOutput) {
  const std::string good = dir_.Write("good.log", LogText(2));
  // dir_.Path("") names the temporary folder itself, which exists but cannot be read as a log.
  for (const std::string& bad : {dir_.Path("absent.log"), dir_.Path("")}) {
    EXPECT_EQ(Run({good, bad}), 1);
    EXPECT_THAT(diagnostics_.str(), HasSubstr(bad + ": cannot read"));
    // A bad second input means no output at all, even though the first input decoded.
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

TEST_F(DecodeJobTest, UnwritableOutputFails) {
  DecodeJob job;
  // The folders do not exist, so the output cannot be created. The message names the path.
  job.output = dir_.Path("no/such/folder/out.csv");
  EXPECT_EQ(Run({dir_.Write("a.log", LogText(2))}, job), 1);
  EXPECT_THAT(diagnostics_.str(), HasSubstr("no/such/folder/out.csv"));
}

}  // namespace
}  // namespace orlin
