// SPDX-License-Identifier: MIT
#include "tools/log_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/line_decoding.h"
#include "decoding/log_reader.h"
#include "decoding/telemetry_record.h"

namespace orlin::genlog {
namespace {

using std::chrono::year;
using std::chrono::year_month_day;

// Records each day key once, in the order first added, so front() and back() of a time-ordered log
// are its first and last days.
class DayList : public DaySink {
 public:
  void AddDay(const std::string& day) override {
    // The linear search skips repeats: keys a, a, b give {a, b}.
    if (std::find(days.begin(), days.end(), day) == days.end()) {
      days.push_back(day);
    }
  }
  std::vector<std::string> days;
};

// Lines without their line ends; the test that checks the line ends sees the raw text.
std::vector<std::string_view> Lines(std::string_view text) {
  // Splits only at CR LF. Text whose tail has no CR LF records a test failure, and that tail is
  // dropped: "x\r\ny" gives {"x"} plus a failure.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "text ends without CR LF";
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// Splits at every comma and keeps empty fields, so n commas always give n + 1 fields: "a,,b" gives
// {"a", "", "b"}.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (std::size_t comma = line.find(','); comma != std::string_view::npos;
       comma = line.find(',', from)) {
    fields.push_back(line.substr(from, comma - from));
    from = comma + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

// Empty text is not all digits, so an empty field fails the checks that use this.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The day key DayKey makes of each line's first field, each key once, in the order the lines give
// them.
std::vector<std::string> DaysOf(const std::string& log) {
  DayList days;
  for (const std::string_view line : Lines(log)) {
    days.AddDay(DayKey(FirstField(line)));
  }
  return days.days;
}

// Only seed and days are set; the line count stays at the default, and the days decide how long
// the log is.
GeneratorOptions TenDays() {
  GeneratorOptions options;
  options.seed = 7;
  options.days = 10;
  return options;
}

// Ten days fill the viewer's table by about half, so the whole log decodes in one load.
class GeneratedLog : public ::testing::Test {
 protected:
  // The log is generated and decoded once for the whole suite; the tests share the heap objects,
  // which live until TearDownTestSuite.
  static void SetUpTestSuite() {
    log_ = new std::string(GenerateLog(TenDays()));
    table_ = new RecordTable;
    DayList days;
    // Decoding goes through the viewer's loader, so these tests also check that the generated text
    // is something it accepts.
    const std::optional<LoadError> error = DecodeLogText(*log_, *table_, days);
    ASSERT_FALSE(error.has_value()) << error->description;
  }
  static void TearDownTestSuite() {
    delete log_;
    delete table_;
  }
  static std::string* log_;
  static RecordTable* table_;
};
std::string* GeneratedLog::log_ = nullptr;
RecordTable* GeneratedLog::table_ = nullptr;

TEST_F(GeneratedLog, EveryLineIsAWellFormedFrameInTimeOrder) {
  // Checked first: without a final CR LF, Lines would report a failure and drop the last line.
  ASSERT_EQ(log_->substr(log_->size() - 2), "\r\n");
  const std::vector<std::string_view> lines = Lines(*log_);
  // Ten days at 4 to 6 passes of 90 to 150 lines put the count between 3600 and 9000.
  ASSERT_GT(lines.size(), 10u * 4 * 90);  // at least 4 passes a day of 8 minutes
  ASSERT_LT(lines.size(), 10u * 6 * 150);
  // Every line must decode to exactly one record.
  EXPECT_EQ(table_->RecordCount, static_cast<int>(lines.size()));
  std::string_view previous_time;
  for (const std::string_view line : lines) {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.find('\r'), std::string_view::npos);  // a lone CR inside a line
    const std::vector<std::string_view> fields = Fields(line);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(kFieldsPerLine));
    ASSERT_EQ(fields[0].size(), 14u);
    ASSERT_TRUE(AllDigits(fields[0]));
    // The timestamps have a fixed width of 14 digits, so string order is time order; previous_time
    // starts empty, so the first line always passes.
    EXPECT_GT(fields[0], previous_time);
    previous_time = fields[0];
    EXPECT_TRUE(AllDigits(fields[3]));
    // Fields from index 5 on are raw counts: at most four digits and no more than 4095, the
    // largest 12-bit value.
    for (int field = 5; field < kFieldsPerLine; ++field) {
      ASSERT_TRUE(AllDigits(fields[field])) << "field " << field;
      EXPECT_LE(fields[field].size(), 4u);
      EXPECT_LE(std::stoi(std::string(fields[field])), 4095) << "field " << field;
    }
  }
}

TEST_F(GeneratedLog, DecodedValuesArePlausible) {
  // Temperature sensors and gyros are now and then off and read 0, which these ranges include;
  // the battery voltages never are.
  const struct {
    int first_channel;
    int last_channel;
    double low;
    double high;
  } ranges[] = {
      {0, 0, 1, 1e9},           // uptime
      {1, 3, 3.7, 4.15},        // battery volts
      {4, 6, 0, 30},            // battery temperatures
      {7, 7, 0, 4095},          // total battery current, raw
      {8, 8, 0, 30},            // battery board
      {9, 14, 0, 6.5},          // panel volts
      {15, 20, -20, 40},        // panel temperatures
      {21, 21, 0, 30},          // PSU
      {22, 22, 0.8, 2},         // spin, rpm
      {23, 23, 120, 180},       // TX PA, mA
      {24, 25, 0, 30},          // TX, RX
      {26, 26, -122.5, -89.5},  // RSSI
      {27, 27, 0, 30},          // IHU
      {28, 29, -2, 2},          // X, Y rates
      {30, 30, 0, 12},          // Z rate: the spin, in degrees per second
      {31, 31, 0, 30},          // EXP4
      {32, 32, 150, 450},       // PSU current
      {33, 33, 0, 4095},        // diagnostic word
      {34, 43, 0, 1},           // failure and antenna flags
  };
  // Each channel of each range is checked against every record; ASSERT stops at the first value
  // out of range and names its channel and record.
  for (const auto& range : ranges) {
    for (int channel = range.first_channel; channel <= range.last_channel; ++channel) {
      for (int r = 0; r < table_->RecordCount; ++r) {
        const double value = table_->records[r].Values[channel];
        ASSERT_GE(value, range.low) << ChannelTable[channel].caption << ", record " << r;
        ASSERT_LE(value, range.high) << ChannelTable[channel].caption << ", record " << r;
      }
    }
  }
}

TEST_F(GeneratedLog, ShowsSunAndEclipseOnEachFaceAndRareFaults) {
  const int records = table_->RecordCount;
  // The fraction of records whose value on `channel` meets the predicate: 300 hits in 6000 records
  // give 0.05.
  const auto share = [&](int channel, auto predicate) {
    int hits = 0;
    for (int r = 0; r < records; ++r) {
      hits += predicate(table_->records[r].Values[channel]) ? 1 : 0;
    }
    return static_cast<double>(hits) / records;
  };
  for (int panel = 9; panel <= 12; ++panel) {  // the faces around the spin axis
    SCOPED_TRACE(ChannelTable[panel].caption);
    EXPECT_GT(share(panel, [](double v) { return v < 0.1; }), 0.2);  // eclipse
    EXPECT_GT(share(panel, [](double v) { return v > 3.5; }), 0.1);  // facing the sun
  }
  // Failure flags 34 to 41 may be set in fewer than 1% of records, while the antenna flags 42 and
  // 43 must read 1 in more than 99%.
  for (int flag = 34; flag <= 41; ++flag) {
    EXPECT_LT(share(flag, [](double v) { return v != 0; }), 0.01) << ChannelTable[flag].caption;
  }
  for (int antenna = 42; antenna <= 43; ++antenna) {
    EXPECT_GT(share(antenna, [](double v) { return v == 1; }), 0.99);
  }
  // Sensor-off zeros exist, so the viewer's zero guard has something to show.
  int zero_temperatures = 0;
  // Counts zero readings over the six channels 15 to 20, so the bound records * 6 / 100 is 1% of
  // all those readings: 6000 records give 36000 readings and a bound of 360.
  for (int r = 0; r < records; ++r) {
    for (int channel = 15; channel <= 20; ++channel) {
      zero_temperatures += table_->records[r].Values[channel] == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(zero_temperatures, 0);
  EXPECT_LT(zero_temperatures, records * 6 / 100);
}

// Identical options must give identical bytes, and changing only the seed must change the output.
TEST(GenerateLog, SameOptionsGiveTheSameBytesAndTheSeedMatters) {
  GeneratorOptions options;
  options.lines = 3000;
  const std::string first = GenerateLog(options);
  EXPECT_EQ(GenerateLog(options), first);
  options.seed = 2;
  EXPECT_NE(GenerateLog(options), first);
}

TEST(WriteLog, StreamsTheSameBytesAcrossChunks) {
  GeneratorOptions options;
  options.lines = 12000;  // several of the writer's 1 MiB chunks, the last one partial
  const std::string expected = GenerateLog(options);
  // More than 2 MiB (2 << 20 = 2097152 bytes) needs at least three 1 MiB chunks, the last of them
  // partial.
  ASSERT_GT(expected.size(), std::size_t{2} << 20);

  std::string written;
  int chunks = 0;
  // The callback appends each chunk and returns true so that writing goes on.
  ASSERT_TRUE(WriteLog(options, [&](std::string_view chunk) {
    written += chunk;
    ++chunks;
    return true;
  }));
  EXPECT_GE(chunks, 3);
  EXPECT_TRUE(written == expected) << "wrote " << written.size() << " bytes of " << expected.size();

  chunks = 0;
  // Returning false from the first chunk must stop WriteLog at once and make it return false.
  EXPECT_FALSE(WriteLog(options, [&](std::string_view) {
    ++chunks;
    return false;
  }));
  EXPECT_EQ(chunks, 1) << "nothing more after a failed write";
}

TEST(GenerateLog, LinesAndDaysSetLengthAndSpan) {
  // Starting on 31 December makes the span cross a year end, so day keys move from 2019 into 2020.
  const year_month_day start{year{2019}, std::chrono::December, std::chrono::day{31}};
  const struct {
    std::int64_t lines;
    int days;
    std::size_t expected_lines;  // 0: as many as the days hold
    std::string earliest_last_day;
    std::string latest_last_day;
  } cases[] = {
      {0, 3, 0, "2020-01-02", "2020-01-02"},
      {5000, 3, 5000, "2020-01-02", "2020-01-02"},  // about 14 passes a day
      {700, 0, 700, "2019-12-31", "2020-01-01"},    // 4 to 6 passes a day
      {1, 3, 1, "2019-12-31", "2019-12-31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.days << " days");
    GeneratorOptions options;
    options.start = start;
    options.lines = c.lines;
    options.days = c.days;
    const std::string log = GenerateLog(options);
    // expected_lines 0 skips the count check.
    if (c.expected_lines > 0) {
      EXPECT_EQ(Lines(log).size(), c.expected_lines);
    }
    const std::vector<std::string> days = DaysOf(log);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.front(), "2019-12-31");
    // Day keys are YYYY-MM-DD, so string comparison orders them by date.
    EXPECT_GE(days.back(), c.earliest_last_day);
    EXPECT_LE(days.back(), c.latest_last_day);
  }
}

TEST(ParseDate, AcceptsOnlyRealDaysInFourDigitYears) {
  EXPECT_EQ(ParseDate("2018-03-03"),
            (year_month_day{year{2018}, std::chrono::March, std::chrono::day{3}}));
  EXPECT_EQ(ParseDate("2020-02-29"),
            (year_month_day{year{2020}, std::chrono::February, std::chrono::day{29}}));
  // Each is rejected: 29 February of a non-leap year, month 13, month 0, a one-digit month, no
  // dashes, a year below 1000, a sign in the year, a letter in the day, or trailing space.
  for (const char* bad : {"2019-02-29", "2018-13-01", "2018-00-10", "2018-3-03", "20180303",
                          "0999-12-31", "+018-03-03", "2018-03-0x", "2018-03-03 ", ""}) {
    EXPECT_FALSE(ParseDate(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace orlin::genlog
