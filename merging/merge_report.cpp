// SPDX-License-Identifier: MIT
#include "merging/merge_report.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "decoding/telemetry_record.h"

namespace orlin {

namespace {

constexpr std::size_t kColumns = 7;
using Row = std::array<std::string, kColumns>;

constexpr std::array<std::string_view, kColumns> kHeader = {
    "station", "lines", "only it", "shared", "conflicts", "offset s", "offset frames"};

// Empty when the station has no offset; otherwise the two-decimal text is written into a stack
// buffer and the returned length gives the string's size.
std::string Offset(const StationSummary& summary, char decimal_separator) {
  if (!summary.offset) {
    return {};
  }
  char text[kTwoDecimalsMaxChars];
  return {text,
          static_cast<std::size_t>(FormatTwoDecimals(*summary.offset, decimal_separator, text))};
}

// The merged total row leaves the offset-frames column empty.
Row RowOf(const StationSummary& summary, char decimal_separator, bool total) {
  return {summary.station,
          std::to_string(summary.lines),
          std::to_string(summary.only),
          std::to_string(summary.shared),
          std::to_string(summary.conflicts),
          Offset(summary, decimal_separator),
          total ? std::string() : std::to_string(summary.offset_frames)};
}

// Header first, then each station in report order, then the merged total last; the table and the
// CSV both use this order.
std::vector<Row> Rows(const MergeReport& report, char decimal_separator) {
  std::vector<Row> rows(1);
  std::copy(kHeader.begin(), kHeader.end(), rows.front().begin());
  for (const StationSummary& station : report.stations) {
    rows.push_back(RowOf(station, decimal_separator, false));
  }
  rows.push_back(RowOf(report.total, decimal_separator, true));
  return rows;
}

}  // namespace

std::string MergeReportTable(const MergeReport& report) {
  // The table always uses '.' whatever the locale.
  std::vector<Row> rows = Rows(report, '.');
  for (std::size_t row = 1; row < rows.size(); ++row) {
    std::string& offset = rows[row][5];
    // A station's missing offset shows as "-", but the last (merged) row keeps its offset cell
    // empty.
    offset = offset.empty() ? (row + 1 == rows.size() ? "" : "-") : offset;
  }
  std::array<std::size_t, kColumns> widths{};
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < kColumns; ++c) {
      // Widths include the header row, so a column is never narrower than its title.
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  std::string out;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
      const std::string padding(widths[c] - row[c].size(), ' ');
      // The first column is left-aligned with padding after it; every other column gets two
      // spaces, then padding, then its text, so it is right-aligned.
      line += c == 0 ? row[c] + padding : "  " + padding + row[c];
    }
    // Trailing padding is cut; a line of only spaces becomes empty, since npos + 1 wraps to 0.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string MergeReportCsv(const MergeReport& report, char decimal_separator) {
  std::string out;
  for (const Row& row : Rows(report, decimal_separator)) {
    for (const std::string& field : row) {
      // Fields are written as they are, with no quoting.
      out += field + ";";
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace orlin
