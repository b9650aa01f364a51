// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decoding/telemetry_record.h"
#include "viewer/chart/chart_adapter.h"

namespace orlin {

// Pen widths of series 1 in the chart's own unit: a hairline outline for bars, a thick line.
inline constexpr int kBarPenWidth = 1;
inline constexpr int kLinePenWidth = 30;

// The chart's width unit is the twip, the unit the window's layout is measured in: 1/20 of a
// point, 15 to a pixel at 96 dpi. So the line's 30 is a 2-pixel (1.5 pt) line, thick beside the
// bars' hairline, and no pen is thinner than one pixel, or a width of 1 would not show at all.
inline constexpr double kPenUnitsPerPixel = 15.0;
[[nodiscard]] double PenWidthPixels(int width);

// Categories per label and per tick mark when the chart must not space them itself:
//  - up to 100 records the chart spaces them (nullopt);
//  - above that, RecordCount/40 rounded to the nearest whole number, halves to the even one
//    (101 -> 3, 140 -> 4, 180 -> 4), so that about 40 labels fit under the chart;
//  - held in 16 bits as the chart takes it; a count too large for that (only a command-line plot
//    of more than 1.3 million records gets there) gets the largest 16-bit spacing.
[[nodiscard]] std::optional<std::int16_t> FixedCategorySpacing(std::int32_t record_count);
// Sets the chart's label and tick spacing for `count` categories by that rule.
void SetCategorySpacing(ChartAdapter& chart, std::int32_t count);

// A category label from a record's "YYYY-MM-DD HH:MM:SS" timestamp: the date (characters 1 to
// 10) when all days are loaded, else the time of day (characters 12 to 19). A timestamp too
// short for the range gives what it has of it, possibly nothing.
[[nodiscard]] std::string_view CategoryLabel(std::string_view timestamp, bool all_days);

// "time span: " & first & "->" & last timestamp; "time span: " alone when there is no record.
[[nodiscard]] std::string TimeSpanText(std::span<const TelemetryRecord> records);

// The shortest decimal text ("." separator) that reads back as exactly `value`; "inf", "-inf"
// and "nan" for the values that are not finite. Writes into `buffer` and returns a view of it.
inline constexpr int kDecimalTextMaxChars = 32;
[[nodiscard]] std::string_view DecimalText(double value, char (&buffer)[kDecimalTextMaxChars]);

// The value axis, bars and line alike: from the lowest to the highest finite value, with 5% of
// that span as room on either side. Bars rise from the bottom of the axis, so that a channel
// shows its shape whatever the sign of its values: RSSI, all of it between -120 and -90 dBm, is
// not a block hanging from 0. A constant channel gets 5% of its value on either side, at least
// 1; with no finite value the axis runs from 0 to 1. Values beyond kLargestAxisValue either way
// count as that far, which the chart can still show.
inline constexpr double kLargestAxisValue = 1e249;
struct ValueAxisRange {
  double lower;
  double upper;
};
[[nodiscard]] ValueAxisRange FitValueAxis(std::span<const double> values);

// The loaded records 0..RecordCount-1 of the viewer's table.
[[nodiscard]] std::span<const TelemetryRecord> LoadedRecords(const RecordTable& table);

// Plots `channel` (0..43) of every record, one category per record, through the chart's own
// operations in a fixed order: chart type, pen width, axis spacing, row count, then each row's
// value (the stored number, whatever the channel's display rule) and label. Returns the time span
// text shown below the chart.
std::string DrawChart(ChartAdapter& chart, std::span<const TelemetryRecord> records, int channel,
                      bool bars, bool all_days);
// The same over the loaded records of the viewer's table.
std::string DrawChart(ChartAdapter& chart, const RecordTable& table, int channel, bool bars,
                      bool all_days);

// For records appended to a chart that DrawChart filled with those before `first` and that has
// since got a row for each of the others: the category spacing for the new count, then the
// value and label of rows first+1 onward, as DrawChart would have set them; the rows before
// keep theirs. Returns the time span of all the records.
std::string DrawAddedRows(ChartAdapter& chart, std::span<const TelemetryRecord> records,
                          std::size_t first, int channel, bool all_days);

}  // namespace orlin
