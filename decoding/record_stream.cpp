// SPDX-License-Identifier: MIT
#include "decoding/record_stream.h"

#include <ostream>
#include <utility>

namespace orlin {

namespace {

// The message for a blank line handed out undecoded; such a line has no first field, so no day to
// be chosen by, and it is reported as kShortLine.
std::string BlankLineText(long line_number) {
  return "line " + std::to_string(line_number) + " is blank, so it holds no day";
}

}  // namespace

// Each constructor sets exactly one of records_ and raw_, leaving the other nullptr; Line tests
// raw_ to choose between decoding and passing the line on as it is.
RecordStream::RecordStream(StreamOptions options, RecordSink& records, std::ostream* messages)
    : options_(std::move(options)), records_(&records), messages_(messages) {}

RecordStream::RecordStream(StreamOptions options, RawLineSink& lines, std::ostream* messages)
    : options_(std::move(options)), raw_(&lines), messages_(messages) {}

bool RecordStream::ReadLog(const std::string& path) {
  if (stopped()) {
    return false;
  }
  // Not asking for a regular file lets a FIFO or a pipe be read the same way.
  const InputFile file(path, /*regular_only=*/false);
  if (file.status() != InputFile::Status::kOpen) {
    return Unreadable(path, file.reason());
  }
  LineReader lines(file.fd());
  return ReadLines(lines, path);
}

// Each line is numbered as lines_before plus the reader's own count, so a piece read from the
// middle of a log keeps the log's numbering. The loop also ends once something stops the stream (a
// refused sink, a full table or a bad line under kStop) and then returns false.
bool RecordStream::ReadLines(LineReader& lines, std::string_view log, long lines_before) {
  std::string_view line;
  while (!stopped()) {
    switch (lines.Next(line)) {
      case LineReader::Status::kLine:
        // The result is not needed here: the loop tests stopped() before reading the next line.
        Line(log, line, lines_before + lines.line_number());
        break;
      case LineReader::Status::kTooLong:
        // A skipped one is read past up to its LF by the reader's next call.
        TooLongLine(log, lines_before + lines.line_number());
        break;
      case LineReader::Status::kEnd:
        return true;
      case LineReader::Status::kReadError:
        return Unreadable(log, lines.error());
    }
  }
  return false;
}

bool RecordStream::Line(std::string_view log, std::string_view line, long number) {
  if (stopped()) {
    return false;
  }
  if (raw_ != nullptr) {
    return RawLine(log, line, number);
  }
  // The day is checked before a slot is taken or anything is decoded, so lines of other days cost
  // no slot and are never bad.
  if (options_.day && !OfTheDay(line)) {
    return true;
  }
  // The slot is asked for first so that the line is decoded straight into the sink's storage;
  // nullptr stops the stream at this line's number.
  TelemetryRecord* const record = records_->Slot(number);
  if (record == nullptr) {
    return Stop(StreamStop::Reason::kNoRoom, number);
  }
  int fields = 0;
  if (!DecodeLine(line, *record, fields, options_.counts ? &counts_ : nullptr)) {
    return BadLine(log, StreamStop::Reason::kShortLine, number, ShortLineText(number, fields));
  }
  // A record counts as taken before the sink sees it, so one the sink refuses is still counted.
  ++taken_;
  return records_->Add(*record, counts_, number) || Stop(StreamStop::Reason::kRefused, number);
}

bool RecordStream::TooLongLine(std::string_view log, long number) {
  if (stopped()) {
    return false;
  }
  // Past a full table, that the log does not fit is the first thing wrong with any line.
  if (records_ != nullptr && records_->Slot(number) == nullptr) {
    return Stop(StreamStop::Reason::kNoRoom, number);
  }
  return BadLine(log, StreamStop::Reason::kLongLine, number, LongLineText(number));
}

bool RecordStream::Unreadable(std::string_view log, std::string_view reason) {
  if (stopped()) {
    return false;
  }
  if (messages_ != nullptr) {
    *messages_ << options_.program << ": " << log << ": cannot read: " << reason << "\n";
  }
  // 0 stands for "no line", as StreamStop's line field allows.
  return Stop(StreamStop::Reason::kUnreadable, 0, std::string(reason));
}

void RecordStream::Finish(std::string_view empty_output) const {
  if (messages_ == nullptr) {
    return;
  }
  // The two messages are independent: a log whose every line was skipped gets both the count and
  // the warning.
  if (skipped_ > 0) {
    *messages_ << options_.program << ": skipped " << skipped_
               << (skipped_ == 1 ? " bad line" : " bad lines") << "\n";
  }
  if (taken_ == 0) {
    *messages_ << options_.program << ": warning: "
               << (options_.day ? "no line of the day " + *options_.day : "no line was decoded")
               << "; " << empty_output << "\n";
  }
}

bool RecordStream::RawLine(std::string_view log, std::string_view line, long number) {
  // This is checked before the day, so a blank line is bad whether or not a day is asked for.
  if (line.empty()) {
    return BadLine(log, StreamStop::Reason::kShortLine, number, BlankLineText(number));
  }
  if (options_.day && !OfTheDay(line)) {
    return true;
  }
  ++taken_;
  return raw_->Take(line, number) || Stop(StreamStop::Reason::kRefused, number);
}

bool RecordStream::BadLine(std::string_view log, StreamStop::Reason reason, long number,
                           std::string text) {
  // With kSkip, the same message gains "warning: " in front and "; skipped" at the end, and the
  // stream goes on.
  const bool skip = options_.bad_lines == BadLines::kSkip;
  if (messages_ != nullptr) {
    *messages_ << options_.program << ": " << (skip ? "warning: " : "") << log << ":" << number
               << ": " << text << (skip ? "; skipped\n" : "\n");
  }
  if (!skip) {
    return Stop(reason, number, std::move(text));
  }
  ++skipped_;
  return true;
}

// Always returns false, so that callers can end with `return Stop(...)`; any reason other than
// kNone makes stopped() true from now on.
bool RecordStream::Stop(StreamStop::Reason reason, long number, std::string text) {
  stop_ = StreamStop{reason, number, std::move(text)};
  return false;
}

bool RecordStream::OfTheDay(std::string_view line) const {
  // Called only when options_.day holds a value.
  return DayKey(FirstField(line)) == *options_.day;
}

}  // namespace orlin
