// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "decoding/line_decoding.h"
#include "decoding/telemetry_record.h"
#include "outputs/atomic_file.h"

namespace orlin {

// The export's file name, written in the current working directory.
inline constexpr const char* kCsvFileName = "all_orlin_rt.csv";

// Lines of the semicolon-separated export: "UTC;" and the 44 captions, then per record the
// timestamp and every channel as "0.00" with the locale's separator. Every field ends with ";",
// every line with CR LF; nothing is quoted.
class CsvFormatter {
 public:
  explicit CsvFormatter(char decimal_separator);

  [[nodiscard]] static std::string Header();
  // Given the record's raw counts, a channel whose count is tabulated takes its text from a table
  // of every tabulated count's text, built once per separator and shared by every formatter (the
  // same count through the same conversion always reads the same): the same bytes, faster.
  void AppendRecord(std::string& out, const TelemetryRecord& record,
                    const RawCounts* counts = nullptr);

  // The text of one tabulated count, as 8 bytes that are copied whole: `length` of them count,
  // 0 when the text does not fit and is formatted each time instead. Seven characters hold every
  // count through the raw conversion ("4095.00") and nearly every other value a sensor gives;
  // a table half as large as one with room for the ";" stays in the cache far better.
  struct CountText {
    char text[7];
    std::uint8_t length;
  };

 private:
  char decimal_separator_;
  // Each channel's row of the shared table, kTabulatedRawLimit texts; set on the first record
  // with counts, so that an export without them never builds the table.
  std::array<const CountText*, kChannelCount> texts_{};
};

// Writes records 0..RecordCount-1 of `table` to `path` through an AtomicFile, so an existing
// file is replaced only when the new one is complete. Returns a reason naming the path on failure.
[[nodiscard]] std::optional<std::string> WriteCsvFile(const std::string& path,
                                                      const RecordTable& table,
                                                      char decimal_separator,
                                                      const OutputOptions& options = {});

}  // namespace orlin
