// SPDX-License-Identifier: MIT
#include "viewer/chart/draw_chart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "decoding/line_decoding.h"
#include "tests/chart/recording_chart.h"
#include "tests/support/log_text.h"

namespace orlin {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using testing::RecordingChart;

// A record decoded from a log line at `time` (YYYYMMDDHHMMSS) whose fields are those of
// testing::LogLine, with some fields replaced.
TelemetryRecord Decoded(const std::string& time, const std::map<int, std::string>& fields = {}) {
  // Builds a log line: the time, three fixed fields and "x", then fields 5 up to kFieldsPerLine -
  // 1. Each of these is 2000 + field unless overridden, so field 9 is "2009".
  std::string line = time + ",A,7,103,x";
  for (int field = 5; field < kFieldsPerLine; ++field) {
    const auto it = fields.find(field);
    line += ',' + (it != fields.end() ? it->second : std::to_string(2000 + field));
  }
  TelemetryRecord record;
  int field_count = 0;
  // EXPECT is used rather than ASSERT because the helper returns a value. A failed decode reports
  // the line and still returns the record.
  EXPECT_TRUE(DecodeLine(line, record, field_count)) << line;
  return record;
}

// `count` records one second apart from 2018-03-03 12:00:00.
std::vector<TelemetryRecord> Records(int count) {
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < count; ++i) {
    char time[32];
    // The expected 14 characters are eight date digits and six time digits, so no field
    // overflowed.
    EXPECT_EQ(std::snprintf(time, sizeof time, "20180303%02d%02d%02d", 12 + i / 3600, (i / 60) % 60,
                            i % 60),
              14);
    records.push_back(Decoded(time));
  }
  return records;
}

// ---------------------------------------------------------------------------------------------
// The pure rules

TEST(FixedCategorySpacing, IsAutomaticUpTo100RecordsThenEveryFortiethRoundedHalfToEven) {
  // nullopt means the chart spaces its own labels. A number is the fixed step of records over 40,
  // rounded half to even, and capped to fit 16 bits.
  const struct {
    std::int32_t records;
    std::optional<int> spacing;
  } cases[] = {
      {0, std::nullopt},
      {1, std::nullopt},
      {100, std::nullopt},
      {101, 3},      // 2.525
      {140, 4},      // 3.5: a half, up to the even 4
      {180, 4},      // 4.5: a half, down to the even 4
      {220, 6},      // 5.5 -> 6
      {259, 6},      // 6.475
      {261, 7},      // 6.525
      {10001, 250},  // the largest log the window holds
      {1310660, 32766},
      {1310700, 32767},  // 32767.5 would round to 32768, which 16 bits cannot hold
      {std::numeric_limits<std::int32_t>::max(), 32767},
  };
  // The presence of a value is compared first, and the values are compared only when both sides
  // have one.
  for (const auto& c : cases) {
    const auto spacing = FixedCategorySpacing(c.records);
    EXPECT_EQ(spacing.has_value(), c.spacing.has_value()) << c.records << " records";
    if (spacing && c.spacing) {
      EXPECT_EQ(*spacing, *c.spacing) << c.records << " records";
    }
  }
}

TEST(CategoryLabel, IsTheTimeOfDayForOneDayAndTheDateForAllDays) {
  const struct {
    std::string_view timestamp;
    bool all_days;
    std::string_view label;
  } cases[] = {
      {"2018-03-03 06:12:40", false, "06:12:40"},
      {"2018-03-03 06:12:40", true, "2018-03-03"},
      // MakeTimestamp of a short field 0 keeps its separators: take what the range holds.
      {"2018-- ::", false, ""},
      {"2018-- ::", true, "2018-- ::"},
      {"2018-03-03 06:1:", false, "06:1:"},
      {"", false, ""},
      {"", true, ""},
  };
  // The label is the time part for one day and the date part for all days, cut by position, so a
  // short timestamp yields whatever characters that range holds.
  for (const auto& c : cases) {
    EXPECT_EQ(CategoryLabel(c.timestamp, c.all_days), c.label)
        << '"' << c.timestamp << "\" all_days=" << c.all_days;
  }
}

TEST(TimeSpanText, JoinsTheFirstAndLastTimestamps) {
  const auto records = Records(3);
  // The first and last timestamps are joined by "->". One record repeats its own time, and no
  // records leaves only the prefix.
  EXPECT_EQ(TimeSpanText(records), "time span: 2018-03-03 12:00:00->2018-03-03 12:00:02");
  EXPECT_EQ(TimeSpanText(std::span(records).first(1)),
            "time span: 2018-03-03 12:00:00->2018-03-03 12:00:00");
  EXPECT_EQ(TimeSpanText({}), "time span: ");
}

// from_chars must read back the exact double, and no comma may appear, whatever the locale.
TEST(DecimalText, ReadsBackAsExactlyTheSameNumber) {
  for (const double value : {0.0, -0.25, 0.1, 4095.0, 3.3000000000000003, -1.5e-300, 1e300,
                             std::numeric_limits<double>::max()}) {
    char buffer[kDecimalTextMaxChars];
    const std::string_view text = DecimalText(value, buffer);
    EXPECT_EQ(text.find(','), std::string_view::npos) << text;
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, value) << text;
  }
  char buffer[kDecimalTextMaxChars];
  // Infinity is written as "inf", and a whole number is written without a decimal point.
  EXPECT_EQ(DecimalText(std::numeric_limits<double>::infinity(), buffer), "inf");
  EXPECT_EQ(DecimalText(4095.0, buffer), "4095");
}

TEST(PenWidthPixels, MapsTwipsToPixelsAndNeverBelowOnePixel) {
  // Pen widths are in twips, at 15 to a pixel: 30 gives 2, 45 gives 3, and 1 or 0 is raised to the
  // one-pixel minimum.
  EXPECT_DOUBLE_EQ(PenWidthPixels(kLinePenWidth), 2.0);  // thick, not a 30-pixel smear
  EXPECT_DOUBLE_EQ(PenWidthPixels(kBarPenWidth), 1.0);   // 1/15 px would vanish
  EXPECT_DOUBLE_EQ(PenWidthPixels(45), 3.0);
  EXPECT_DOUBLE_EQ(PenWidthPixels(0), 1.0);
}

// The margin is 5% of the span on each side: 1 to 4 spans 3, so 0.15 either way gives 0.85 to
// 4.15. A constant gets 5% of its size, at least 1, so 3.3 gives 2.3 to 4.3. Non-finite values are
// dropped, no finite value gives 0 to 1, and huge values are clamped to kLargestAxisValue before
// the margin is added.
TEST(FitValueAxis, SpansTheValuesWithRoomOnBothSidesWhateverTheirSign) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<double> values;
    double lower;
    double upper;
  } cases[] = {
      // Not from 0: the bars' shape shows, which from 0 down was a solid block.
      {"all negative, as RSSI", {-120, -95.5, -90, -104}, -121.5, -88.5},
      {"all positive", {1, 4, 2.5}, 0.85, 4.15},
      {"mixed signs", {-3, 4, 0}, -3.35, 4.35},
      {"constant negative", {-100, -100}, -105, -95},
      {"constant, 5% less than 1", {3.3}, 2.3, 4.3},
      {"constant 0", {0, 0, 0}, -1, 1},
      {"large constant", {1e6}, 0.95e6, 1.05e6},
      {"not finite values left out", {kNaN, -2, kInf, 2, -kInf}, -2.2, 2.2},
      {"no finite value", {kNaN, kInf}, 0, 1},
      {"no value", {}, 0, 1},
      {"beyond what the axis shows",
       {-1e300, 1e300},
       -1.1 * kLargestAxisValue,
       1.1 * kLargestAxisValue},
  };
  for (const auto& c : cases) {
    const ValueAxisRange range = FitValueAxis(c.values);
    EXPECT_DOUBLE_EQ(range.lower, c.lower) << c.name;
    EXPECT_DOUBLE_EQ(range.upper, c.upper) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// DrawChart through the adapter

TEST(DrawChart, CallsTheChartInItsOrder) {
  // Two records drawn as bars with time-of-day labels.
  const auto records = Records(2);
  RecordingChart chart;
  DrawChart(chart, records, 9, /*bars=*/true, /*all_days=*/false);
  char first[kDecimalTextMaxChars];
  char second[kDecimalTextMaxChars];
  // The header calls come first: type, pen, automatic spacing (2 ≤ 100 records) and row count.
  // Then each row gets a cell at its 1-based row in column 1, then its data text, then its label.
  EXPECT_THAT(
      chart.calls,
      ElementsAre("type bar", "pen 1", "auto on", "rows 2", "cell 1 1",
                  "data " + std::string(DecimalText(records[0].Values[9], first)), "label 12:00:00",
                  "cell 2 1", "data " + std::string(DecimalText(records[1].Values[9], second)),
                  "label 12:00:01"));
}

// Pens are in twips: a line uses 30 and bars use 1.
TEST(DrawChart, SwitchesBetweenBarsWithPenWidth1AndALineWithPenWidth30) {
  const auto records = Records(5);
  RecordingChart chart;
  DrawChart(chart, records, 1, /*bars=*/false, true);
  EXPECT_EQ(chart.type, ChartType::kLine2d);
  EXPECT_EQ(chart.pen_width, 30);
  DrawChart(chart, records, 1, /*bars=*/true, true);
  EXPECT_EQ(chart.type, ChartType::kBar2d);
  EXPECT_EQ(chart.pen_width, 1);
}

// At 100 records the chart spaces itself. Above that, labels and ticks both take the fixed step:
// 101 gives 3, 140 gives 3.5 rounded to 4, and 180 gives 4.5 rounded to 4.
TEST(DrawChart, SpacesLabelsAndTicksItselfAbove100Records) {
  const struct {
    int records;
    bool automatic;
    int spacing;
  } cases[] = {{100, true, 0}, {101, false, 3}, {140, false, 4}, {180, false, 4}};
  for (const auto& c : cases) {
    RecordingChart chart;
    DrawChart(chart, Records(c.records), 9, true, true);
    EXPECT_EQ(chart.auto_spacing, c.automatic) << c.records;
    EXPECT_EQ(chart.row_count, c.records);
    if (c.automatic) {
      EXPECT_FALSE(chart.per_label.has_value()) << c.records;
      EXPECT_FALSE(chart.per_tick.has_value()) << c.records;
    } else {
      EXPECT_EQ(chart.per_label, c.spacing) << c.records;
      EXPECT_EQ(chart.per_tick, c.spacing) << c.records;
    }
  }
}

TEST(DrawChart, LabelsRowsWithTimesForOneDayAndDatesForAllDays) {
  // The two records fall on either side of midnight, so the time labels go backwards while the
  // date labels change.
  const std::vector<TelemetryRecord> records = {Decoded("20180303235959"),
                                                Decoded("20180304000001")};
  RecordingChart chart;
  DrawChart(chart, records, 0, true, /*all_days=*/false);
  EXPECT_THAT(chart.labels, ElementsAre("23:59:59", "00:00:01"));
  DrawChart(chart, records, 0, true, /*all_days=*/true);
  EXPECT_THAT(chart.labels, ElementsAre("2018-03-03", "2018-03-04"));
}

// The overridden fields sit four above the channel they feed, so field 37 is channel 33 and field
// 47 is channel 43.
TEST(DrawChart, PlotsTheStoredNumbersNotTheGridTexts) {
  // Channel 33 is shown in hex, 34 to 43 as OK/FAIL or STOWED/DEPLOYED; the chart gets the
  // stored numbers: the whole raw value, 0, or the raw count.
  const std::vector<TelemetryRecord> records = {
      Decoded("20180303120000", {{37, "4660"}, {38, "0"}, {39, "1"}, {46, "0"}, {47, "3"}}),
      Decoded("20180303120001", {{37, "255"}, {38, "2"}, {39, "0"}, {46, "1"}, {47, "0"}}),
  };
  const struct {
    int channel;
    std::vector<std::string> plotted;
  } cases[] = {
      {33, {"4660", "255"}},                    // not "1234", "FF"
      {34, {"0", "2"}},                         // not "OK", "FAIL"
      {35, {"1", "0"}},      {42, {"0", "1"}},  // not "STOWED", "DEPLOYED"
      {43, {"3", "0"}},
  };
  for (const auto& c : cases) {
    RecordingChart chart;
    DrawChart(chart, records, c.channel, true, false);
    EXPECT_EQ(chart.data, c.plotted) << "channel " << c.channel;
    // Every value must go into the first data column.
    EXPECT_FALSE(chart.data_outside_column_1);
  }
}

// Each plotted text must parse back to exactly the stored calibrated double.
TEST(DrawChart, PlotsCalibratedValuesExactly) {
  const auto records = Records(3);
  RecordingChart chart;
  DrawChart(chart, records, 9, false, false);
  for (std::size_t i = 0; i < records.size(); ++i) {
    double plotted = 0;
    const std::string& text = chart.data[i];
    std::from_chars(text.data(), text.data() + text.size(), plotted);
    EXPECT_EQ(plotted, records[i].Values[9]) << text;
  }
}

TEST(DrawChart, ReturnsTheTimeSpan) {
  RecordingChart chart;
  // 61 records span 60 seconds, so the last timestamp is one minute after the first.
  EXPECT_EQ(DrawChart(chart, Records(61), 9, true, false),
            "time span: 2018-03-03 12:00:00->2018-03-03 12:01:00");
}

TEST(DrawChart, WithNoRecordsLeavesTheChartEmpty) {
  RecordingChart chart;
  // With no records only the header calls are made, and no cell is touched.
  EXPECT_EQ(DrawChart(chart, std::span<const TelemetryRecord>(), 9, true, false), "time span: ");
  EXPECT_THAT(chart.calls, ElementsAre("type bar", "pen 1", "auto on", "rows 0"));

  // A default-constructed table has RecordCount 0, so it draws no rows.
  RecordTable empty_table;  // RecordCount 0
  RecordingChart table_chart;
  EXPECT_EQ(DrawChart(table_chart, empty_table, 9, false, true), "time span: ");
  EXPECT_EQ(table_chart.row_count, 0);
}

TEST(DrawChart, ShowsOnlyTheLoadedRecordsOfTheTable) {
  // A shorter load leaves an earlier log's records in the slots above RecordCount.
  RecordTable table;
  // Five records from an earlier load stay in slots 0 to 4, and only the first two are
  // overwritten.
  const auto earlier = Records(5);
  std::copy(earlier.begin(), earlier.end(), table.records.begin());
  table.records[0] = Decoded("20190101000000");
  table.records[1] = Decoded("20190101000007");
  // With RecordCount 2, slots 2 to 4 must neither become rows nor stretch the time span.
  table.RecordCount = 2;
  RecordingChart chart;
  EXPECT_EQ(DrawChart(chart, table, 9, true, true),
            "time span: 2019-01-01 00:00:00->2019-01-01 00:00:07");
  EXPECT_EQ(chart.row_count, 2);
  EXPECT_THAT(chart.labels, Each(std::string("2019-01-01")));
}

// ---------------------------------------------------------------------------------------------
// Records appended to a chart

TEST(DrawAddedRows, LeavesTheChartAsDrawChartOfAllTheRecordsWouldAndTouchesOnlyTheNewRows) {
  const struct {
    int before;
    int after;
  } cases[] = {{0, 3}, {2, 5}, {90, 101}, {101, 140}};
  for (const auto& c : cases) {
    const auto records = Records(c.after);
    RecordingChart whole;
    const std::string whole_span = DrawChart(whole, records, 9, true, false);

    RecordingChart grown;
    DrawChart(grown, std::span(records).first(static_cast<std::size_t>(c.before)), 9, true, false);
    // Growing these vectors to the final size stands for the rows the chart gains, so they line up
    // with the whole-chart recording.
    grown.data.resize(static_cast<std::size_t>(c.after));  // the rows the chart added
    grown.labels.resize(static_cast<std::size_t>(c.after));
    // Clearing the call log leaves only the calls that DrawAddedRows makes.
    grown.calls.clear();
    EXPECT_EQ(DrawAddedRows(grown, records, static_cast<std::size_t>(c.before), 9, false),
              whole_span);

    EXPECT_EQ(grown.data, whole.data) << c.before << " -> " << c.after;
    EXPECT_EQ(grown.labels, whole.labels) << c.before << " -> " << c.after;
    EXPECT_EQ(grown.auto_spacing, whole.auto_spacing) << c.before << " -> " << c.after;
    EXPECT_EQ(grown.per_label, whole.per_label) << c.before << " -> " << c.after;
    EXPECT_EQ(grown.per_tick, whole.per_tick) << c.before << " -> " << c.after;
    const auto first_cell =
        std::find_if(grown.calls.begin(), grown.calls.end(),
                     [](const std::string& call) { return call.starts_with("cell"); });
    ASSERT_NE(first_cell, grown.calls.end());
    // The first cell written is the first new row, 1-based, so 90 → 101 starts at "cell 91 1".
    EXPECT_EQ(*first_cell, "cell " + std::to_string(c.before + 1) + " 1");
    // Exactly one cell call per added record shows that the existing rows were left alone.
    EXPECT_EQ(std::count_if(grown.calls.begin(), grown.calls.end(),
                            [](const std::string& call) { return call.starts_with("cell"); }),
              c.after - c.before);
  }
}

}  // namespace
}  // namespace orlin
