// SPDX-License-Identifier: MIT
#include "app/decode_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <ostream>
#include <string_view>
#include <utility>

#include "outputs/atomic_file.h"
#include "outputs/csv_export.h"
#include "decoding/folder_watch.h"
#include "decoding/log_follower.h"
#include "decoding/record_stream.h"
#include "outputs/signal_cleanup.h"

namespace orlin {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;  // CSV bytes gathered for each write

// Where the CSV goes: a file replaced only on success (or, with `append`, written in place at
// its end), or standard output, where rows already written stay written. Neither may be one of
// the inputs.
class CsvSink {
 public:
  CsvSink(const std::string& output, const std::vector<std::string>& inputs, bool append)
      : file_(output, OutputOptions{inputs, false, append, /*dash_is_standard_output=*/true}) {}
  [[nodiscard]] bool starts_empty() const { return file_.starts_empty(); }
  [[nodiscard]] std::string_view unfinished_line_end() const { return file_.unfinished_line_end(); }
  std::optional<std::string> Open() { return file_.Open(); }
  bool Write(std::string_view bytes) { return file_.Write(bytes); }
  bool Flush() { return file_.Flush(); }
  std::optional<std::string> Commit() { return file_.Commit(); }

 private:
  AtomicFile file_;
};

// Sleeps for `duration` or until a signal arrives, whichever comes first.
void Pause(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const timespec time{static_cast<std::time_t>(seconds.count()),
                      static_cast<long>((duration - seconds).count())};
  ::nanosleep(&time, nullptr);
}

// The export's rows.
class ExportRows : public RowWriter {
 public:
  explicit ExportRows(char decimal_separator) : formatter_(decimal_separator) {}
  [[nodiscard]] std::string Header() const override { return CsvFormatter::Header(); }
  void Record(std::string& out, const TelemetryRecord& record, const RawCounts& counts,
              long /*index*/) override {
    formatter_.AppendRecord(out, record, &counts);
  }

 private:
  CsvFormatter formatter_;
};

StreamOptions StreamOptionsOf(const DecodeJob& job) {
  StreamOptions options;
  options.program = job.program;
  options.day = job.day;
  options.bad_lines = job.skip_bad_lines ? BadLines::kSkip : BadLines::kStop;
  options.counts = true;
  return options;
}

class Decoder : private FollowSink, private RecordSink {
 public:
  Decoder(const DecodeJob& job, RowWriter& rows, std::ostream& diagnostics)
      : job_(job),
        diagnostics_(diagnostics),
        rows_(rows),
        stream_(StreamOptionsOf(job), *this, &diagnostics) {
    out_.reserve(kChunkSize + (1 << 16));
  }

  int Run() {
    if (job_.follow) {
      return Follow();
    }
    CsvSink sink(job_.output, job_.inputs, /*append=*/false);
    if (auto error = sink.Open()) {
      diagnostics_ << job_.program << ": " << *error << "\n";
      return 1;
    }
    sink_ = &sink;
    out_ = rows_.Header();
    // Any file that reads will do, a FIFO or a pipe such as <(zcat old.log.gz) included.
    for (const std::string& input : job_.inputs) {
      if (!stream_.ReadLog(input)) {
        return write_failed_ ? WriteFailed(sink.Commit()) : 1;
      }
    }
    rows_.End(out_);
    if (!Flush()) {
      return WriteFailed(sink.Commit());
    }
    return Finish(sink);
  }

 private:
  // The end of a run that decoded all it was to decode.
  int Finish(CsvSink& sink) {
    if (auto error = sink.Commit()) {
      return WriteFailed(error);
    }
    stream_.Finish("the CSV holds only its header");
    return 0;
  }

  // The one input as it grows. Each look's lines are one batch: decoded, then written and
  // flushed together, so a reader of the output sees them at once and no write is made per row.
  int Follow() {
    CsvSink sink(job_.output, job_.inputs, /*append=*/true);
    if (auto error = sink.Open()) {
      diagnostics_ << job_.program << ": " << *error << "\n";
      return 1;
    }
    sink_ = &sink;
    if (sink.starts_empty()) {
      out_ = rows_.Header();
    } else if (!sink.unfinished_line_end().empty()) {
      // Rows written after the piece an earlier run left would be glued to it and both lost.
      out_ = sink.unfinished_line_end();
      diagnostics_ << job_.program << ": " << (job_.output == "-" ? "standard output" : job_.output)
                   << " ended inside a row (an earlier run stopped there); its rows go on on a "
                      "new line\n";
    }
    LogFollower follower(job_.inputs.front(), LogPosition{});
    following_ = &follower;
    // A timeout of 0 asks for what the log holds now, not for the logs after it.
    if (job_.follow_timeout == 0.0) {
      follower.StayOnThisLog();
    }
    // An output of the receiver's pattern beside the log is still no log of the receiver's.
    if (struct stat output {};
        (job_.output == "-" ? ::fstat(STDOUT_FILENO, &output) : ::stat(job_.output.c_str(), &output)) ==
        0) {
      follower.IgnoreAsNextLog(output.st_dev, output.st_ino);
    }
    const std::string& first = job_.inputs.front();
    FolderWatch folder(first.rfind('/') == std::string::npos
                           ? std::string(".")
                           : first.substr(0, std::max<std::size_t>(first.rfind('/'), 1)));
    using Clock = std::chrono::steady_clock;
    const auto timeout = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(job_.follow_timeout.value_or(0)));
    auto last_news = Clock::now();
    bool told_missing = false;
    bool on_next_log = false;
    std::string told_error;
    while (true) {
      // Read before the look, so that the lines written before the signal are all decoded.
      const bool stopping = StopRequested();
      if (folder.Changed()) {
        follower.FolderChanged();
      }
      const LogFollower::Change change = follower.Look(*this);
      if (write_failed_ || !Flush() || !sink.Flush()) {
        return WriteFailed(sink.Commit());
      }
      if (stream_.stopped()) {  // at a line it may not skip
        return Stop(sink);
      }
      const std::string& path = follower.path();
      const bool was_missing = std::exchange(told_missing, change == LogFollower::Change::kMissing);
      if (change != LogFollower::Change::kReadError) {
        told_error.clear();
      }
      switch (change) {
        case LogFollower::Change::kAppended:
          last_news = Clock::now();
          continue;
        case LogFollower::Change::kRestarted:
          diagnostics_ << job_.program << ": " << path
                       << " shrank, was rewritten or another file took its name; decoding it from "
                          "its start\n";
          last_news = Clock::now();
          continue;
        case LogFollower::Change::kNextFile:
          diagnostics_ << job_.program << ": the receiver started a new log; following " << path
                       << "\n";
          on_next_log = true;
          last_news = Clock::now();
          continue;
        case LogFollower::Change::kMissing:
          if (!was_missing) {
            diagnostics_ << job_.program << ": " << path << " is missing; waiting for it\n";
          }
          break;
        case LogFollower::Change::kReadError:
          // The log asked for must be readable; a next log the receiver is still setting up
          // (its permissions not yet given) is waited for, as a missing one is.
          if (!on_next_log) {
            stream_.Unreadable(path, follower.error());
            return Stop(sink);
          }
          if (told_error != follower.error()) {
            told_error = follower.error();
            diagnostics_ << job_.program << ": " << path << ": cannot read: " << told_error
                         << "; waiting for it\n";
          }
          break;
        case LogFollower::Change::kNothing:
          break;
      }
      if (stopping) {
        break;
      }
      auto wait = Clock::duration(kFollowPoll);
      if (job_.follow_timeout) {
        const auto left = last_news + timeout - Clock::now();
        if (left <= Clock::duration::zero()) {
          break;
        }
        wait = std::min(wait, left);
      }
      Pause(wait);
    }
    return Finish(sink);
  }

  // Following ends with a failure; what was written stays.
  int Stop(CsvSink& sink) {
    if (auto error = sink.Commit()) {
      diagnostics_ << job_.program << ": " << *error << "\n";
    }
    return 1;
  }

  // FollowSink
  void Line(std::string_view line, long number) override {
    stream_.Line(following_->path(), line, number);
  }
  void TooLongLine(long number) override { stream_.TooLongLine(following_->path(), number); }

  // RecordSink
  TelemetryRecord* Slot(long /*number*/) override { return &record_; }
  bool Add(const TelemetryRecord& record, const RawCounts& counts, long /*number*/) override {
    rows_.Record(out_, record, counts, decoded_);
    ++decoded_;
    if (out_.size() >= kChunkSize && !Flush()) {
      write_failed_ = true;
      return false;
    }
    return true;
  }

  int WriteFailed(const std::optional<std::string>& error) {
    diagnostics_ << job_.program << ": " << (error ? *error : "cannot write " + job_.output)
                 << "\n";
    return 1;
  }

  bool Flush() {
    const bool ok = sink_->Write(out_);
    out_.clear();
    return ok;
  }

  const DecodeJob& job_;
  std::ostream& diagnostics_;
  RowWriter& rows_;
  CsvSink* sink_ = nullptr;
  std::string out_;
  RecordStream stream_;
  TelemetryRecord record_;
  long decoded_ = 0;
  bool write_failed_ = false;
  const LogFollower* following_ = nullptr;
};

}  // namespace

int RunDecodeJob(const DecodeJob& job, std::ostream& diagnostics) {
  ExportRows rows(job.decimal_separator);
  return Decoder(job, rows, diagnostics).Run();
}

int RunDecodeJob(const DecodeJob& job, RowWriter& rows, std::ostream& diagnostics) {
  return Decoder(job, rows, diagnostics).Run();
}

}  // namespace orlin
