// SPDX-License-Identifier: MIT
#include "log_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "number_parsing.h"

namespace orlin {

std::string OpenErrorMessage(std::string_view path, const LoadError& error) {
  std::string text = "The following error with ";
  text += path;
  text += " occured: \r\nError # ";
  text += std::to_string(static_cast<int>(error.number));
  text += "\r\n";
  text += error.description;
  return text;
}

namespace {

// Appends characters [from, from+count) of `field`, clipped to its end.
void AppendPiece(std::string& out, std::string_view field, std::size_t from, std::size_t count) {
  if (from < field.size()) {
    out.append(field.substr(from, count));
  }
}

void BuildTimestamp(std::string_view field0, std::string& out) {
  out.clear();
  AppendPiece(out, field0, 0, 4);
  out += '-';
  AppendPiece(out, field0, 4, 2);
  out += '-';
  AppendPiece(out, field0, 6, 2);
  out += ' ';
  AppendPiece(out, field0, 8, 2);
  out += ':';
  AppendPiece(out, field0, 10, 2);
  out += ':';
  AppendPiece(out, field0, 12, 2);
}

void BuildDayKey(std::string_view field0, std::string& out) {
  out.clear();
  AppendPiece(out, field0, 0, 4);
  out += '-';
  AppendPiece(out, field0, 4, 2);
  out += '-';
  AppendPiece(out, field0, 6, 2);
}

// Channel reading a field, by field index; -1 for the unused fields 1, 2 and 4.
struct FieldMap {
  std::array<int, kFieldsPerLine> channel_of_field{};
  FieldMap() {
    channel_of_field.fill(-1);
    for (int c = 0; c < kChannelCount; ++c) {
      channel_of_field[ChannelTable[c].field] = c;
    }
  }
};
const FieldMap kFieldMap;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string MakeTimestamp(std::string_view field0) {
  std::string out;
  BuildTimestamp(field0, out);
  return out;
}

std::string DayKey(std::string_view field0) {
  std::string out;
  BuildDayKey(field0, out);
  return out;
}

std::string_view FirstField(std::string_view line) { return line.substr(0, line.find(',')); }

bool DecodeLine(std::string_view line, TelemetryRecord& record, int& field_count,
                RawCounts* counts) {
  // One pass over the bytes, into locals first, so that a short line changes nothing.
  std::array<double, kChannelCount> values;
  RawCounts kept;
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* comma = static_cast<const char*>(std::memchr(p, ',', line.size()));
  const std::string_view field0(p, static_cast<std::size_t>((comma ? comma : end) - p));
  int field = 1;
  while (comma != nullptr && field < kFieldsPerLine) {
    p = comma + 1;  // start of `field`
    const int channel = kFieldMap.channel_of_field[field];
    if (channel < 0) {
      comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
      ++field;
      continue;
    }
    const Conversion conversion = ChannelTable[channel].conversion;
    int count = 0;
    const char* q = p;
    while (q != end && IsDigit(*q) && q - p < 9) {
      count = count * 10 + (*q - '0');
      ++q;
    }
    if (q != p && (q == end || *q == ',' || *q == '\r')) {
      values[channel] = ConvertCount(conversion, count);
      kept[channel] = count < kTabulatedRawLimit ? static_cast<std::int16_t>(count) : kNoCount;
      comma =
          (q != end && *q == ',')
              ? q
              : static_cast<const char*>(std::memchr(q, ',', static_cast<std::size_t>(end - q)));
    } else {
      comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
      const char* field_end = comma ? comma : end;
      values[channel] = Convert(
          conversion, NumericValue(std::string_view(p, static_cast<std::size_t>(field_end - p))));
      kept[channel] = kNoCount;
    }
    ++field;
  }
  field_count = field;
  if (field < kFieldsPerLine) {
    return false;
  }
  BuildTimestamp(field0, record.Timestamp);
  record.Values = values;
  if (counts != nullptr) {
    *counts = kept;
  }
  return true;
}

std::optional<LoadError> DecodeLogText(std::string_view text, RecordTable& table, DaySink& days) {
  std::string day;
  std::string last_day;
  bool have_day = false;
  std::size_t pos = 0;
  int index = 0;
  while (true) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) {
      break;
    }
    const int line_number = index + 1;
    if (index >= kRecordSlots) {
      table.RecordCount = index;
      return LoadError{LoadErrorNumber::kTooManyLines,
                       "line " + std::to_string(line_number) + " is one too many: a log holds " +
                           std::to_string(kRecordSlots) + " lines at most",
                       line_number};
    }
    const std::string_view line = text.substr(pos, lf - pos);
    int fields = 0;
    if (!DecodeLine(line, table.slots[static_cast<std::size_t>(index)], fields)) {
      table.RecordCount = index;
      return LoadError{LoadErrorNumber::kShortLine,
                       "line " + std::to_string(line_number) + " has " + std::to_string(fields) +
                           (fields == 1 ? " field; " : " fields; ") +
                           std::to_string(kFieldsPerLine) + " are needed",
                       line_number};
    }
    BuildDayKey(FirstField(line), day);
    if (!have_day || day != last_day) {
      days.AddDay(day);
      last_day = day;
      have_day = true;
    }
    ++index;
    pos = lf + 1;
  }
  table.RecordCount = index;
  return std::nullopt;
}

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    return ReadStatus::kMissing;
  }
  if (std::filesystem::is_directory(status)) {
    reason = "it is a folder, not a file";
    return ReadStatus::kUnreadable;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return ReadStatus::kUnreadable;
  }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    reason = std::strerror(error);
    bytes.clear();
    return ReadStatus::kUnreadable;
  }
  return ReadStatus::kRead;
}

bool LoadLog(const std::string& path, RecordTable& table, LoadObserver& observer) {
  std::string bytes;
  std::string reason;
  if (ReadWholeFile(path, bytes, reason) == ReadStatus::kUnreadable) {
    observer.ReportOpenError(
        path, LoadError{LoadErrorNumber::kUnreadable, "the file cannot be read: " + reason, 0});
    return false;
  }
  if (auto error = DecodeLogText(bytes, table, observer)) {
    observer.ReportOpenError(path, *error);
    return false;
  }
  try {
    observer.RefreshAfterLoad();
  } catch (const std::exception& e) {
    observer.ReportOpenError(
        path, LoadError{LoadErrorNumber::kRefreshFailed,
                        std::string("the window could not show the log: ") + e.what(), 0});
    return false;
  }
  return true;
}

}  // namespace orlin
