// SPDX-License-Identifier: MIT
// orlin-rt-passes as a process. What an output or a log may be, and interruptions, are tested
// with the other programs' in cli_outputs_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/log_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::LogLine;
using ::testing::Not;
using testing::Outcome;
using testing::Process;
using testing::ReadFile;
using ::testing::StartsWith;
using testing::TempDir;

Outcome RunPasses(std::vector<std::string> arguments,
                  const std::string& program = ORLIN_RT_PASSES) {
  ::setenv("LC_ALL", "C", 1);  // the golden files have the decimal point
  TempDir io;
  arguments.insert(arguments.begin(), program);
  Process process(arguments, io);
  return process.Wait();
}

// The golden files were made once by this program and checked by eye against the sample, with
// the shipped limits that a build copies beside the program. To make them again after a
// deliberate change, from the repository's root:
//   LC_ALL=C build/app/orlin-rt-passes -o tests/app/data/passes_20180303.csv
//     samples/Orlinrttelemetry_20180303.log
//   LC_ALL=C build/app/orlin-rt-passes --events -o tests/app/data/events_20180303.csv
//     samples/Orlinrttelemetry_20180303.log
TEST(PassesProgram, WritesThePassesAndEventsOfTheTwoDaySample) {
  const Outcome passes = RunPasses({ORLIN_SAMPLE_LOG});
  EXPECT_EQ(passes.status, 0) << passes.err;
  EXPECT_EQ(passes.err, "");
  EXPECT_EQ(passes.out, ReadFile(ORLIN_GOLDEN_DIR "/passes_20180303.csv"));

  const Outcome events = RunPasses({"--events", ORLIN_SAMPLE_LOG});
  EXPECT_EQ(events.status, 0) << events.err;
  EXPECT_EQ(events.out, ReadFile(ORLIN_GOLDEN_DIR "/events_20180303.csv"));
}

TEST(PassesProgram, TakesTheGapAndTheDayAndWritesTheNamedFile) {
  TempDir dir;
  const std::string log =
      dir.Write("a.log", LogLine("20180303120000") + "\r\n" + LogLine("20180303120100") + "\r\n" +
                             LogLine("20180304120000") + "\r\n");
  const auto rows = [](const std::string& csv) {
    return std::count(csv.begin(), csv.end(), '\n') - 1;
  };
  EXPECT_EQ(rows(RunPasses({log}).out), 2);
  EXPECT_EQ(rows(RunPasses({"--gap", "59", log}).out), 3);
  EXPECT_EQ(rows(RunPasses({"--gap", "86400", log}).out), 1);
  EXPECT_EQ(rows(RunPasses({"--day", "2018-03-04", log}).out), 1);

  const Outcome written = RunPasses({"-o", dir.Path("passes.csv"), log});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadFile(dir.Path("passes.csv")), RunPasses({log}).out);
}

TEST(PassesProgram, SkipsABadLineOnlyWhenTold) {
  TempDir dir;
  const std::string log =
      dir.Write("a.log", LogLine("20180303120000") + "\r\n20180303120001,1,2\r\n" +
                             LogLine("20180303120002", 50) + "\r\n");
  const Outcome failed = RunPasses({log});
  EXPECT_EQ(failed.status, 1);
  EXPECT_THAT(failed.err, HasSubstr("orlin-rt-passes: " + log + ":2: line 2 has 3 fields"));

  // Every count of LogLine is above 0, so the shipped limits would add a red flag to each frame.
  const Outcome skipped = RunPasses({"--skip-bad-lines", "--events", "--no-limits", log});
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_THAT(skipped.err, HasSubstr("orlin-rt-passes: warning: " + log + ":2:"));
  EXPECT_THAT(skipped.err, HasSubstr("orlin-rt-passes: skipped 1 bad line\n"));
  EXPECT_THAT(skipped.err, Not(HasSubstr("orlin-rt-decode")));
  // The skipped line is no frame: the reboot is seen between the lines around it.
  EXPECT_EQ(skipped.out,
            "UTC;Event;Channel;From;To;\r\n"
            "2018-03-03 12:00:02;reboot;Uptime;103;53;\r\n");
}

TEST(PassesProgram, WarnsOfAnEmptyLogAndWritesTheHeader) {
  const Outcome empty = RunPasses({"/dev/null"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out,
            "Pass;Start;End;Duration s;Frames;RSSI Min;RSSI Max;Batt Min Volts;Temp Max;"
            "Temp Max Channel;Uptime Start;Uptime End;Frames Outside Limits;\r\n");
  EXPECT_THAT(empty.err, HasSubstr("orlin-rt-passes: warning: no line was decoded"));
}

TEST(PassesProgram, TakesTheLimitsOfTheFileGivenOrNone) {
  TempDir dir;
  // Total Batt Curr, stored as its count, reads 11, 31 and 111; every failure flag reads FAIL.
  const std::string log =
      dir.Write("a.log", LogLine("20180303120000", 0) + "\r\n" + LogLine("20180303120001", 20) +
                             "\r\n" + LogLine("20180303120002", 100) + "\r\n");
  const std::string limits = dir.Write(
      "limits.ini", "# the team's\nTotal Batt Curr = 10, 20, 100, 200\nExp 1 Failure = 0,,,0,\n");
  std::string flags;
  for (const char* flag :
       {"Exp 1 Failure", "Exp 2 Failure", "Exp 3 Failure", "Exp 4 Failure", "BATT I2C Failure",
        "PSU1 I2C Failure", "PSU2 I2C Failure", "Cmd TLM Resets"}) {
    flags += std::string("2018-03-03 12:00:00;limit;") + flag + ";;red;\r\n";
  }
  const struct {
    std::vector<std::string> options;
    std::string events;  // after the header
    std::string err;
    int status;
    std::string outside;  // the last field of the passes' row
  } cases[] = {
      // The shipped limits, as the build has them beside the program: every flag is red.
      {{}, flags, "", 0, "3"},
      // This file alone: its bad line named, the rest applied.
      {{"--limits", limits},
       "2018-03-03 12:00:00;limit;Total Batt Curr;;yellow;\r\n"
       "2018-03-03 12:00:01;limit;Total Batt Curr;yellow;green;\r\n"
       "2018-03-03 12:00:02;limit;Total Batt Curr;green;yellow;\r\n",
       "orlin-rt-passes: warning: " + limits + ":3: expected 4 limits separated by commas, not 5\n",
       0,
       "2"},
      // No limits: no events, and no count rather than a count that says all was green.
      {{"--no-limits"}, "", "", 0, ""},
      {{"--limits", dir.Path("none.ini")},
       "",
       "orlin-rt-passes: " + dir.Path("none.ini") + ": cannot read: No such file or directory\n",
       1,
       ""},
      {{"--limits", dir.Path("")},
       "",
       "orlin-rt-passes: " + dir.Path("") + ": cannot read: it is a folder\n",
       1,
       ""},
  };
  for (const auto& c : cases) {
    const std::string name = ::testing::PrintToString(c.options);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--events", log});
    const Outcome events = RunPasses(arguments);
    EXPECT_EQ(events.status, c.status) << name;
    EXPECT_EQ(events.out, c.status == 0 ? "UTC;Event;Channel;From;To;\r\n" + c.events : "") << name;
    EXPECT_EQ(events.err, c.err) << name;
    if (c.status == 0) {
      arguments.erase(arguments.end() - 2);  // the passes instead
      const std::string passes = RunPasses(arguments).out;
      EXPECT_THAT(passes, EndsWith(";" + c.outside + ";\r\n")) << name;
      EXPECT_EQ(std::count(passes.begin(), passes.end(), '\n'), 2) << name;
    }
  }
}

// A copy of the program in a folder of its own, so that no limits.ini of the build is beside it.
TEST(PassesProgram, LooksForLimitsBesideItThenInTheUsersFolderThenTheShippedOnes) {
  TempDir root;
  const auto folder = [&](const std::string& name) {
    std::filesystem::create_directories(root.Path(name));
    return root.Path(name);
  };
  const std::string program = folder("bin") + "/orlin-rt-passes";
  std::filesystem::copy_file(ORLIN_RT_PASSES, program);
  const std::string log = root.Write("a.log", LogLine("20180303120000") + "\r\n");
  // Each place's file makes another channel red in the one frame, so the event tells the place.
  folder("xdg/orlin-rt-viewer");
  folder("home/.config/orlin-rt-viewer");
  folder("share/orlin-rt-telemetry-decoder");
  root.Write("xdg/orlin-rt-viewer/limits.ini", "Total Batt Curr = 1e9, , ,\n");
  root.Write("home/.config/orlin-rt-viewer/limits.ini", "IHU Diagnostic = 1e9, , ,\n");
  root.Write("share/orlin-rt-telemetry-decoder/limits.ini", "Uptime = 1e9, , ,\n");
  const std::string xdg_folder = root.Path("xdg");
  const std::string home = root.Path("home");
  const std::string bin = root.Path("bin");  // holds no orlin-rt-viewer nor .config folder
  const struct {
    const char* place;
    std::string beside;      // the program folder's limits.ini, if any
    const char* xdg_config;  // XDG_CONFIG_HOME, or none
    std::string home;
    std::string channel;  // of the event
  } cases[] = {
      {"beside the program", "RSSI = 1e9, , ,\n", xdg_folder.c_str(), home, "RSSI"},
      {"XDG_CONFIG_HOME", "", xdg_folder.c_str(), home, "Total Batt Curr"},
      {"a relative XDG_CONFIG_HOME is none", "", "xdg", home, "IHU Diagnostic"},
      {"~/.config", "", nullptr, home, "IHU Diagnostic"},
      {"the shipped ones", "", bin.c_str(), bin, "Uptime"},
  };
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> saved_home = saved("HOME");
  const std::optional<std::string> saved_xdg = saved("XDG_CONFIG_HOME");
  const auto set = [](const char* name, const char* value) {
    value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root.Path("bin/limits.ini"));
    if (!c.beside.empty()) {
      root.Write("bin/limits.ini", c.beside);
    }
    set("HOME", c.home.c_str());
    set("XDG_CONFIG_HOME", c.xdg_config);
    const Outcome events = RunPasses({"--events", log}, program);
    EXPECT_EQ(events.status, 0) << c.place << ": " << events.err;
    EXPECT_EQ(events.out,
              "UTC;Event;Channel;From;To;\r\n2018-03-03 12:00:00;limit;" + c.channel + ";;red;\r\n")
        << c.place;
  }
  set("HOME", saved_home ? saved_home->c_str() : nullptr);
  set("XDG_CONFIG_HOME", saved_xdg ? saved_xdg->c_str() : nullptr);
}

TEST(PassesProgram, RefusesAWrongUsageWithStatusTwo) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;  // follows the program's name
  } cases[] = {
      {{}, "LOG is required"},
      {{"--gap", "-1", "/dev/null"}, "--gap: "},
      {{"--gap", "soon", "/dev/null"}, "--gap: "},
      // Every comparison with NaN is false: a NaN gap would split no pass at all.
      {{"--gap", "nan", "/dev/null"}, "--gap: expected a number from 0 to 1e+09, not nan"},
      {{"--gap", "-nan", "/dev/null"}, "--gap: "},
      {{"--gap", "inf", "/dev/null"}, "--gap: "},
      {{"--day", "3.3.2018", "/dev/null"}, "--day: "},
      {{"--follow", "/dev/null"}, "The following argument was not expected: --follow"},
      {{"-o"}, "--output: "},
      {{"--limits"}, "--limits: "},
      {{"--limits", "a.ini", "--no-limits", "/dev/null"}, "--limits excludes --no-limits"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunPasses(c.arguments);
    EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, StartsWith("orlin-rt-passes: " + c.message));
  }
}

}  // namespace
}  // namespace orlin
