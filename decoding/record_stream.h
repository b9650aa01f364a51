// SPDX-License-Identifier: MIT
// The one way through a log's lines that every reader takes: the programs, the viewer's load and
// following, and the day filter.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "decoding/line_decoding.h"
#include "decoding/line_reader.h"
#include "decoding/telemetry_record.h"

namespace orlin {

// What a stream does with a line it cannot hand out: one too short, or over kMaxLineBytes.
enum class BadLines {
  kStop,  // the first one ends the stream: the viewer, and the programs unless told otherwise
  kSkip,  // each is reported as skipped and the stream goes on (--skip-bad-lines)
};

struct StreamOptions {
  // Begins every message, so that a script's log tells which of its programs spoke.
  std::string program;
  // Only the lines whose DayKey is exactly this; the others are passed over without being
  // decoded, so they are never bad. A line too long to be read has no day and is bad all the same.
  std::optional<std::string> day;
  BadLines bad_lines = BadLines::kStop;
  // Fill the raw counts handed out with each record (the CSV's fast path); else they stay as
  // they were.
  bool counts = false;
};

// Why a stream stopped before the end of what it was given, for a caller that puts it in words
// of its own (the viewer's load error, the day filter's message).
struct StreamStop {
  enum class Reason {
    kNone,        // not stopped
    kShortLine,   // a line has fewer than kFieldsPerLine fields; or, taken undecoded, is blank
    kLongLine,    // a line is longer than kMaxLineBytes
    kUnreadable,  // a log could not be opened or read
    kNoRoom,      // the sink had no slot for the line (a full table)
    kRefused,     // the sink refused what it was handed (a failed write)
  };
  Reason reason = Reason::kNone;
  long line = 0;     // 1-based number of the line it stopped at; 0 when no line did
  std::string text;  // ShortLineText, LongLineText, or the system's words for kUnreadable
};

// Where a stream's records go.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The record line `number` is decoded into: a table's next slot, or one the sink keeps for
  // the purpose, so that no record is copied on its way. A line that fails leaves it as it was.
  // nullptr when there is room for no further line, whatever it holds: the stream stops there
  // (kNoRoom).
  virtual TelemetryRecord* Slot(long number) = 0;
  // Slot(number) now holds the record of line `number`, and `counts` its raw counts when the
  // options ask for them. False stops the stream after it (kRefused).
  virtual bool Add(const TelemetryRecord& record, const RawCounts& counts, long number) = 0;
};

// Where a stream's lines go when they are wanted as they are (the day filter copies them).
class RawLineSink {
 public:
  virtual ~RawLineSink() = default;
  // Line `number`, without its LF. False stops the stream after it (kRefused).
  virtual bool Take(std::string_view line, long number) = 0;
};

// Lines in, records out, by the rules every reader of logs keeps:
//  - a line is the text before its LF, numbered from 1 in its log; the piece after the last LF
//    is no line;
//  - with a day, only the lines of that day are handed out;
//  - a line with fewer than kFieldsPerLine fields, or longer than kMaxLineBytes, is bad: it
//    stops the stream, or is skipped, as the options say;
//  - a log that cannot be opened or read stops the stream;
//  - once stopped, a stream takes no further line.
// Given a place for messages, a stream says each of these there, in the words of every program:
//    PROGRAM: PATH:3: line 3 has 2 fields; 48 are needed
//    PROGRAM: warning: PATH:3: line 3 has 2 fields; 48 are needed; skipped
//    PROGRAM: PATH: cannot read: No such file or directory
// and Finish sums them up. Without one it is silent, and stop() tells the caller what it met.
//
// A stream keeps only its counts, its stop and one line's raw counts: what it reads is held by
// the LineReader, bounded by kMaxLineBytes, and what it makes by the sink. Lines may come from
// logs it opens itself, from a LineReader (a log's, or a piece of one read from its middle,
// numbered on from the lines before it), or one at a time from a follower; so a stream per
// piece could decode the pieces of one log side by side.
class RecordStream {
 public:
  RecordStream(StreamOptions options, RecordSink& records, std::ostream* messages = nullptr);
  // Hands out lines undecoded. A line needs only a day to be chosen by, so only a blank line,
  // which has none, is bad (kShortLine), whether or not a day is asked for.
  RecordStream(StreamOptions options, RawLineSink& lines, std::ostream* messages = nullptr);

  // Reads the log at `path`, any file that reads, a FIFO or a pipe included, to its end. Returns
  // whether the stream goes on; a file that cannot be opened is kUnreadable.
  bool ReadLog(const std::string& path);
  // Reads `lines`, of the log named `log`, to their end. `lines_before` is the number of lines
  // of the log before the first one `lines` hands out. Returns whether the stream goes on.
  bool ReadLines(LineReader& lines, std::string_view log, long lines_before = 0);
  // One line of `log` handed out elsewhere, such as by a LogFollower: a line without its LF, or
  // the number of one too long to be held. Return whether the stream goes on.
  bool Line(std::string_view log, std::string_view line, long number);
  bool TooLongLine(std::string_view log, long number);
  // `log` cannot be read, for a caller that reads it itself: stops the stream. Returns false.
  bool Unreadable(std::string_view log, std::string_view reason);

  // Counts the lines that `piece`, a stream of a part of the same input, took and skipped, as if
  // this stream had read them, so that Finish sums up the whole input.
  void CountAlso(const RecordStream& piece) {
    taken_ += piece.taken_;
    skipped_ += piece.skipped_;
  }

  // After the last line: says how many bad lines were skipped, and warns when none was handed
  // out; `empty_output` says what the program's output then is ("the chart is empty").
  void Finish(std::string_view empty_output) const;

  [[nodiscard]] bool stopped() const { return stop_.reason != StreamStop::Reason::kNone; }
  [[nodiscard]] const StreamStop& stop() const { return stop_; }
  // Records (or lines) handed out, and bad lines skipped.
  [[nodiscard]] long taken() const { return taken_; }
  [[nodiscard]] long skipped() const { return skipped_; }

 private:
  bool RawLine(std::string_view log, std::string_view line, long number);
  bool BadLine(std::string_view log, StreamStop::Reason reason, long number, std::string text);
  bool Stop(StreamStop::Reason reason, long number, std::string text = {});
  [[nodiscard]] bool OfTheDay(std::string_view line) const;

  StreamOptions options_;
  RecordSink* records_ = nullptr;  // one of these two
  RawLineSink* raw_ = nullptr;
  std::ostream* messages_;
  RawCounts counts_{};
  long taken_ = 0;
  long skipped_ = 0;
  StreamStop stop_;
};

}  // namespace orlin
