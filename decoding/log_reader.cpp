// SPDX-License-Identifier: MIT
#include "decoding/log_reader.h"

#include "decoding/line_decoding.h"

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

// The rules of a load, line by line, whether the lines come from a file or from memory.
std::optional<LoadError> DecodeLines(LineReader& reader, RecordTable& table, DaySink& days) {
  std::string last_day;
  bool have_day = false;
  int index = 0;
  const auto fail = [&](LoadErrorNumber number, std::string description) {
    table.RecordCount = index;
    return LoadError{number, std::move(description), static_cast<int>(reader.line_number())};
  };
  std::string_view line;
  while (true) {
    const LineReader::Status status = reader.Next(line);
    if (status == LineReader::Status::kEnd) {
      break;
    }
    if (status == LineReader::Status::kReadError) {
      // Slots already written belong to this file; with none written the earlier count stands.
      if (index > 0) {
        table.RecordCount = index;
      }
      return LoadError{LoadErrorNumber::kUnreadable, "the file cannot be read: " + reader.error(),
                       0};
    }
    const long line_number = reader.line_number();
    if (index >= kRecordSlots) {
      return fail(LoadErrorNumber::kTooManyLines,
                  "line " + std::to_string(line_number) + " is one too many: a log holds " +
                      std::to_string(kRecordSlots) + " lines at most");
    }
    if (status == LineReader::Status::kTooLong) {
      return fail(LoadErrorNumber::kLineTooLong, LongLineText(line_number));
    }
    int fields = 0;
    if (!DecodeLine(line, table.records[static_cast<std::size_t>(index)], fields)) {
      return fail(LoadErrorNumber::kShortLine, ShortLineText(line_number, fields));
    }
    // The day is the front of the timestamp just built; tell the sink only when it changes.
    const std::string_view day = RecordDay(table.records[static_cast<std::size_t>(index)]);
    if (!have_day || day != last_day) {
      last_day = day;
      days.AddDay(last_day);
      have_day = true;
    }
    ++index;
  }
  table.RecordCount = index;
  return std::nullopt;
}

}  // namespace

std::optional<LoadError> DecodeLogText(std::string_view text, RecordTable& table, DaySink& days) {
  LineReader reader(text);
  return DecodeLines(reader, table, days);
}

bool LoadLog(const std::string& path, RecordTable& table, LoadObserver& observer,
             LogPosition* end) {
  const InputFile file(path, /*regular_only=*/true);
  if (file.status() == InputFile::Status::kRefused) {
    observer.ReportOpenError(path, LoadError{LoadErrorNumber::kUnreadable,
                                             "the file cannot be read: " + file.reason(), 0});
    return false;
  }
  LineReader reader = file.status() == InputFile::Status::kOpen ? LineReader(file.fd())
                                                                : LineReader(std::string_view());
  if (auto error = DecodeLines(reader, table, observer)) {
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
  if (end != nullptr) {
    *end = file.status() == InputFile::Status::kOpen
               ? LogPosition{file.device(), file.inode(), reader.offset(), reader.line_number()}
               : LogPosition{};
  }
  return true;
}

}  // namespace orlin
