// SPDX-License-Identifier: MIT
#include "decoding/day_filter.h"

#include "decoding/line_decoding.h"

namespace orlin {

namespace {
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
}  // namespace

DaySelection SelectDayLines(LineReader& log, std::string_view day, const LineSink& write) {
  DaySelection selection;
  const auto stop = [&](DaySelection::Stop why) {
    selection.stop = why;
    selection.line = log.line_number();
    return selection;
  };
  std::string piece;
  std::string_view line;
  while (true) {
    switch (log.Next(line)) {
      case LineReader::Status::kLine:
        break;
      case LineReader::Status::kTooLong:
        return stop(DaySelection::Stop::kLongLine);
      case LineReader::Status::kReadError:
        selection.reason = log.error();
        return stop(DaySelection::Stop::kReadError);
      case LineReader::Status::kEnd:
        if (!piece.empty() && !write(piece)) {
          return stop(DaySelection::Stop::kWriteFailed);
        }
        return selection;
    }
    if (line.empty()) {
      return stop(DaySelection::Stop::kBlankLine);
    }
    if (DayKey(FirstField(line)) == day) {
      piece += line;
      piece += "\r\n";
      if (piece.size() >= kPieceBytes) {
        if (!write(piece)) {
          return stop(DaySelection::Stop::kWriteFailed);
        }
        piece.clear();
      }
    }
  }
}

}  // namespace orlin
