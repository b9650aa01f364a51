// SPDX-License-Identifier: MIT
#include "decoding/log_reader.h"

#include "decoding/line_decoding.h"

namespace orlin {

// Builds the message as text header, path, "Error # " with the enum's integer value, then the
// description, lines split by CR LF.
std::string OpenErrorMessage(std::string_view path, const LoadError& error) {
  std::string text = "The following error with ";
  text += path;
  text += " occured: \r\nError # ";
  text += std::to_string(static_cast<int>(error.number));
  text += "\r\n";
  text += error.description;
  return text;
}

TelemetryRecord* TableRecords::Slot(long /*number*/) {
  // Hands out the next unfilled slot, or nullptr once all kRecordSlots are used, which is how a
  // full table stops the stream.
  return next_ < kRecordSlots ? &table_.records[static_cast<std::size_t>(next_)] : nullptr;
}

bool TableRecords::Add(const TelemetryRecord& record, const RawCounts& /*counts*/,
                       long /*number*/) {
  ++next_;
  // The record's day goes to the sink only when it differs from the previous record's, so a run of
  // lines from one day adds it once; an empty last_day_ makes the first record always report.
  if (const std::string_view day = RecordDay(record); day != last_day_) {
    last_day_ = day;
    days_.AddDay(last_day_);
  }
  return true;
}

namespace {

// The rules of a load, whether the lines come from a file or from memory: each line into the
// next slot, and the first that does not go in ends the load.
std::optional<LoadError> DecodeLines(LineReader& reader, RecordTable& table, DaySink& days) {
  std::string last_day;
  // Records go into slot 0 upward, and the day starts empty so the first line's day is always
  // passed on.
  TableRecords records(table, 0, days, last_day);
  RecordStream stream(StreamOptions{}, records);
  stream.ReadLines(reader, {});
  const StreamStop& stop = stream.stop();
  // Sets RecordCount to the slots filled before the failing line, so an earlier log's slots are
  // never counted as this one's.
  const auto fail = [&](LoadErrorNumber number, std::string description) {
    table.RecordCount = records.end();
    return LoadError{number, std::move(description), static_cast<int>(stop.line)};
  };
  switch (stop.reason) {
    case StreamStop::Reason::kNone:
      table.RecordCount = records.end();
      return std::nullopt;
    case StreamStop::Reason::kShortLine:
      return fail(LoadErrorNumber::kShortLine, stop.text);
    case StreamStop::Reason::kLongLine:
      return fail(LoadErrorNumber::kLineTooLong, stop.text);
    // A full table, whether reported as no room or as a refusal, reads as one line too many.
    case StreamStop::Reason::kNoRoom:
    case StreamStop::Reason::kRefused:
      return fail(LoadErrorNumber::kTooManyLines,
                  "line " + std::to_string(stop.line) + " is one too many: a log holds " +
                      std::to_string(kRecordSlots) + " lines at most");
    case StreamStop::Reason::kUnreadable:
      // Slots already written belong to this file; with none written the earlier count stands.
      if (records.end() > 0) {
        table.RecordCount = records.end();
      }
      return LoadError{LoadErrorNumber::kUnreadable, "the file cannot be read: " + stop.text, 0};
  }
  // Reached only by a reason value outside the enumerators listed above.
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
  // Any status other than kOpen (kRefused has returned already) reads as empty text, so a missing
  // file loads as an empty log.
  LineReader reader = file.status() == InputFile::Status::kOpen ? LineReader(file.fd())
                                                                : LineReader(std::string_view());
  if (auto error = DecodeLines(reader, table, observer)) {
    observer.ReportOpenError(path, *error);
    return false;
  }
  // The table is filled by now; a throwing refresh still fails the load, as kRefreshFailed.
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
