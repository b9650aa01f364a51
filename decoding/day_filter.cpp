// SPDX-License-Identifier: MIT
#include "decoding/day_filter.h"

#include <utility>

#include "decoding/record_stream.h"

namespace orlin {

namespace {

// A write per line would cost a system call per line; pieces of this size cost few.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// The chosen lines, each followed by CR LF, gathered into pieces of some kPieceBytes.
class Pieces final : public RawLineSink {
 public:
  explicit Pieces(const LineSink& write) : write_(write) {}
  bool Take(std::string_view line, long /*number*/) override {
    piece_ += line;
    piece_ += "\r\n";
    return piece_.size() < kPieceBytes || Flush();
  }
  // Writes what is gathered; false when it could not be written.
  bool Flush() {
    const bool written = piece_.empty() || write_(piece_);
    piece_.clear();
    return written;
  }

 private:
  const LineSink& write_;
  std::string piece_;
};

}  // namespace

DaySelection SelectDayLines(LineReader& log, std::string_view day, const LineSink& write) {
  Pieces pieces(write);
  StreamOptions options;
  options.day = std::string(day);
  RecordStream stream(std::move(options), pieces);
  DaySelection selection;
  if (stream.ReadLines(log, {})) {
    if (!pieces.Flush()) {
      selection.stop = DaySelection::Stop::kWriteFailed;
      selection.line = log.line_number();
    }
    return selection;
  }
  const StreamStop& stop = stream.stop();
  selection.line = stop.line;
  switch (stop.reason) {
    case StreamStop::Reason::kShortLine:
      selection.stop = DaySelection::Stop::kBlankLine;
      break;
    case StreamStop::Reason::kLongLine:
      selection.stop = DaySelection::Stop::kLongLine;
      break;
    case StreamStop::Reason::kUnreadable:
      selection.stop = DaySelection::Stop::kReadError;
      selection.line = log.line_number();
      selection.reason = stop.text;
      break;
    case StreamStop::Reason::kNone:
    case StreamStop::Reason::kNoRoom:
    case StreamStop::Reason::kRefused:
      selection.stop = DaySelection::Stop::kWriteFailed;
      break;
  }
  return selection;
}

}  // namespace orlin
