// SPDX-License-Identifier: MIT
#include "decode_job.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>

#include "atomic_file.h"
#include "csv_export.h"
#include "log_reader.h"

namespace orlin {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

// Where the CSV goes: a file replaced only on success, or standard output, where rows already
// written stay written. Neither may be one of the inputs.
class CsvSink {
 public:
  CsvSink(const std::string& output, const std::vector<std::string>& inputs) : inputs_(inputs) {
    if (output != "-") {
      file_ = std::make_unique<AtomicFile>(output, OutputOptions{inputs, false});
    }
  }
  std::optional<std::string> Open() {
    return file_ ? file_->Open() : DescriptorIsAnInput(STDOUT_FILENO, "standard output", inputs_);
  }
  bool Write(std::string_view bytes) {
    if (file_) {
      return file_->Write(bytes);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  }
  std::optional<std::string> Commit() {
    if (file_) {
      return file_->Commit();
    }
    if (std::fflush(stdout) != 0) {
      return std::string("cannot write to standard output: ") + std::strerror(errno);
    }
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& inputs_;
  std::unique_ptr<AtomicFile> file_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class Decoder {
 public:
  Decoder(const DecodeJob& job, std::ostream& diagnostics)
      : job_(job), diagnostics_(diagnostics), formatter_(job.decimal_separator) {
    out_.reserve(kChunkSize + (1 << 16));
  }

  int Run() {
    CsvSink sink(job_.output, job_.inputs);
    if (auto error = sink.Open()) {
      diagnostics_ << "orlin-rt-decode: " << *error << "\n";
      return 1;
    }
    sink_ = &sink;
    out_ = CsvFormatter::Header();
    for (const std::string& input : job_.inputs) {
      if (!DecodeFile(input)) {
        return write_failed_ ? WriteFailed(sink.Commit()) : 1;
      }
    }
    if (!Flush()) {
      return WriteFailed(sink.Commit());
    }
    if (auto error = sink.Commit()) {
      return WriteFailed(error);
    }
    if (skipped_ > 0) {
      diagnostics_ << "orlin-rt-decode: skipped " << skipped_
                   << (skipped_ == 1 ? " line" : " lines") << " with too few fields\n";
    }
    if (decoded_ == 0) {
      diagnostics_ << "orlin-rt-decode: warning: "
                   << (job_.day ? "no line of the day " + *job_.day : "no line was decoded")
                   << "; the CSV holds only its header\n";
    }
    return 0;
  }

 private:
  int WriteFailed(const std::optional<std::string>& error) {
    diagnostics_ << "orlin-rt-decode: " << (error ? *error : "cannot write " + job_.output) << "\n";
    return 1;
  }

  bool Flush() {
    const bool ok = sink_->Write(out_);
    out_.clear();
    return ok;
  }

  bool DecodeFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      diagnostics_ << "orlin-rt-decode: " << path << ": cannot read: it is a folder, not a file\n";
      return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
      diagnostics_ << "orlin-rt-decode: " << path << ": cannot read: " << std::strerror(errno)
                   << "\n";
      return false;
    }
    std::string buffer(kChunkSize, '\0');
    std::size_t filled = 0;  // bytes of an unfinished line carried to the front of buffer
    long line_number = 0;
    while (true) {
      if (filled == buffer.size()) {
        buffer.resize(buffer.size() * 2);  // a line longer than the buffer: let it grow
      }
      const std::size_t got =
          std::fread(buffer.data() + filled, 1, buffer.size() - filled, file.get());
      if (got == 0) {
        if (std::ferror(file.get())) {
          diagnostics_ << "orlin-rt-decode: " << path << ": cannot read: " << std::strerror(errno)
                       << "\n";
          return false;
        }
        break;  // the piece after the last LF is not a line, as in the viewer
      }
      const std::string_view data(buffer.data(), filled + got);
      std::size_t pos = 0;
      std::size_t lf;
      while ((lf = data.find('\n', pos)) != std::string_view::npos) {
        ++line_number;
        if (!DecodeLine(path, line_number, data.substr(pos, lf - pos))) {
          return false;
        }
        pos = lf + 1;
      }
      filled = data.size() - pos;
      std::memmove(buffer.data(), buffer.data() + pos, filled);
    }
    return true;
  }

  bool DecodeLine(const std::string& path, long line_number, std::string_view line) {
    if (job_.day && DayKey(FirstField(line)) != *job_.day) {
      return true;
    }
    int fields = 0;
    if (!orlin::DecodeLine(line, record_, fields, &counts_)) {
      diagnostics_ << "orlin-rt-decode: " << (job_.skip_bad_lines ? "warning: " : "") << path << ":"
                   << line_number << ": " << ShortLineText(line_number, fields)
                   << (job_.skip_bad_lines ? "; skipped\n" : "\n");
      ++skipped_;
      return job_.skip_bad_lines;
    }
    formatter_.AppendRecord(out_, record_, counts_);
    ++decoded_;
    if (out_.size() >= kChunkSize && !Flush()) {
      write_failed_ = true;
      return false;
    }
    return true;
  }

  const DecodeJob& job_;
  std::ostream& diagnostics_;
  CsvFormatter formatter_;
  CsvSink* sink_ = nullptr;
  std::string out_;
  TelemetryRecord record_;
  RawCounts counts_{};
  long skipped_ = 0;
  long decoded_ = 0;
  bool write_failed_ = false;
};

}  // namespace

int RunDecodeJob(const DecodeJob& job, std::ostream& diagnostics) {
  return Decoder(job, diagnostics).Run();
}

}  // namespace orlin
