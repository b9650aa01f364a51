// SPDX-License-Identifier: MIT
#include "merging/station_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "merging/frame_key.h"
#include "tests/support/log_text.h"
#include "tools/station_logs.h"

namespace orlin {
namespace {

using ::testing::HasSubstr;

// ---------------------------------------------------------------------------------------------
// Two stations, line by line

// A line of frame `frame` captured `second` seconds after 2018-03-03 12:00:00, with `tag` in the
// unused field 1; `changed` puts another value into field 10 while the uptime stays.
struct Line {
  // Seconds after 12:00:00; Text adds whole hours to 12, so 3661 gives 13:01:01.
  int second;
  // Picks the value handed to LogLine as 100 + 50 * frame, so all lines of one frame share it;
  // frames 0 and 1 get 100 and 150.
  int frame;
  // Goes into field 1, which the merge does not compare, so the output shows whose copy of a frame
  // was written.
  std::string tag = "A";
  bool changed = false;
};

std::string Text(const Line& line) {
  char time[32];
  // Builds the 14-digit capture time, e.g. second 61 gives 20180303120101; the count snprintf
  // returns is not needed.
  static_cast<void>(std::snprintf(time, sizeof time, "20180303%02d%02d%02d",
                                  12 + line.second / 3600, line.second / 60 % 60,
                                  line.second % 60));
  std::string text = testing::LogLine(time, 100 + 50 * line.frame);
  // Index 15 is just past the 14-digit time and its comma, so one character at the start of field
  // 1 is replaced by the tag.
  text.replace(15, 1, line.tag);
  if (line.changed) {
    // Only the first field that reads 110 changes; the commas on each side keep it from matching
    // part of a longer number.
    text.replace(text.find(",110,"), 5, ",999,");
  }
  return text;
}

std::string Log(const std::vector<Line>& lines) {
  std::string log;
  for (const Line& line : lines) {
    // Every line ends with CR LF, so the expected output of a case is built the same way as its
    // inputs.
    log += Text(line) + "\r\n";
  }
  return log;
}

// What one station's summary must show: lines only it supplied, lines also heard elsewhere,
// conflicting lines, and its clock offset, empty when it shares no frame.
struct StationExpectation {
  long only;
  long shared;
  long conflicts;
  std::optional<double> offset;
};

// One two-station case: both inputs, the exact output expected and each station's counts; in_a and
// in_b follow the order in which the logs are passed to Merge.
struct TwoStations {
  const char* name;
  std::vector<Line> a;
  std::vector<Line> b;
  std::vector<Line> merged;  // the lines written, in order
  StationExpectation in_a;
  StationExpectation in_b;
  const char* warning = "";  // in the messages; none when empty
};

// Runs MergeLogs with a window of `window` seconds, collecting the written bytes in `out` and the
// message stream in `messages`; the sink returns true, so writing never stops early.
MergeResult Merge(const std::vector<StationLog>& logs, std::string& out, std::string& messages,
                  std::int64_t window = 60) {
  MergeOptions options;
  options.window_seconds = window;
  std::ostringstream said;
  MergeResult result = MergeLogs(
      logs, options,
      [&out](std::string_view bytes) {
        out += bytes;
        return true;
      },
      &said);
  messages = said.str();
  return result;
}

TEST(MergeLogs, KeepsEachFrameOnceInTimeOrderAndCountsWhatEachStationAdded) {
  // In the clock case B's earlier receptions win and A's offset is +5, its own time minus the
  // other's; in the last case A shares frame 3 (10 vs 12, -2) and frame 1 (200 vs 200, 0), so its
  // offset is their mean, -1, and B's is +1.
  const std::vector<TwoStations> cases = {
      {"identical, the unused fields aside",
       {{0, 0}, {5, 1}},
       {{0, 0, "B"}, {5, 1, "B"}},
       {{0, 0}, {5, 1}},
       {0, 2, 0, 0.0},
       {0, 2, 0, 0.0}},
      {"disjoint", {{0, 0}}, {{5, 1, "B"}}, {{0, 0}, {5, 1, "B"}}, {1, 0, 0, {}}, {1, 0, 0, {}}},
      {"overlapping",
       {{0, 0}, {5, 1}},
       {{5, 1, "B"}, {10, 2, "B"}},
       {{0, 0}, {5, 1}, {10, 2, "B"}},
       {1, 1, 0, 0.0},
       {1, 1, 0, 0.0}},
      {"one uptime, another value: a conflict, both kept",
       {{0, 0}},
       {{1, 0, "B", true}},
       {{0, 0}, {1, 0, "B", true}},
       {1, 0, 1, {}},
       {1, 0, 1, {}}},
      {"a clock 5 s ahead: the earlier reception is kept",
       {{5, 0, "A"}, {10, 1}, {15, 2}},
       {{0, 0, "B"}, {5, 1, "B"}, {10, 2, "B"}},
       {{0, 0, "B"}, {5, 1, "B"}, {10, 2, "B"}},
       {0, 3, 0, 5.0},
       {0, 3, 0, -5.0}},
      {"60 s apart is still one frame",
       {{0, 0}},
       {{60, 0, "B"}},
       {{0, 0}},
       {0, 1, 0, -60.0},
       {0, 1, 0, 60.0}},
      {"61 s apart are two",
       {{0, 0}},
       {{61, 0, "B"}},
       {{0, 0}, {61, 0, "B"}},
       {1, 0, 0, {}},
       {1, 0, 0, {}}},
      {"a line far back in its log still meets the frames of its time",
       {{0, 0}, {200, 1}, {205, 2}, {10, 3}, {210, 4}},
       {{12, 3, "B"}, {200, 1, "B"}},
       {{0, 0}, {10, 3}, {200, 1}, {205, 2}, {210, 4}},
       {3, 2, 0, -1.0},
       {0, 2, 0, 1.0},
       "A:4: line 4 is 195 s older than line 3, more than the window"},
  };
  for (const TwoStations& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = Log(c.a);
    const std::string b = Log(c.b);
    std::string out;
    std::string messages;
    // The second member of each StationLog is the name the messages use, as the expected "A:4:"
    // warning shows.
    const MergeResult result = Merge({{"a", "A", a}, {"b", "B", b}}, out, messages);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(out, Log(c.merged));
    ASSERT_EQ(result.report.stations.size(), 2U);
    // A station's line count is its input's line count, and offset_frames counts its shared frames
    // only when an offset was found.
    const auto check = [](const StationSummary& got, const StationExpectation& want, long lines) {
      EXPECT_EQ(got.lines, lines);
      EXPECT_EQ(got.only, want.only);
      EXPECT_EQ(got.shared, want.shared);
      EXPECT_EQ(got.conflicts, want.conflicts);
      EXPECT_EQ(got.offset, want.offset);
      EXPECT_EQ(got.offset_frames, want.offset ? want.shared : 0);
    };
    check(result.report.stations[0], c.in_a, static_cast<long>(c.a.size()));
    check(result.report.stations[1], c.in_b, static_cast<long>(c.b.size()));
    const StationSummary& total = result.report.total;
    EXPECT_EQ(total.lines, static_cast<long>(c.merged.size()));
    // Every written line is either one station's alone or shared, so the two totals add up to the
    // lines written.
    EXPECT_EQ(total.only + total.shared, total.lines);
    // With two stations each conflict involves both, so the total equals station a's count, which
    // every case gives equal to b's.
    EXPECT_EQ(total.conflicts, c.in_a.conflicts);
    // An empty warning means the merge must say nothing at all.
    if (*c.warning == '\0') {
      EXPECT_EQ(messages, "");
    } else {
      EXPECT_THAT(messages, HasSubstr(c.warning));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Stations cut from generated frames

// The fields that make a frame, as text, and the capture time of a line.
std::string KeyText(std::string_view line) {
  // Field 0, the capture time, field 1 and fields 2 and 4 are left out; field 3 comes first, so
  // the key up to its first comma is the uptime that by_uptime groups by.
  std::string key;
  std::size_t start = 0;
  for (int field = 0; field < kFieldsPerLine; ++field) {
    // The last field has no comma after it: find gives npos and substr takes the rest of the line,
    // including any CR that getline left.
    const std::size_t end = line.find(',', start);
    if (field == 3 || field >= 5) {
      key.append(line.substr(start, end - start)).push_back(',');
    }
    start = end + 1;
  }
  return key;
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  // getline splits at LF only, so each line keeps its CR; KeyText then sees the same text for a
  // frame in the inputs and in the output.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(MergeLogs, ThreeGeneratedStationsGiveEveryFrameHeardOnceInTimeOrder) {
  // Options for drops, clock offsets and bit errors make the three stations differ in what they
  // heard, when and with what contents, as the checks below require.
  genlog::StationOptions options;
  options.frames.lines = 3000;
  options.frames.days = 0;
  options.stations = 3;
  options.drop = 0.3;
  options.clock_offset = 20;
  options.bit_errors = 15;
  const std::string frames = genlog::GenerateLog(options.frames);
  std::vector<std::string> logs(3);
  std::vector<StationLog> inputs;
  for (int s = 0; s < 3; ++s) {
    ASSERT_TRUE(genlog::WriteStationLog(options, s, 3000, [&](std::string_view bytes) {
      logs[static_cast<std::size_t>(s)] += bytes;
      return true;
    }));
    inputs.push_back({genlog::StationName(s), genlog::StationName(s), logs[s]});
  }
  // What the stations heard: the earliest capture time of each frame, and the frames of each
  // uptime.
  std::map<std::string, std::int64_t> heard;
  std::map<std::string, std::set<std::string>> by_uptime;
  for (const std::string& log : logs) {
    for (const std::string& line : Lines(log)) {
      const std::string key = KeyText(line);
      const std::int64_t time = *CaptureTime(FirstField(line));
      // emplace keeps an existing entry, so the min on the next line is what makes the value the
      // earliest time any station heard the frame.
      const auto [it, added] = heard.emplace(key, time);
      it->second = std::min(it->second, time);
      // Grouped by the uptime, the first key field, each set holds the distinct contents heard for
      // that uptime.
      by_uptime[key.substr(0, key.find(','))].insert(key);
    }
  }
  long conflicts = 0;
  for (const auto& [uptime, keys] : by_uptime) {
    // Every pair of different contents for one uptime is a conflict: n variants give n(n-1)/2, so
    // 3 variants give 3.
    conflicts += static_cast<long>(keys.size() * (keys.size() - 1) / 2);
  }
  // Makes sure the generated data exercises conflicts at all.
  ASSERT_GT(conflicts, 0);

  std::string out;
  std::string messages;
  const MergeResult result = Merge(inputs, out, messages);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(messages, "");
  std::set<std::string> written;
  // Capture times must be non-decreasing from one written line to the next.
  std::int64_t before = 0;
  for (const std::string& line : Lines(out)) {
    const std::string key = KeyText(line);
    const std::int64_t time = *CaptureTime(FirstField(line));
    // Each frame is written once, was heard by some station, and carries the earliest time any
    // station heard it.
    EXPECT_TRUE(written.insert(key).second) << "twice: " << line;
    EXPECT_EQ(heard.count(key), 1U) << "never heard: " << line;
    EXPECT_EQ(time, heard[key]) << "not the earliest reception: " << line;
    EXPECT_GE(time, before) << "out of time order: " << line;
    before = time;
  }
  EXPECT_EQ(written.size(), heard.size());
  // Every frame generated that a station wrote unchanged is there.
  long intact = 0;
  // Counts generated frames whose exact key reached the output; the bound of 2900 leaves room for
  // frames no station wrote unchanged.
  for (const std::string& line : Lines(frames)) {
    intact += written.count(KeyText(line)) == 1 ? 1 : 0;
  }
  EXPECT_GT(intact, 2900);
  EXPECT_EQ(result.report.total.conflicts, conflicts);
  EXPECT_EQ(result.report.total.lines, static_cast<long>(written.size()));
  // A station's conflicts: for each frame it heard, the other frames of that uptime.
  for (std::size_t s = 0; s < 3; ++s) {
    long own = 0;
    // Unlike the total, which counts each pair once, a station counts for each line it heard every
    // other variant of that uptime, so a pair heard by two stations counts for both.
    for (const std::string& line : Lines(logs[s])) {
      const std::string key = KeyText(line);
      own += static_cast<long>(by_uptime[key.substr(0, key.find(','))].size()) - 1;
    }
    EXPECT_EQ(result.report.stations[s].conflicts, own) << s;
  }
  // Each station's clock is off by its own offset: the differences between two of them.
  for (int s = 0; s < 3; ++s) {
    // Station s's offset averages its clock minus the others' over shared frames, so it must lie
    // between its differences to the two other stations.
    const genlog::StationCopy copy(options, s, 3000);
    const genlog::StationCopy next(options, (s + 1) % 3, 3000);
    const genlog::StationCopy last(options, (s + 2) % 3, 3000);
    const auto one = static_cast<double>(copy.clock_offset() - next.clock_offset());
    const auto other = static_cast<double>(copy.clock_offset() - last.clock_offset());
    const auto& offset = result.report.stations[static_cast<std::size_t>(s)].offset;
    ASSERT_TRUE(offset.has_value());
    EXPECT_GE(*offset, std::min(one, other));
    EXPECT_LE(*offset, std::max(one, other));
  }
}

}  // namespace
}  // namespace orlin
