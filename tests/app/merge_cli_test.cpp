// SPDX-License-Identifier: MIT
// orlin-rt-merge as a process: station names, the report, bad lines and an output that is a log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/log_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using ::testing::HasSubstr;
using testing::LogLine;
using testing::Outcome;
using testing::Process;
using testing::ReadFile;
using testing::TempDir;

// LC_ALL=C is set in this process and so passes to the child, which keeps the report's numbers
// such as 2.00 with a decimal point. The program's path is put in front of the arguments.
Outcome RunMerge(std::vector<std::string> arguments) {
  ::setenv("LC_ALL", "C", 1);
  TempDir io;
  arguments.insert(arguments.begin(), ORLIN_RT_MERGE);
  Process process(arguments, io);
  return process.Wait();
}

// Ends every line with CR LF, as the station logs do.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

TEST(MergeProgram, NamesStationsByFolderOrByNameAndReportsWhatEachAdded) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("north"));
  std::filesystem::create_directories(dir.Path("logs"));
  const std::string first = LogLine("20180303120000", 100);
  const std::string second = LogLine("20180303120005", 200);
  const std::string third = LogLine("20180303120010", 300);
  // north is named by its folder. south is named by the "south=" prefix, because its folder is
  // logs.
  const std::string north = dir.Write("north/rt.log", Lines({first, second}));
  // Its clock 2 s behind, and a LF alone at the end of each line.
  const std::string south =
      dir.Write("logs/rt.log", LogLine("20180303120003", 200) + "\n" + third + "\n");

  const Outcome merged = RunMerge(
      {"-o", dir.Path("merged.log"), "--report", dir.Path("report.csv"), north, "south=" + south});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.err, "");
  // north's 120005 line and south's 120003 line carry the same count, 200, 2 s apart, so they are
  // one shared frame. The merged log keeps a single copy, with south's time, between first and
  // third.
  EXPECT_EQ(ReadFile(dir.Path("merged.log")),
            Lines({first, LogLine("20180303120003", 200), third}));
  // Each station added 2 lines, 1 of them its own and 1 shared. The offsets are +2.00 s and -2.00
  // s, measured over 1 frame, and the merged row has 3 lines.
  EXPECT_EQ(ReadFile(dir.Path("report.csv")),
            "station;lines;only it;shared;conflicts;offset s;offset frames;\r\n"
            "north;2;1;1;0;2.00;1;\r\n"
            "south;2;1;1;0;-2.00;1;\r\n"
            "merged;3;2;1;0;;;\r\n");

  // With -o - the merged log goes to standard output. With no --report, a space-aligned table of
  // the same counts goes to standard error, and the unnamed south log is called logs after its
  // folder.
  const Outcome table = RunMerge({"-o", "-", north, south});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out, ReadFile(dir.Path("merged.log")));
  EXPECT_EQ(table.err,
            "station  lines  only it  shared  conflicts  offset s  offset frames\n"
            "north        2        1       1          0      2.00              1\n"
            "logs         2        1       1          0     -2.00              1\n"
            "merged       3        2       1          0\n");
}

// orlin-rt-genlog --stations writes a folder per station, which names it.
TEST(MergeProgram, MergesTheStationLogsTheGeneratorWrites) {
  TempDir dir;
  TempDir io;
  const Outcome generated =
      Process({ORLIN_RT_GENLOG, "--stations", "3", "--lines", "300", "--drop", "0.2",
               "--clock-offset", "3", "--bit-errors", "2", "-o", dir.Path("try")},
              io)
          .Wait();
  ASSERT_EQ(generated.status, 0) << generated.err;
  std::vector<std::string> arguments = {"-o", dir.Path("try.log"), "--report", "-"};
  for (const char* station : {"station1", "station2", "station3"}) {
    // The four options take arguments[0..3], so station 1 to 3 is at arguments[3 + station], that
    // is indices 4 to 6.
    arguments.push_back(dir.Path("try") + "/" + station + "/Orlinrttelemetry.log");
  }
  const Outcome merged = RunMerge(arguments);
  ASSERT_EQ(merged.status, 0) << merged.err;
  const auto lines = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  };
  for (int station = 1; station <= 3; ++station) {
    const std::string name = "station" + std::to_string(station);
    EXPECT_THAT(
        merged.out,
        HasSubstr(name + ";" + std::to_string(lines(ReadFile(arguments[3 + station]))) + ";"));
  }
  // Each station's two wrong frames conflict with the others' right ones, unless both missed it.
  EXPECT_THAT(merged.out, ::testing::ContainsRegex("\nmerged;[0-9]+;[0-9]+;[0-9]+;[3-6];"));
}

TEST(MergeProgram, StopsAtABadLineUnlessToldToSkipItAndNeverWritesOverALog) {
  TempDir dir;
  const std::string good = dir.Write("good.log", Lines({LogLine("20180303120000")}));
  const std::string log_text = Lines({LogLine("20180303120001", 200), "20180303120002,1,2",
                                      LogLine("2018-03-03", 300), LogLine("20180303120009", 400)});
  const std::string bad = dir.Write("bad.log", log_text);
  const std::string out = dir.Path("out.log");
  const std::string skipped = Lines(
      {LogLine("20180303120000"), LogLine("20180303120001", 200), LogLine("20180303120009", 400)});
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string said;
    bool written;
  };
  // The cases cover a bad line (status 1), skipping it (0), a missing input (1), an output that is
  // one of the inputs (1), and a negative --window (2, a usage error).
  const std::vector<Case> cases = {
      {{"-o", out, good, bad},
       1,
       "orlin-rt-merge: " + bad + ":2: line 2 has 3 fields; 48 are needed\n",
       false},
      {{"-o", out, "--skip-bad-lines", good, bad},
       0,
       "orlin-rt-merge: warning: " + bad +
           ":2: line 2 has 3 fields; 48 are needed; skipped\n"
           "orlin-rt-merge: warning: " +
           bad +
           ":3: line 3 has no capture time YYYYMMDDHHMMSS in "
           "field 0, so it cannot be put in time order; skipped\n"
           "orlin-rt-merge: skipped 2 bad lines\n",
       true},
      {{"-o", out, good, dir.Path("missing.log")}, 1, "missing.log: cannot read: ", false},
      {{"-o", bad, good, bad}, 1, "is the same file as the input", false},
      {{"-o", out, "--window", "-1", good}, 2, "--window", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::filesystem::remove(out);
    const Outcome outcome = RunMerge(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_THAT(outcome.err, HasSubstr(c.said));
    // Only the successful run may leave out.log; every failure leaves no output.
    EXPECT_EQ(std::filesystem::exists(out), c.written);
    if (c.written) {
      EXPECT_EQ(ReadFile(out), skipped);
    }
    // bad.log is unchanged, even in the case where -o names it.
    EXPECT_EQ(ReadFile(bad), log_text);
    // The folder holds good.log and bad.log, plus out.log when it was written, so 3 or 2 files.
    EXPECT_EQ(dir.FileCount(), c.written ? 3U : 2U) << "a temporary file left behind";
  }
}

}  // namespace
}  // namespace orlin
