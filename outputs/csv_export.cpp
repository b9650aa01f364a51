// SPDX-License-Identifier: MIT
#include "outputs/csv_export.h"

#include <cstring>

#include "outputs/atomic_file.h"

namespace orlin {

CsvFormatter::CsvFormatter(char decimal_separator)
    : decimal_separator_(decimal_separator),
      cache_(static_cast<std::size_t>(kChannelCount) * kTabulatedRawLimit) {}

std::string CsvFormatter::Header() {
  std::string header = "UTC;";
  for (const ChannelInfo& channel : ChannelTable) {
    header += channel.caption;
    header += ';';
  }
  header += "\r\n";
  return header;
}

void CsvFormatter::AppendValue(std::string& out, double value) const {
  char buffer[kTwoDecimalsMaxChars + 1];
  const int length = FormatTwoDecimals(value, decimal_separator_, buffer);
  buffer[length] = ';';
  out.append(buffer, static_cast<std::size_t>(length) + 1);
}

void CsvFormatter::AppendRecord(std::string& out, const TelemetryRecord& record,
                                const RawCounts* counts) {
  out += record.Timestamp;
  out += ';';
  // Two loops, so that a record without counts pays no test per channel.
  if (counts == nullptr) {
    for (const double value : record.Values) {
      AppendValue(out, value);
    }
  } else {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const double value = record.Values[channel];
      const int count = (*counts)[channel];
      if (count == kNoCount) {
        AppendValue(out, value);
        continue;
      }
      CachedText& cached = cache_[static_cast<std::size_t>(channel) * kTabulatedRawLimit +
                                  static_cast<std::size_t>(count)];
      if (cached.length == 0) {
        char buffer[kTwoDecimalsMaxChars + 1];
        const int length = FormatTwoDecimals(value, decimal_separator_, buffer);
        buffer[length] = ';';
        if (length + 1 > static_cast<int>(sizeof cached.text)) {
          out.append(buffer, static_cast<std::size_t>(length) + 1);
          continue;
        }
        std::memcpy(cached.text, buffer, static_cast<std::size_t>(length) + 1);
        cached.length = static_cast<std::uint8_t>(length + 1);
      }
      out.append(cached.text, cached.length);
    }
  }
  out += "\r\n";
}

std::optional<std::string> WriteCsvFile(const std::string& path, const RecordTable& table,
                                        char decimal_separator, const OutputOptions& options) {
  CsvFormatter formatter(decimal_separator);
  std::string content = CsvFormatter::Header();
  content.reserve(content.size() + static_cast<std::size_t>(table.RecordCount) * 320);
  for (int i = 0; i < table.RecordCount; ++i) {
    formatter.AppendRecord(content, table.records[static_cast<std::size_t>(i)]);
  }
  return WriteFileAtomically(path, content, options);
}

}  // namespace orlin
