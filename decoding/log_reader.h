// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decoding/line_reader.h"
#include "decoding/log_position.h"
#include "decoding/record_stream.h"
#include "decoding/telemetry_record.h"

namespace orlin {

// Failure numbers of a load, shown as "Error # n" in the open-error message.
enum class LoadErrorNumber : int {
  kUnreadable = 1,     // the file exists but cannot be read
  kShortLine = 2,      // a line has fewer than kFieldsPerLine fields
  kTooManyLines = 3,   // more lines than RecordTable has slots
  kRefreshFailed = 4,  // the window's after-load refresh threw
  kLineTooLong = 5,    // a line is longer than kMaxLineBytes
};

struct LoadError {
  LoadErrorNumber number;
  std::string description;  // our own words; names the 1-based line where there is one
  int line = 0;             // 1-based line of the failure, 0 when the failure has none
};

// The text of the "Open Error" message box, built here so every caller shows the same words.
[[nodiscard]] std::string OpenErrorMessage(std::string_view path, const LoadError& error);

// Receives the day of every decoded line. Adding a day the list holds already must change
// nothing; the reader passes each day at least once and skips repeats of the previous line's.
class DaySink {
 public:
  virtual ~DaySink() = default;
  virtual void AddDay(const std::string& day) = 0;
};

// What a load needs from the window. RefreshAfterLoad may throw a std::exception: the load then
// reports it as a failure of its own.
class LoadObserver : public DaySink {
 public:
  virtual void RefreshAfterLoad() = 0;
  virtual void ReportOpenError(std::string_view path, const LoadError& error) = 0;
};

// The records of a load, or of following, into the table's slots from `first` on, as long as
// there are slots. `days` hears of a record's day whenever it differs from the one before it,
// which `last_day` keeps from one stream to the next (empty: none yet, as no day key is empty).
class TableRecords final : public RecordSink {
 public:
  TableRecords(RecordTable& table, int first, DaySink& days, std::string& last_day)
      : table_(table), next_(first), days_(days), last_day_(last_day) {}
  TelemetryRecord* Slot(long number) override;
  bool Add(const TelemetryRecord& record, const RawCounts& counts, long number) override;
  // One past the last slot filled.
  [[nodiscard]] int end() const { return next_; }

 private:
  RecordTable& table_;
  int next_;
  DaySink& days_;
  std::string& last_day_;
};

// Decodes a whole log text into `table` from slot 0: one record per LF-terminated line, the
// piece after the last LF ignored. Afterwards RecordCount is the number of records stored: all
// lines on success, the lines before the failing one otherwise (so a failed load never leaves an
// earlier log's slots counted as this one's). Slots from RecordCount upward are left as they were.
// A line longer than kMaxLineBytes fails as kLineTooLong; once the table is full any further line
// fails as kTooManyLines, a too-long one included.
[[nodiscard]] std::optional<LoadError> DecodeLogText(std::string_view text, RecordTable& table,
                                                     DaySink& days);

// Reads the log at `path` into `table` by the rules of DecodeLogText, then runs the observer's
// RefreshAfterLoad. Every failure is reported through ReportOpenError and ends the load; a
// missing file loads as an empty one. Only a regular file is read (a FIFO or a device is
// refused as unreadable, without waiting on it), and in pieces: the load stops at the line that
// fails, so a huge file holds it up no longer than its first bad line. A file that cannot be
// opened leaves RecordCount as it was. Returns whether the load succeeded; on success `end`, when
// given, says where the load stopped reading (the file it read, the end of its last line), so a
// follower can go on from exactly there. A missing file ends at LogPosition{}.
bool LoadLog(const std::string& path, RecordTable& table, LoadObserver& observer,
             LogPosition* end = nullptr);

}  // namespace orlin
