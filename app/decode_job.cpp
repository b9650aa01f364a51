// SPDX-License-Identifier: MIT
#include "app/decode_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "decoding/folder_watch.h"
#include "decoding/line_reader.h"
#include "decoding/log_follower.h"
#include "decoding/record_stream.h"
#include "outputs/atomic_file.h"
#include "outputs/csv_export.h"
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

long CountLines(std::string_view bytes) {
  long lines = 0;
  const char* const end = bytes.data() + bytes.size();
  for (const char* at = bytes.data();
       (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) !=
       nullptr;
       ++at) {
    ++lines;
  }
  return lines;
}

// A chunk's bytes. Unlike a std::string's, its room is not zeroed before a read fills it.
class ChunkBytes {
 public:
  // Room for `size` bytes; what it held is lost when it had less.
  char* Make(std::size_t size) {
    if (size > capacity_) {
      data_ = std::make_unique_for_overwrite<char[]>(size);
      capacity_ = size;
    }
    size_ = size;
    return data_.get();
  }
  // Keeps the first `size` bytes, no more than it holds.
  void Shrink(std::size_t size) { size_ = std::min(size, size_); }
  [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// Lines of one log that end at an LF (or at the log's end), decoded apart from the others into
// rows and messages that wait to be written in file order. Its stream numbers the lines on from
// those before it, so its messages read as a stream of the whole log would write them.
class Chunk : private RecordSink {
 public:
  // `rows` is a spare buffer to write into.
  Chunk(const StreamOptions& options, ChunkBytes bytes, std::string rows, std::string_view log,
        long lines_before, bool starts_log)
      : bytes_(std::move(bytes)),
        rows_(std::move(rows)),
        log_(log),
        lines_before_(lines_before),
        starts_log_(starts_log),
        stream_(options, *this, &messages_) {
    rows_.clear();
  }

  void Decode(CsvFormatter& formatter) {
    formatter_ = &formatter;
    // A row is about 1.3 times its line; growing the text as it goes would copy it again and again.
    const std::size_t size = bytes_.view().size();
    rows_.reserve(size + size / 2);
    LineReader lines(bytes_.view(), starts_log_ ? LineReader::ByteOrderMark::kSkip
                                                : LineReader::ByteOrderMark::kKeep);
    stream_.ReadLines(lines, log_, lines_before_);
  }

  // Once written, the buffers serve a later chunk: memory new to the process costs a page fault
  // per page.
  ChunkBytes TakeBytes() { return std::move(bytes_); }
  std::string TakeRows() { return std::move(rows_); }

  [[nodiscard]] const std::string& rows() const { return rows_; }
  [[nodiscard]] std::string messages() const { return messages_.str(); }
  [[nodiscard]] const RecordStream& stream() const { return stream_; }
  bool done = false;  // guarded by the decoders' lock
  // What ended its decoding early (running out of memory, in practice), to be thrown again
  // where it is written, so that it ends the job as it would with one job: in file order, after
  // the rows and bad lines before it.
  std::exception_ptr failure;

 private:
  TelemetryRecord* Slot(long /*number*/) override { return &record_; }
  bool Add(const TelemetryRecord& record, const RawCounts& counts, long /*number*/) override {
    formatter_->AppendRecord(rows_, record, &counts);
    return true;
  }

  ChunkBytes bytes_;
  std::string rows_;
  std::string_view log_;
  long lines_before_;
  bool starts_log_;
  std::ostringstream messages_;
  RecordStream stream_;
  TelemetryRecord record_;
  CsvFormatter* formatter_ = nullptr;
};

// Threads that decode chunks as they are added, each with a formatter of its own, as a
// formatter's cache is not to be shared.
class ChunkDecoders {
 public:
  ChunkDecoders(unsigned threads, char decimal_separator) {
    try {
      for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this, decimal_separator] { Work(decimal_separator); });
      }
    } catch (...) {
      Close();  // a thread left running would end the program when its std::thread goes
      throw;
    }
  }
  ~ChunkDecoders() { Close(); }
  ChunkDecoders(const ChunkDecoders&) = delete;
  ChunkDecoders& operator=(const ChunkDecoders&) = delete;

  void Add(std::shared_ptr<Chunk> chunk) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(chunk));
    }
    wake_.notify_one();
  }

  void WaitFor(const Chunk& chunk) {
    std::unique_lock lock(mutex_);
    decoded_.wait(lock, [&chunk] { return chunk.done; });
  }

 private:
  void Close() {
    {
      const std::lock_guard lock(mutex_);
      queue_.clear();  // after a bad line that stops, what follows it is not wanted
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

  void Work(char decimal_separator) {
    CsvFormatter formatter(decimal_separator);
    while (true) {
      std::shared_ptr<Chunk> chunk;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) {
          return;
        }
        chunk = std::move(queue_.front());
        queue_.pop_front();
      }
      try {
        chunk->Decode(formatter);
      } catch (...) {
        chunk->failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        chunk->done = true;
      }
      decoded_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable decoded_;
  std::deque<std::shared_ptr<Chunk>> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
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

  // `export_rows`: `rows` are the export's, which chunks decoded side by side can make too.
  int Run(bool export_rows) {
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
    if (export_rows && job_.jobs > 1) {
      decoders_ = std::make_unique<ChunkDecoders>(job_.jobs, job_.decimal_separator);
    }
    // Any file that reads will do, a FIFO or a pipe such as <(zcat old.log.gz) included.
    for (const std::string& input : job_.inputs) {
      if (!ReadLog(input)) {
        if (write_failed_) {
          return WriteFailed(sink.Commit());
        }
        // The export's rows before the bad line, whichever way they were decoded; only standard
        // output keeps them. Other rows may sum up what came before, and are not to be taken for
        // the whole.
        if (export_rows) {
          Flush();
        }
        return 1;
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
    if (struct stat output{}; (job_.output == "-" ? ::fstat(STDOUT_FILENO, &output)
                                                  : ::stat(job_.output.c_str(), &output)) == 0) {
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

  // Returns whether the job goes on, as RecordStream::ReadLog.
  bool ReadLog(const std::string& path) {
    if (decoders_ == nullptr) {
      return stream_.ReadLog(path);
    }
    const InputFile file(path, /*regular_only=*/false);
    if (file.status() != InputFile::Status::kOpen) {
      return stream_.Unreadable(path, file.reason());
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
      // Only a regular file can be read again from where a chunk ends.
      LineReader lines(file.fd());
      return stream_.ReadLines(lines, path);
    }
    return ReadInChunks(file.fd(), path);
  }

  // A regular file in chunks that end after an LF, decoded side by side and written in file
  // order. The reader counts each chunk's LFs, so that every chunk knows its first line's
  // number; at most two chunks per thread wait at a time.
  bool ReadInChunks(int fd, const std::string& path) {
    const StreamOptions options = StreamOptionsOf(job_);
    const std::size_t chunk_bytes = std::max<std::size_t>(job_.chunk_bytes, 1);
    const std::size_t most_waiting = 2 * std::size_t{job_.jobs};
    std::deque<std::shared_ptr<Chunk>> waiting;
    std::string carried;  // after the last LF read, no line yet
    std::uint64_t offset = 0;
    long lines_before = 0;
    bool at_end = false;
    while (!at_end) {
      ChunkBytes bytes = Spare(spare_bytes_);
      const std::size_t kept = carried.size();
      // A long line carried over doubles the read, so that it is not copied once per chunk.
      const std::size_t wanted = std::max(chunk_bytes, kept);
      char* const data = bytes.Make(kept + wanted);
      carried.copy(data, kept);
      carried.clear();
      std::size_t got = 0;
      while (got < wanted) {
        const ssize_t n =
            ::pread(fd, data + kept + got, wanted - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) {
          continue;
        }
        if (n < 0) {
          const std::string reason = std::strerror(errno);
          return WriteAll(waiting) && stream_.Unreadable(path, reason);
        }
        if (n == 0) {
          at_end = true;
          break;
        }
        got += static_cast<std::size_t>(n);
      }
      offset += got;
      bytes.Shrink(kept + got);
      const bool starts_log = offset == kept + got;
      if (!at_end) {
        const std::string_view read = bytes.view();
        const std::size_t last = read.rfind('\n');
        if (last == std::string_view::npos) {
          if (read.size() > kMaxLineBytes) {
            // A too-long line is the stream's to report and read past, as only it does exactly.
            return WriteAll(waiting) &&
                   ReadRestAsStream(fd, path, offset - read.size(), starts_log, lines_before);
          }
          carried.assign(read);
          spare_bytes_.push_back(std::move(bytes));
          continue;
        }
        carried.assign(read.substr(last + 1));
        bytes.Shrink(last + 1);
      }
      if (bytes.empty()) {
        spare_bytes_.push_back(std::move(bytes));
        continue;
      }
      const long lines = CountLines(bytes.view());
      auto chunk = std::make_shared<Chunk>(options, std::move(bytes), Spare(spare_rows_), path,
                                           lines_before, starts_log);
      lines_before += lines;
      decoders_->Add(chunk);
      waiting.push_back(std::move(chunk));
      if (waiting.size() >= most_waiting && !WriteFirst(waiting)) {
        return false;
      }
    }
    return WriteAll(waiting);
  }

  bool ReadRestAsStream(int fd, const std::string& path, std::uint64_t from, bool starts_log,
                        long lines_before) {
    if (::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) {
      return stream_.Unreadable(path, std::strerror(errno));
    }
    LineReader lines(
        fd, starts_log ? LineReader::ByteOrderMark::kSkip : LineReader::ByteOrderMark::kKeep);
    return stream_.ReadLines(lines, path, lines_before);
  }

  // The first waiting chunk's rows, then its messages. False after a bad line that stops or a
  // failed write.
  bool WriteFirst(std::deque<std::shared_ptr<Chunk>>& waiting) {
    const std::shared_ptr<Chunk> chunk = std::move(waiting.front());
    waiting.pop_front();
    decoders_->WaitFor(*chunk);
    if (chunk->failure) {
      std::rethrow_exception(chunk->failure);
    }
    if ((!out_.empty() && !Flush()) || !sink_->Write(chunk->rows())) {
      write_failed_ = true;
      return false;
    }
    decoded_ += chunk->stream().taken();
    spare_bytes_.push_back(chunk->TakeBytes());
    spare_rows_.push_back(chunk->TakeRows());
    diagnostics_ << chunk->messages();
    stream_.CountAlso(chunk->stream());
    return !chunk->stream().stopped();
  }

  template <typename Buffer>
  static Buffer Spare(std::vector<Buffer>& spares) {
    if (spares.empty()) {
      return {};
    }
    Buffer spare = std::move(spares.back());
    spares.pop_back();
    return spare;
  }

  bool WriteAll(std::deque<std::shared_ptr<Chunk>>& waiting) {
    while (!waiting.empty()) {
      if (!WriteFirst(waiting)) {
        return false;
      }
    }
    return true;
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
  std::vector<ChunkBytes> spare_bytes_;  // of chunks written, at most two per thread
  std::vector<std::string> spare_rows_;
  std::unique_ptr<ChunkDecoders> decoders_;  // with more than one job; its threads end first
};

}  // namespace

int RunDecodeJob(const DecodeJob& job, std::ostream& diagnostics) {
  ExportRows rows(job.decimal_separator);
  return Decoder(job, rows, diagnostics).Run(/*export_rows=*/true);
}

int RunDecodeJob(const DecodeJob& job, RowWriter& rows, std::ostream& diagnostics) {
  return Decoder(job, rows, diagnostics).Run(/*export_rows=*/false);
}

}  // namespace orlin
