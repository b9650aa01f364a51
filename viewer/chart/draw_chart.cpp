// SPDX-License-Identifier: MIT
#include "viewer/chart/draw_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace orlin {

// Turns telemetry records into the sequence of ChartAdapter calls that fills a one-series chart,
// and holds the small rules the chart code shares: pen widths in pixels, category spacing,
// category labels, decimal text and the fitted value axis. DrawChart sets type, pen width, spacing
// and row count before it writes any row through SetRows, so every cell it selects already exists.
// DrawAddedRows reuses the same spacing rule and row writer for rows appended later and leaves the
// earlier rows alone. Both cap the row count at the int32 maximum and return the time span of
// exactly those rows.
double PenWidthPixels(int width) { return std::max(1.0, width / kPenUnitsPerPixel); }

std::optional<std::int16_t> FixedCategorySpacing(std::int32_t record_count) {
  if (record_count <= 100) {
    return std::nullopt;
  }
  // Integer arithmetic, so that the halves (remainder 20) are exact.
  std::int32_t spacing = record_count / 40;
  const std::int32_t remainder = record_count % 40;
  // Rounds half to even: 101 is 2 remainder 21, so 3; 140 is 3 remainder 20 with 3 odd, so 4; 180
  // is 4 remainder 20 with 4 even, so it stays 4.
  if (remainder > 20 || (remainder == 20 && spacing % 2 != 0)) {
    ++spacing;
  }
  // Anything above 32767 is held at 32767 instead of wrapping when narrowed.
  return static_cast<std::int16_t>(
      std::min<std::int32_t>(spacing, std::numeric_limits<std::int16_t>::max()));
}

std::string_view CategoryLabel(std::string_view timestamp, bool all_days) {
  const std::size_t start = all_days ? 0 : 11;
  const std::size_t length = all_days ? 10 : 8;
  // substr shortens the length to what the timestamp has, so a 15-character timestamp gives a
  // 4-character time; one of 11 characters or fewer gives an empty label for the time of day.
  return start < timestamp.size() ? timestamp.substr(start, length) : std::string_view();
}

std::string TimeSpanText(std::span<const TelemetryRecord> records) {
  std::string text = "time span: ";
  if (!records.empty()) {
    text += records.front().Timestamp;
    text += "->";
    text += records.back().Timestamp;
  }
  return text;
}

std::string_view DecimalText(double value, char (&buffer)[kDecimalTextMaxChars]) {
  // Without a precision argument, to_chars writes the shortest form that round-trips. No
  // terminator is written; the view ends where writing stopped.
  const auto result = std::to_chars(buffer, buffer + kDecimalTextMaxChars, value);
  return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

namespace {

// Capped so that the row numbers and the loop counter in SetRows fit in int32.
std::int32_t RowCount(std::span<const TelemetryRecord> records) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(records.size(), std::numeric_limits<std::int32_t>::max()));
}

void SetRows(ChartAdapter& chart, std::span<const TelemetryRecord> records, std::int32_t first,
             std::int32_t count, int channel, bool all_days) {
  const auto index = static_cast<std::size_t>(channel);
  char buffer[kDecimalTextMaxChars];
  // The one buffer is rewritten for every row, so an adapter must copy the text it keeps before
  // the next SetCellData.
  for (std::int32_t i = first; i < count; ++i) {
    const TelemetryRecord& record = records[static_cast<std::size_t>(i)];
    // Chart rows count from 1 and series 1 is the only column, so record i goes to cell (i + 1,
    // 1).
    chart.SelectCell(i + 1, 1);
    chart.SetCellData(DecimalText(record.Values[index], buffer));
    chart.SetRowLabel(CategoryLabel(record.Timestamp, all_days));
  }
}

}  // namespace

void SetCategorySpacing(ChartAdapter& chart, std::int32_t count) {
  if (const auto spacing = FixedCategorySpacing(count)) {
    chart.SetAutoCategorySpacing(false);
    chart.SetCategoriesPerLabel(*spacing);
    chart.SetCategoriesPerTick(*spacing);
  } else {
    chart.SetAutoCategorySpacing(true);
  }
}

std::string DrawChart(ChartAdapter& chart, std::span<const TelemetryRecord> records, int channel,
                      bool bars, bool all_days) {
  chart.SetChartType(bars ? ChartType::kBar2d : ChartType::kLine2d);
  chart.SetSeriesPenWidth(bars ? kBarPenWidth : kLinePenWidth);
  const std::int32_t count = RowCount(records);
  SetCategorySpacing(chart, count);
  chart.SetRowCount(count);
  SetRows(chart, records, 0, count, channel, all_days);
  // The span is cut to the same capped count, so the text names the last plotted record.
  return TimeSpanText(records.first(static_cast<std::size_t>(count)));
}

std::string DrawAddedRows(ChartAdapter& chart, std::span<const TelemetryRecord> records,
                          std::size_t first, int channel, bool all_days) {
  const std::int32_t count = RowCount(records);
  SetCategorySpacing(chart, count);
  // A `first` at or past the count writes no row, but the spacing above is still updated for the
  // new count.
  SetRows(chart, records, static_cast<std::int32_t>(std::min<std::size_t>(first, count)), count,
          channel, all_days);
  return TimeSpanText(records.first(static_cast<std::size_t>(count)));
}

ValueAxisRange FitValueAxis(std::span<const double> values) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double value : values) {
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // Only true when no value was finite, since low starts at +infinity and high at -infinity.
  if (low > high) {
    return {0, 1};
  }
  // Clamping keeps high - low and the room finite.
  low = std::clamp(low, -kLargestAxisValue, kLargestAxisValue);
  high = std::clamp(high, -kLargestAxisValue, kLargestAxisValue);
  constexpr double kRoom = 0.05;
  // RSSI from -120 to -90 gets 1.5 of room, so -121.5 to -88.5; a constant 50 gets 2.5; a constant
  // 0 gets the minimum 1, so -1 to 1.
  const double room = low == high ? std::max(std::fabs(low) * kRoom, 1.0) : (high - low) * kRoom;
  return {low - room, high + room};
}

std::span<const TelemetryRecord> LoadedRecords(const RecordTable& table) {
  // A negative RecordCount counts as 0, and the span never runs past the records the vector holds.
  const std::size_t loaded =
      std::min(static_cast<std::size_t>(std::max(table.RecordCount, 0)), table.records.size());
  return std::span<const TelemetryRecord>(table.records.data(), loaded);
}

std::string DrawChart(ChartAdapter& chart, const RecordTable& table, int channel, bool bars,
                      bool all_days) {
  return DrawChart(chart, LoadedRecords(table), channel, bars, all_days);
}

}  // namespace orlin
