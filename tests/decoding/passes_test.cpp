// SPDX-License-Identifier: MIT
#include "decoding/passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orlin {
namespace {

using ::testing::IsEmpty;
using Kind = PassEvent::Kind;

// Fields are counted on the proleptic calendar from 1970-01-01 with no time zone. One second
// before the epoch gives -1, and 2100-03-01 checks that the century year 2100 adds no leap day.
TEST(TimestampSeconds, CountsFromTheEpochByTheCalendar) {
  EXPECT_EQ(TimestampSeconds("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(TimestampSeconds("2018-03-03 12:34:56"), 1520080496);
  EXPECT_EQ(TimestampSeconds("2000-02-29 23:59:59"), 951868799);
  EXPECT_EQ(TimestampSeconds("1969-12-31 23:59:59"), -1);
  EXPECT_EQ(TimestampSeconds("2100-03-01 00:00:00"), 4107542400);
}

// Only the exact form "YYYY-MM-DD HH:MM:SS" with a real date and time is accepted. Wrong widths,
// separators or trailing space, hour 24, minute or second 60, month 0 or 13, day 0, April 31,
// February 29 in 2018 or 1900, and non-digits all give nullopt.
TEST(TimestampSeconds, ReadsNothingButAnExistingTimeInTheLogsForm) {
  for (const char* text :
       {"", "2018-03-03", "2018-03-03 12:34:5", "2018-03-03 12:34:567", "2018-03-03T12:34:56",
        "2018/03/03 12:34:56", "2018-3-03 12:34:56 ", "2018-03-03 24:00:00", "2018-03-03 12:60:00",
        "2018-03-03 12:00:60", "2018-00-03 12:00:00", "2018-13-03 12:00:00", "2018-02-29 12:00:00",
        "1900-02-29 12:00:00", "2018-04-31 12:00:00", "2018-03-00 12:00:00", "2018-03-0x 12:00:00",
        "-018-03-03 12:00:00"}) {
    EXPECT_EQ(TimestampSeconds(text), std::nullopt) << text;
  }
}

// A frame of a fixture: its time and the channels that differ from a quiet frame's.
struct Frame {
  std::string time;
  std::map<int, double> values{};
};

// A quiet frame has every channel at 0, uptime 1000, RSSI -120, channels 1 to 3 at 8 and both
// antennas at 1. It raises no event, so a case names only the channels it changes.
TelemetryRecord Record(const Frame& frame) {
  TelemetryRecord record;
  record.Timestamp = frame.time;
  record.Values.fill(0);
  record.Values[kUptimeChannel] = 1000;
  record.Values[kRssiChannel] = -120;
  record.Values[1] = record.Values[2] = record.Values[3] = 8;
  record.Values[42] = record.Values[43] = 1;  // DEPLOYED
  for (const auto& [channel, value] : frame.values) {
    record.Values[static_cast<std::size_t>(channel)] = value;
  }
  return record;
}

// What a case expects of a pass: its first and last frame and their times.
struct Span {
  // Indices of the pass's first and last frame, the timestamp text of each, and the span in
  // seconds between its readable times.
  long first;
  long last;
  std::string start;
  std::string end;
  std::int64_t duration;
  bool operator==(const Span&) const = default;
};

// One expected event. Channel is -1 for events tied to no channel, such as kNoFrames and
// kTimeGoesBack.
struct Seen {
  Kind kind;
  long index;
  int channel;
  std::string from;
  std::string to;
  std::optional<double> from_number{};  // a reboot's uptimes; none for the other kinds
  std::optional<double> to_number{};
  bool operator==(const Seen&) const = default;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a case expects of a pass's statistics; NaN where no frame of it had a number.
struct Stats {
  double rssi_min;
  double rssi_max;
  double battery_min;
  double temperature_max;
  // Channel of the highest temperature, or -1 when the pass read no temperature.
  int temperature_channel;
  bool operator==(const Stats& other) const {
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(rssi_min, other.rssi_min) && same(rssi_max, other.rssi_max) &&
           same(battery_min, other.battery_min) && same(temperature_max, other.temperature_max) &&
           temperature_channel == other.temperature_channel;
  }
};

// No RSSI and no temperature: a frame whose those channels all read NaN.
std::map<int, double> NoRssiNorTemperature() {
  // Sets RSSI and every panel and board temperature channel to NaN, leaving battery and the other
  // channels quiet.
  std::map<int, double> values{{kRssiChannel, kNaN}};
  for (const int channel : kPanelAndBoardTemperatureChannels) {
    values[channel] = kNaN;
  }
  return values;
}

// gtest calls these overloads to print values in failure messages, in place of raw bytes.
void PrintTo(const Stats& stats, std::ostream* out) {
  *out << "{RSSI " << stats.rssi_min << ".." << stats.rssi_max << ", battery " << stats.battery_min
       << ", temperature " << stats.temperature_max << " ch" << stats.temperature_channel << "}";
}
void PrintTo(const Span& span, std::ostream* out) {
  *out << "[" << span.first << ".." << span.last << " " << span.start << " - " << span.end << " "
       << span.duration << " s]";
}
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{" << static_cast<int>(seen.kind) << " @" << seen.index << " ch" << seen.channel << " "
       << seen.from << " -> " << seen.to << "}";
}

struct RuleCase {
  std::string name;
  // Largest gap in seconds between readable frame times that still keeps two frames in one pass.
  // With 120, a gap of 120 s joins and one of 121 s splits.
  double gap;
  std::vector<Frame> frames;
  std::vector<Span> passes;
  std::vector<Seen> events;
  std::vector<Stats> stats{};  // of each pass; empty: not checked
  Limits limits{};
  // Of each pass, its frames outside the limits; empty: none without limits, else not checked.
  std::vector<std::optional<long>> outside{};
};

void PrintTo(const RuleCase& rule_case, std::ostream* out) { *out << rule_case.name; }

const std::string kT0 = "2018-03-03 12:00:00";

// A gap of exactly a day splits a pass without an event, while a day and a second also adds
// kNoFrames. Uptime falling from 5000 to 3, or from 4 to 2 across passes, is a reboot. Unreadable
// times neither split nor time a pass, though a pass may start or end on one. In the limits case,
// channel 1 at 6.5 lies between red_low 6 and yellow_low 7 and so is yellow, 5 is red and 6 is
// yellow again. Frame 1's NaN keeps channel 1 yellow but is not counted as outside, which gives 3
// and 1.
const RuleCase kRuleCases[] = {
    {"an empty log", 120, {}, {}, {}},
    {"a single frame", 120, {{kT0}}, {{0, 0, kT0, kT0, 0}}, {}},
    {"a gap just at the limit joins",
     120,
     {{kT0}, {"2018-03-03 12:02:00"}},
     {{0, 1, kT0, "2018-03-03 12:02:00", 120}},
     {}},
    {"a gap just over the limit splits",
     120,
     {{kT0}, {"2018-03-03 12:02:01"}, {"2018-03-03 12:02:02"}},
     {{0, 0, kT0, kT0, 0}, {1, 2, "2018-03-03 12:02:01", "2018-03-03 12:02:02", 1}},
     {}},
    {"another gap",
     10,
     {{kT0}, {"2018-03-03 12:00:10"}, {"2018-03-03 12:00:21"}},
     {{0, 1, kT0, "2018-03-03 12:00:10", 10},
      {2, 2, "2018-03-03 12:00:21", "2018-03-03 12:00:21", 0}},
     {}},
    {"a gap of a day is no event, one of more is",
     120,
     {{kT0}, {"2018-03-04 12:00:00"}, {"2018-03-05 12:00:01"}},
     {{0, 0, kT0, kT0, 0},
      {1, 1, "2018-03-04 12:00:00", "2018-03-04 12:00:00", 0},
      {2, 2, "2018-03-05 12:00:01", "2018-03-05 12:00:01", 0}},
     {{Kind::kNoFrames, 2, -1, "2018-03-04 12:00:00", "2018-03-05 12:00:01"}}},
    {"a gap across a month and a leap day",
     120,
     {{"2020-02-28 23:59:00"}, {"2020-03-01 00:00:00"}},
     {{0, 0, "2020-02-28 23:59:00", "2020-02-28 23:59:00", 0},
      {1, 1, "2020-03-01 00:00:00", "2020-03-01 00:00:00", 0}},
     {{Kind::kNoFrames, 1, -1, "2020-02-28 23:59:00", "2020-03-01 00:00:00"}}},
    {"a reboot, seen between passes too",
     120,
     {{kT0, {{0, 5000}}},
      {"2018-03-03 12:00:01", {{0, 3}}},
      {"2018-03-03 12:00:02", {{0, 4}}},
      {"2018-03-03 13:00:00", {{0, 2}}}},
     {{0, 2, kT0, "2018-03-03 12:00:02", 2},
      {3, 3, "2018-03-03 13:00:00", "2018-03-03 13:00:00", 0}},
     {{Kind::kReboot, 1, 0, "5000", "3", 5000, 3}, {Kind::kReboot, 3, 0, "4", "2", 4, 2}}},
    {"time goes back and starts a pass",
     120,
     {{kT0}, {"2018-03-03 12:00:05"}, {"2018-03-03 12:00:04"}, {"2018-03-03 12:00:06"}},
     {{0, 1, kT0, "2018-03-03 12:00:05", 5},
      {2, 3, "2018-03-03 12:00:04", "2018-03-03 12:00:06", 2}},
     {{Kind::kTimeGoesBack, 2, -1, "2018-03-03 12:00:05", "2018-03-03 12:00:04"}}},
    {"an unreadable time neither starts nor ends a pass",
     120,
     {{kT0}, {"garbage"}, {"2018-03-03 12:00:30"}, {"2018-03-03 13:00:00"}, {"9999-99-99"}},
     {{0, 2, kT0, "2018-03-03 12:00:30", 30}, {3, 4, "2018-03-03 13:00:00", "9999-99-99", 0}},
     {}},
    {"a pass starting with an unreadable time lasts from its first readable one",
     120,
     {{"garbage"}, {kT0}, {"2018-03-03 12:00:30"}},
     {{0, 2, "garbage", "2018-03-03 12:00:30", 30}},
     {}},
    {"a NaN enters no statistic, in the first frame or later",
     120,
     {{kT0, {{26, kNaN}, {1, kNaN}, {15, kNaN}, {16, 5}, {17, 5}}},
      {"2018-03-03 12:00:01", {{26, -100}, {2, kNaN}, {3, 7.5}, {16, kNaN}, {31, 4}}},
      {"2018-03-03 12:00:02", {{26, -95}, {1, 7.25}, {15, kNaN}}}},
     {{0, 2, kT0, "2018-03-03 12:00:02", 2}},
     {},
     {{-100, -95, 7.25, 5, 16}}},
    {"a statistic without a number in its pass stays NaN, and the next pass counts afresh",
     120,
     {{kT0, NoRssiNorTemperature()},
      {"2018-03-03 12:00:01", NoRssiNorTemperature()},
      {"2018-03-03 13:00:00", {{26, -90}, {24, -2}}}},
     {{0, 1, kT0, "2018-03-03 12:00:01", 1},
      {2, 2, "2018-03-03 13:00:00", "2018-03-03 13:00:00", 0}},
     {},
     {{kNaN, kNaN, 8, kNaN, -1}, {-90, -90, 8, 0, 15}}},
    {"limit states change from frame to frame, across passes, and a NaN keeps its channel's",
     120,
     {{kT0, {{1, 6.5}, {2, 9.5}}},
      {"2018-03-03 12:00:01", {{1, kNaN}}},
      {"2018-03-03 12:00:02", {{1, 6.5}}},
      {"2018-03-03 12:00:03", {{1, 5}}},
      {"2018-03-03 13:00:00"},
      {"2018-03-03 13:00:01", {{1, 6}}}},
     {{0, 3, kT0, "2018-03-03 12:00:03", 3},
      {4, 5, "2018-03-03 13:00:00", "2018-03-03 13:00:01", 1}},
     {{Kind::kLimit, 0, 1, "", "yellow"},
      {Kind::kLimit, 0, 2, "", "yellow"},
      {Kind::kLimit, 1, 2, "yellow", "green"},
      {Kind::kLimit, 3, 1, "yellow", "red"},
      {Kind::kLimit, 4, 1, "red", "green"},
      {Kind::kLimit, 5, 1, "green", "yellow"}},
     {},
     {{{.channel = 1, .red_low = 6, .yellow_low = 7}, {.channel = 2, .yellow_high = 9}}},
     {3, 1}},
    {"a green or NaN first value makes no limit event, a NaN frame is not outside",
     120,
     {{kT0, {{1, kNaN}, {2, kNaN}}},
      {"2018-03-03 12:00:01", {{2, 10}}},
      {"2018-03-03 12:00:02", {{1, kNaN}}},
      {"2018-03-03 12:00:03", {{1, 5}}}},
     {{0, 3, kT0, "2018-03-03 12:00:03", 3}},
     {{Kind::kLimit, 1, 2, "", "red"},
      {Kind::kLimit, 2, 2, "red", "green"},
      {Kind::kLimit, 3, 1, "green", "red"}},
     {},
     {{{.channel = 1, .red_low = 6}, {.channel = 2, .red_high = 9}}},
     {2}},
};

class PassRules : public ::testing::TestWithParam<RuleCase> {};

// Each case's frames are fed in order with their indices. Passes must be numbered 1, 2, ... and
// their frame count must span first to last index.
TEST_P(PassRules, SplitsPassesAndSeesEvents) {
  const RuleCase& rule_case = GetParam();
  struct Collector : PassSink {
    std::vector<Span> passes;
    std::vector<Seen> events;
    std::vector<Stats> stats;
    std::vector<std::optional<long>> outside;
    void Pass(const PassSummary& pass) override {
      passes.push_back({pass.first_index, pass.last_index, pass.start, pass.end, pass.duration});
      outside.push_back(pass.frames_outside_limits);
      stats.push_back({pass.rssi_min, pass.rssi_max, pass.battery_min, pass.temperature_max,
                       pass.temperature_channel});
      EXPECT_EQ(pass.number, static_cast<int>(passes.size()));
      EXPECT_EQ(pass.frames, pass.last_index - pass.first_index + 1);
    }
    void Event(const PassEvent& event) override {
      events.push_back({event.kind, event.index, event.channel, event.from, event.to,
                        event.from_number, event.to_number});
    }
  } collector;
  PassSummarizer summarizer(collector, rule_case.gap, '.', rule_case.limits);
  for (std::size_t i = 0; i < rule_case.frames.size(); ++i) {
    summarizer.Add(Record(rule_case.frames[i]), static_cast<long>(i));
  }
  summarizer.Finish();
  EXPECT_EQ(collector.passes, rule_case.passes);
  EXPECT_EQ(collector.events, rule_case.events);
  if (!rule_case.stats.empty()) {
    EXPECT_EQ(collector.stats, rule_case.stats);
  }
  // Without limits or expected counts, every pass must report nullopt. With limits but no expected
  // counts, the outside values go unchecked.
  if (!rule_case.outside.empty() || rule_case.limits.empty()) {
    EXPECT_EQ(collector.outside, rule_case.outside.empty()
                                     ? std::vector<std::optional<long>>(collector.passes.size())
                                     : rule_case.outside);
  }
}

// Characters other than letters and digits become underscores, because gtest parameter names allow
// only those.
INSTANTIATE_TEST_SUITE_P(Fixtures, PassRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& test) {
                           std::string name;
                           for (const char c : test.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// A flag channel reads FAIL for any nonzero value, so going from 1 to 2 makes no event. An antenna
// channel reads STOWED at 0. index counts the frames after the leading quiet one, so a flag's FAIL
// event falls on index - 2 and its OK event on index.
TEST(PassSummarizer, SeesEveryFlagAndAntennaChangeByItsText) {
  std::vector<Frame> frames;
  std::vector<Seen> expected;
  long index = 0;
  frames.push_back({kT0});
  for (const int channel : kFailureFlagChannels) {
    frames.push_back({kT0, {{channel, 1}}});
    frames.push_back({kT0, {{channel, 2}}});  // still FAIL: no change
    frames.push_back({kT0});
    index += 3;
    expected.push_back({Kind::kChange, index - 2, channel, "OK", "FAIL"});
    expected.push_back({Kind::kChange, index, channel, "FAIL", "OK"});
  }
  for (const int channel : kAntennaChannels) {
    frames.push_back({kT0, {{channel, 0}}});
    frames.push_back({kT0});
    index += 2;
    expected.push_back({Kind::kChange, index - 1, channel, "DEPLOYED", "STOWED"});
    expected.push_back({Kind::kChange, index, channel, "STOWED", "DEPLOYED"});
  }
  // Two at once, in channel order, and a change across a pass boundary.
  frames.push_back({"2018-03-03 18:00:00", {{35, 1}, {43, 0}}});
  expected.push_back({Kind::kChange, index + 1, 35, "OK", "FAIL"});
  expected.push_back({Kind::kChange, index + 1, 43, "DEPLOYED", "STOWED"});

  struct Collector : PassSink {
    std::vector<Seen> events;
    void Pass(const PassSummary& /*pass*/) override {}
    void Event(const PassEvent& event) override {
      events.push_back({event.kind, event.index, event.channel, event.from, event.to,
                        event.from_number, event.to_number});
    }
  } collector;
  // Built with only the sink, relying on the constructor's defaults for gap and limits.
  PassSummarizer summarizer(collector);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    summarizer.Add(Record(frames[i]), static_cast<long>(i));
  }
  // Finish runs after the last Add so that the final frame's pass is closed.
  summarizer.Finish();
  EXPECT_EQ(collector.events, expected);
}

TEST(PassSummarizer, SummarizesEachPassesValues) {
  RecordTable table;
  const std::vector<Frame> frames = {
      {kT0, {{0, 10}, {26, -110.5}, {1, 7.9}, {15, 20}, {31, 25}}},
      {"2018-03-03 12:00:20", {{0, 30}, {26, -90.25}, {3, 7.5}, {21, 41}, {25, 41}}},
      {"2018-03-03 12:00:40", {{0, 50}, {26, -100}, {2, 7.75}, {27, 99}, {8, 99}}},
      // The next pass: every temperature below zero, the highest on the first channel read.
      {"2018-03-03 15:00:00",
       {{0, 60},
        {26, -95},
        {15, -3},
        {16, -3},
        {17, -5},
        {18, -4},
        {19, -9},
        {20, -8},
        {21, -7},
        {24, -6},
        {25, -5},
        {31, -4}}},
  };
  for (const Frame& frame : frames) {
    // Records are appended by incrementing RecordCount, so only slots 0 to 3 are loaded.
    table.records[static_cast<std::size_t>(table.RecordCount++)] = Record(frame);
  }
  // A slot beyond the loaded records belongs to no pass.
  table.records[4] = Record({"2018-03-03 15:00:01", {{26, 0}}});

  // The 20 s gaps keep frames 0 to 2 in one pass lasting 40 s. The gap to 15:00 starts a second
  // pass, but being under a day it raises no kNoFrames event. Uptime rises 10, 30, 50, 60, so
  // there is no reboot and no event at all.
  const PassList list = SummarizePasses(table);
  ASSERT_EQ(list.passes.size(), 2U);
  const PassSummary& first = list.passes[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.frames, 3);
  EXPECT_EQ(first.duration, 40);
  EXPECT_EQ(first.rssi_min, -110.5);
  EXPECT_EQ(first.rssi_max, -90.25);
  // The lowest battery reading among channels 1 to 3 is 7.5, from channel 3 in the second frame,
  // below 7.9 and 7.75.
  EXPECT_EQ(first.battery_min, 7.5);
  // The IHU and battery board temperatures are neither panel nor board temperatures.
  EXPECT_EQ(first.temperature_max, 41);
  // Channels 21 and 25 both read 41 in the same frame, and the tie goes to 21, the channel read
  // first. The 99s on channels 27 and 8 are not counted.
  EXPECT_EQ(first.temperature_channel, 21);
  EXPECT_EQ(first.uptime_start, 10);
  EXPECT_EQ(first.uptime_end, 50);
  const PassSummary& second = list.passes[1];
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.frames, 1);
  EXPECT_EQ(second.rssi_min, -95);
  EXPECT_EQ(second.rssi_max, -95);
  EXPECT_EQ(second.temperature_max, -3);
  // Channels 15 and 16 both read -3. Channel 15 is read first and so is reported, which shows the
  // highest value is found even when every reading is below zero.
  EXPECT_EQ(second.temperature_channel, 15);
  EXPECT_EQ(second.uptime_start, 60);
  EXPECT_EQ(second.uptime_end, 60);
  EXPECT_THAT(list.events, IsEmpty());
}

}  // namespace
}  // namespace orlin
