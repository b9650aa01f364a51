// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outputs/atomic_file.h"
#include "decoding/line_decoding.h"
#include "decoding/telemetry_record.h"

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
  // Given the record's raw counts, a channel whose count is known reuses the text it had the last
  // time that count was formatted (the same count on the same channel always reads the same):
  // the same bytes, faster.
  void AppendRecord(std::string& out, const TelemetryRecord& record,
                    const RawCounts* counts = nullptr);

 private:
  struct CachedText {
    std::uint8_t length = 0;  // 0: not formatted yet
    char text[15];
  };
  void AppendValue(std::string& out, double value) const;

  char decimal_separator_;
  std::vector<CachedText> cache_;  // [channel * kTabulatedRawLimit + count]
};

// Writes records 0..RecordCount-1 of `table` to `path` through an AtomicFile, so an existing
// file is replaced only when the new one is complete. Returns a reason naming the path on failure.
[[nodiscard]] std::optional<std::string> WriteCsvFile(const std::string& path,
                                                      const RecordTable& table,
                                                      char decimal_separator,
                                                      const OutputOptions& options = {});

}  // namespace orlin
