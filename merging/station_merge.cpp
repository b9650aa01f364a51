// SPDX-License-Identifier: MIT
#include "merging/station_merge.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <queue>
#include <unordered_map>
#include <utility>

#include "decoding/line_reader.h"
#include "merging/frame_key.h"
#include "outputs/atomic_file.h"

namespace orlin {

namespace {

// A stretch of a log whose lines never go back by more than the window behind the newest line
// before them in it. A log is one piece unless it goes back further.
struct Piece {
  std::size_t log = 0;
  std::uint64_t offset = 0;  // of its first line's first byte
  long lines_before = 0;     // lines of the log before it
  long line_count = -1;      // -1: to the end of the log
  std::int64_t first_time = 0;
};

struct Reception {
  std::size_t station;
  std::int64_t time;
};

// One frame as the stations heard it. `first` and `last` are its earliest and latest reception;
// every reception is within the window of every other.
struct Frame {
  std::int64_t first = 0;
  std::int64_t last = 0;
  long order = 0;  // tells frames of one capture time apart, in the order they were met
  FrameKey key{};
  std::string line;                   // the earliest reception's line, until written
  std::vector<Reception> receptions;  // a station's first only
  long conflicts = 0;                 // frames of its uptime and other values near it
};

// A piece being read, with its next line that goes into the merge (its head).
struct Cursor {
  Piece piece;
  bool scanned = false;  // its log was read through first, so its pieces are known
  std::unique_ptr<InputFile> file;
  std::unique_ptr<LineReader> reader;
  long lines_read = 0;
  std::int64_t newest = 0;  // the newest capture time read, and its line
  long newest_line = 0;
  bool any = false;
  std::string line;
  std::int64_t time = 0;
  long number = 0;
  FrameKey key{};
};

std::string NoTimeText(long number) {
  return "line " + std::to_string(number) +
         " has no capture time YYYYMMDDHHMMSS in field 0, so it cannot be put in time order";
}

constexpr std::string_view kWriteFailed = "cannot write the merged log";
// About 31700 years: every sum of capture times and windows stays far inside 64 bits.
constexpr std::int64_t kMaxWindow = 1'000'000'000'000;

class Merger : public RecordSink {
 public:
  Merger(const std::vector<StationLog>& logs, const MergeOptions& options,
         const std::function<bool(std::string_view)>& write, std::ostream* messages)
      : logs_(logs),
        options_(options),
        window_(std::clamp<std::int64_t>(options.window_seconds, 0, kMaxWindow)),
        write_(write),
        messages_(messages),
        stream_(StreamOptions{options.program, std::nullopt, options.bad_lines, /*counts=*/true},
                *this, messages) {
    for (const StationLog& log : logs_) {
      const auto known = std::find_if(summaries_.begin(), summaries_.end(),
                                      [&](const auto& s) { return s.station == log.station; });
      station_of_log_.push_back(static_cast<std::size_t>(known - summaries_.begin()));
      if (known == summaries_.end()) {
        StationSummary summary;
        summary.station = log.station;
        summaries_.push_back(std::move(summary));
      }
    }
    differences_.resize(summaries_.size());
  }

  MergeResult Run() {
    for (std::size_t log = 0; log < logs_.size() && error_.empty(); ++log) {
      FindPieces(log);
    }
    for (std::size_t c = 0; c < cursors_.size() && error_.empty(); ++c) {
      Cursor& cursor = cursors_[c];
      if (cursor.piece.lines_before == 0) {
        if ((cursor.reader != nullptr || Open(cursor)) && Advance(cursor)) {
          heads_.push({cursor.time, c});
        }
      } else {
        heads_.push({cursor.piece.first_time, c});  // opened once the merge gets there
      }
    }
    while (!heads_.empty() && error_.empty()) {
      const std::size_t c = heads_.top().second;
      heads_.pop();
      Cursor& cursor = cursors_[c];
      if (cursor.reader == nullptr) {
        if (Open(cursor) && Advance(cursor)) {
          heads_.push({cursor.time, c});
        }
        continue;
      }
      Take(cursor);
      if (Advance(cursor)) {
        heads_.push({cursor.time, c});
      }
    }
    if (error_.empty()) {
      Write(std::numeric_limits<std::int64_t>::max());
      Retire(std::numeric_limits<std::int64_t>::max());
    }
    MergeResult result;
    result.error = error_;
    if (!result.ok()) {
      return result;
    }
    for (std::size_t s = 0; s < summaries_.size(); ++s) {
      summaries_[s].offset = Median(differences_[s]);
    }
    result.report.stations = summaries_;
    result.report.total = total_;
    result.report.total.station = "merged";
    Finish();
    return result;
  }

  TelemetryRecord* Slot(long /*number*/) override { return &record_; }

  bool Add(const TelemetryRecord& record, const RawCounts& counts, long /*number*/) override {
    key_ = KeyOfLine(line_, record, counts);
    taken_ = true;
    return true;
  }

 private:
  using Head = std::pair<std::int64_t, std::size_t>;  // capture time, cursor

  // Reads a log through once, when it can be read again, to find where it goes back in time.
  void FindPieces(std::size_t log) {
    Cursor whole;
    whole.piece.log = log;
    if (!Open(whole)) {
      return;
    }
    if (!whole.scanned) {
      // Read as it comes, once: a pipe's bytes cannot be asked for again.
      cursors_.push_back(std::move(whole));
      return;
    }
    cursors_.push_back(Cursor{});
    cursors_.back().piece.log = log;
    std::string_view line;
    for (;;) {
      const LineReader::Status status = whole.reader->Next(line);
      if (status == LineReader::Status::kEnd) {
        return;
      }
      if (status == LineReader::Status::kReadError) {
        Unreadable(log, whole.reader->error());
        return;
      }
      if (status == LineReader::Status::kTooLong) {
        continue;
      }
      const auto time = CaptureTime(FirstField(line));
      if (!time) {
        continue;
      }
      const long number = whole.reader->line_number();
      if (whole.any && *time < whole.newest - window_) {
        Piece& before = cursors_.back().piece;
        before.line_count = number - 1 - before.lines_before;
        const std::uint64_t start = whole.reader->offset() - line.size() - 1;
        OutOfOrder(log, number, whole, *time,
                   "it and the lines after it are merged as a log of "
                   "their own, read again from there");
        cursors_.push_back(Cursor{});
        cursors_.back().piece = Piece{log, start, number - 1, -1, *time};
        cursors_.back().scanned = true;
        whole.newest = *time;
        whole.newest_line = number;
      } else if (!whole.any || *time > whole.newest) {
        whole.newest = *time;
        whole.newest_line = number;
        whole.any = true;
      }
    }
  }

  // Opens the cursor's log at its piece; a log that cannot be read stops the merge.
  bool Open(Cursor& cursor) {
    const StationLog& log = logs_[cursor.piece.log];
    const auto mark = cursor.piece.offset == 0 ? LineReader::ByteOrderMark::kSkip
                                               : LineReader::ByteOrderMark::kKeep;
    if (log.bytes) {
      cursor.reader = std::make_unique<LineReader>(log.bytes->substr(cursor.piece.offset), mark);
      cursor.scanned = true;
      return true;
    }
    cursor.file = std::make_unique<InputFile>(log.path, /*regular_only=*/false);
    if (cursor.file->status() != InputFile::Status::kOpen) {
      return Unreadable(cursor.piece.log, cursor.file->reason());
    }
    const auto offset = static_cast<off_t>(cursor.piece.offset);
    cursor.scanned = ::lseek(cursor.file->fd(), offset, SEEK_SET) == offset;
    if (!cursor.scanned && offset != 0) {
      return Unreadable(cursor.piece.log, "it cannot be read again");
    }
    cursor.reader = std::make_unique<LineReader>(cursor.file->fd(), mark);
    return true;
  }

  // Moves the cursor to its piece's next line that goes into the merge. False at the piece's end
  // (its log is closed) or when the merge stops.
  bool Advance(Cursor& cursor) {
    const StationLog& log = logs_[cursor.piece.log];
    std::string_view line;
    while (error_.empty()) {
      if (cursor.piece.line_count >= 0 && cursor.lines_read == cursor.piece.line_count) {
        break;
      }
      const LineReader::Status status = cursor.reader->Next(line);
      const long number = cursor.piece.lines_before + cursor.reader->line_number();
      if (status == LineReader::Status::kEnd) {
        break;
      }
      if (status == LineReader::Status::kReadError) {
        Unreadable(cursor.piece.log, cursor.reader->error());
        break;
      }
      ++cursor.lines_read;
      if (status == LineReader::Status::kTooLong) {
        if (!stream_.TooLongLine(log.path, number)) {
          Stopped(cursor.piece.log);
        }
        continue;
      }
      taken_ = false;
      line_ = line;
      if (!stream_.Line(log.path, line, number)) {
        Stopped(cursor.piece.log);
      }
      if (!taken_) {
        continue;
      }
      const auto time = CaptureTime(FirstField(line));
      if (!time) {
        NoTime(cursor.piece.log, number);
        continue;
      }
      const bool back = cursor.any && *time < cursor.newest - window_;
      if (back && !cursor.scanned) {
        // Warned once for the step: the lines after it are measured from it, as a piece's are.
        OutOfOrder(cursor.piece.log, number, cursor, *time,
                   "a log that cannot be read twice has it merged where it stands, out of time "
                   "order");
      }
      if (!cursor.any || back || *time > cursor.newest) {
        cursor.newest = *time;
        cursor.newest_line = number;
        cursor.any = true;
      }
      cursor.line.assign(line);
      cursor.time = *time;
      cursor.number = number;
      cursor.key = key_;
      ++summaries_[station_of_log_[cursor.piece.log]].lines;
      return true;
    }
    cursor.reader.reset();
    cursor.file.reset();
    return false;
  }

  // The cursor's head into the merge: a reception of a frame held, or a frame of its own.
  void Take(const Cursor& cursor) {
    const std::size_t station = station_of_log_[cursor.piece.log];
    // Every line still to come is at most a window older than this one.
    const std::int64_t bound = cursor.time - window_;
    if (!started_ || bound > frontier_) {
      frontier_ = bound;
      started_ = true;
    }
    Write(frontier_);
    Retire(frontier_ - 2 * window_);

    Frame* same = nullptr;
    std::vector<Frame*> conflicting;
    const auto [begin, end] = index_.equal_range(cursor.key[0]);
    for (auto it = begin; it != end; ++it) {
      Frame* const frame = it->second;
      if (frame->key == cursor.key) {
        if (same == nullptr && cursor.time >= frame->last - window_ &&
            cursor.time <= frame->first + window_) {
          same = frame;
        }
      } else if (cursor.time >= frame->first - window_ && cursor.time <= frame->last + window_) {
        conflicting.push_back(frame);
      }
    }
    if (same != nullptr) {
      Receive(*same, cursor, station);
      return;
    }
    auto frame = std::make_unique<Frame>();
    frame->first = cursor.time;
    frame->last = cursor.time;
    frame->order = next_order_++;
    frame->key = cursor.key;
    frame->line = cursor.line;
    frame->receptions.push_back({station, cursor.time});
    for (Frame* other : conflicting) {
      ++total_.conflicts;
      ++other->conflicts;
      ++frame->conflicts;
    }
    index_.emplace(frame->key[0], frame.get());
    pending_.emplace(std::pair{frame->first, frame->order}, std::move(frame));
  }

  void Receive(Frame& frame, const Cursor& cursor, std::size_t station) {
    const auto known = std::find_if(frame.receptions.begin(), frame.receptions.end(),
                                    [station](const Reception& r) { return r.station == station; });
    if (known == frame.receptions.end()) {
      frame.receptions.push_back({station, cursor.time});
    } else {
      known->time = std::min(known->time, cursor.time);
    }
    frame.last = std::max(frame.last, cursor.time);
    if (cursor.time >= frame.first) {
      return;
    }
    // Earlier than the reception it was held for, so not written yet: its line is written
    // instead, at its time.
    const auto held = pending_.find(std::pair{frame.first, frame.order});
    if (held == pending_.end()) {
      return;
    }
    auto node = pending_.extract(held);
    node.key().first = cursor.time;
    frame.first = cursor.time;
    frame.line = cursor.line;
    pending_.insert(std::move(node));
  }

  // Writes the frames first heard before `bound`, in time order.
  void Write(std::int64_t bound) {
    while (!pending_.empty() && pending_.begin()->first.first < bound && error_.empty()) {
      auto node = pending_.extract(pending_.begin());
      Frame& frame = *node.mapped();
      std::string_view line = frame.line;
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      out_.append(line);
      out_.append("\r\n");
      if (out_.size() >= kWriteChunk) {
        Flush();
      }
      frame.line = std::string();
      ++total_.lines;
      held_.push_back(std::move(node.mapped()));
    }
    if (bound == std::numeric_limits<std::int64_t>::max()) {
      Flush();
    }
  }

  void Flush() {
    if (!out_.empty() && error_.empty() && !write_(out_)) {
      error_ = kWriteFailed;
    }
    out_.clear();
  }

  // Counts and lets go the frames first heard before `bound`: no line still to come can be a
  // reception of them or conflict with them.
  void Retire(std::int64_t bound) {
    while (!held_.empty() && held_.front()->first < bound) {
      const Frame& frame = *held_.front();
      Count(frame);
      const auto [begin, end] = index_.equal_range(frame.key[0]);
      for (auto it = begin; it != end; ++it) {
        if (it->second == &frame) {
          index_.erase(it);
          break;
        }
      }
      held_.pop_front();
    }
  }

  void Count(const Frame& frame) {
    for (const Reception& reception : frame.receptions) {
      summaries_[reception.station].conflicts += frame.conflicts;
    }
    if (frame.receptions.size() == 1) {
      ++summaries_[frame.receptions.front().station].only;
      ++total_.only;
      return;
    }
    ++total_.shared;
    for (const Reception& own : frame.receptions) {
      StationSummary& summary = summaries_[own.station];
      ++summary.shared;
      ++summary.offset_frames;
      for (const Reception& other : frame.receptions) {
        if (other.station != own.station) {
          ++differences_[own.station][own.time - other.time];
        }
      }
    }
  }

  static std::optional<double> Median(const std::map<std::int64_t, long>& counts) {
    long total = 0;
    for (const auto& [difference, count] : counts) {
      total += count;
    }
    if (total == 0) {
      return std::nullopt;
    }
    // The values at the 0-based ranks (total - 1) / 2 and total / 2: one value for an odd count.
    const long low_rank = (total - 1) / 2;
    const long high_rank = total / 2;
    std::optional<std::int64_t> low;
    long seen = 0;
    for (const auto& [difference, count] : counts) {
      seen += count;
      if (!low && seen > low_rank) {
        low = difference;
      }
      if (seen > high_rank) {
        return (static_cast<double>(*low) + static_cast<double>(difference)) / 2;
      }
    }
    return std::nullopt;
  }

  void OutOfOrder(std::size_t log, long number, const Cursor& cursor, std::int64_t time,
                  std::string_view how) {
    if (messages_ != nullptr) {
      *messages_ << options_.program << ": warning: " << logs_[log].path << ":" << number
                 << ": line " << number << " is " << cursor.newest - time << " s older than line "
                 << cursor.newest_line << ", more than the window; " << how << "\n";
    }
  }

  void NoTime(std::size_t log, long number) {
    const bool skip = options_.bad_lines == BadLines::kSkip;
    const std::string text = NoTimeText(number);
    if (messages_ != nullptr) {
      *messages_ << options_.program << ": " << (skip ? "warning: " : "") << logs_[log].path << ":"
                 << number << ": " << text << (skip ? "; skipped\n" : "\n");
    }
    if (skip) {
      ++untimed_skipped_;
    } else {
      error_ = logs_[log].path + ":" + std::to_string(number) + ": " + text;
    }
  }

  bool Unreadable(std::size_t log, std::string_view reason) {
    if (!stream_.stopped()) {
      static_cast<void>(stream_.Unreadable(logs_[log].path, reason));
    }
    Stopped(log);
    return false;
  }

  void Stopped(std::size_t log) {
    const StreamStop& stop = stream_.stop();
    if (stop.reason == StreamStop::Reason::kUnreadable) {
      error_ = logs_[log].path + ": cannot read: " + stop.text;
    } else {
      error_ = logs_[log].path + ":" + std::to_string(stop.line) + ": " + stop.text;
    }
  }

  void Finish() const {
    if (messages_ == nullptr) {
      return;
    }
    const long skipped = stream_.skipped() + untimed_skipped_;
    if (skipped > 0) {
      *messages_ << options_.program << ": skipped " << skipped
                 << (skipped == 1 ? " bad line" : " bad lines") << "\n";
    }
    if (total_.lines == 0) {
      *messages_ << options_.program << ": warning: no line was merged; the merged log is empty\n";
    }
  }

  static constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

  const std::vector<StationLog>& logs_;
  const MergeOptions& options_;
  const std::int64_t window_;
  const std::function<bool(std::string_view)>& write_;
  std::ostream* messages_;
  RecordStream stream_;
  std::vector<std::size_t> station_of_log_;
  std::vector<StationSummary> summaries_;
  std::vector<std::map<std::int64_t, long>> differences_;  // by station: difference, count
  StationSummary total_;
  long untimed_skipped_ = 0;
  std::string error_;

  std::vector<Cursor> cursors_;
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads_;
  // Frames not written yet, by their first reception; and those written but still met.
  std::map<std::pair<std::int64_t, long>, std::unique_ptr<Frame>> pending_;
  std::deque<std::unique_ptr<Frame>> held_;
  std::unordered_multimap<double, Frame*> index_;  // every frame held, by its uptime
  std::int64_t frontier_ = 0;                      // no line still to come is older
  bool started_ = false;
  long next_order_ = 0;
  std::string out_;

  // The line the stream is deciding on, and what its sink made of it.
  std::string_view line_;
  TelemetryRecord record_;
  FrameKey key_{};
  bool taken_ = false;
};

}  // namespace

MergeResult MergeLogs(const std::vector<StationLog>& logs, const MergeOptions& options,
                      const std::function<bool(std::string_view)>& write, std::ostream* messages) {
  return Merger(logs, options, write, messages).Run();
}

MergeResult MergeStationLogs(const std::vector<StationLog>& logs, const std::string& output,
                             const MergeOptions& options, std::ostream* messages) {
  OutputOptions output_options;
  output_options.dash_is_standard_output = true;
  for (const StationLog& log : logs) {
    if (!log.bytes) {
      output_options.inputs.push_back(log.path);
    }
  }
  AtomicFile file(output, output_options);
  MergeResult result;
  if (auto error = file.Open()) {
    result.error = *error;
  } else {
    result = MergeLogs(
        logs, options, [&file](std::string_view bytes) { return file.Write(bytes); }, messages);
    const bool write_failed = result.error == kWriteFailed;
    if (!result.ok() && !write_failed) {
      return result;  // said where it stopped; the output goes unwritten
    }
    // After a failed write, Commit gives the system's reason and renames nothing.
    if (auto commit_error = file.Commit()) {
      result.error = *commit_error;
    }
  }
  if (!result.ok() && messages != nullptr) {
    *messages << options.program << ": " << result.error << "\n";
  }
  return result;
}

std::string StationOfPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    absolute = path;
  }
  std::string name = absolute.lexically_normal().parent_path().filename().string();
  return name.empty() ? std::string("/") : name;
}

std::string MergedLogPath(const std::string& first) {
  std::filesystem::path path(first);
  path.replace_filename(path.stem().string() + "_merged" + path.extension().string());
  return path.string();
}

}  // namespace orlin
