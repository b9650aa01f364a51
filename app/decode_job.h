// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "decoding/line_decoding.h"
#include "decoding/telemetry_record.h"

namespace orlin {

// The command-line programs' job: any number of logs, in order, into one CSV, of the export's
// format unless a RowWriter makes other rows of the records. It streams line by line, so unlike
// the viewer it has no 10001-record limit and its memory does not grow with the input.
struct DecodeJob {
  std::string program = "orlin-rt-decode";  // begins every message
  std::vector<std::string> inputs;
  std::string output = "all_orlin_rt.csv";  // "-" writes to standard output
  std::optional<std::string> day;           // keep only lines of this YYYY-MM-DD
  bool skip_bad_lines = false;              // warn about short or too long lines, not fail
  char decimal_separator = '.';
  bool follow = false;  // the one input is followed as it grows, see RunDecodeJob
  // With `follow`: end once nothing has been appended for this many seconds.
  std::optional<double> follow_timeout;
  // Threads that decode a regular file's chunks side by side (export rows only); 1 reads it as a
  // stream, as a pipe, a FIFO or a followed log always is. The output is the same for any number.
  unsigned jobs = 1;
  // Bytes read for each such chunk. A chunk, its rows (about 1.3 times as many bytes) and the
  // tables they are made with stay in a core's 2 MiB second-level cache at this size, where 4 MiB
  // chunks went out to memory and back; smaller ones only make tests split a log many times.
  std::size_t chunk_bytes = std::size_t{256} << 10;
};

// How often a followed log is looked at.
inline constexpr std::chrono::milliseconds kFollowPoll{200};

// Runs the job; messages go to `diagnostics`. Returns the process exit status: 0 (with a warning
// when no line was decoded), or 1 when an input cannot be read, a line is short or longer than
// kMaxLineBytes (without skip_bad_lines), or the output is one of the inputs or cannot be
// written. An input may be anything that reads, a FIFO or a pipe included. On failure no output
// file is left behind and an existing one is kept; rows already written to standard output or a
// device stay written. Running out of memory throws std::bad_alloc out of it whatever the number
// of jobs, once the rows and messages of what comes before in the logs are written, so that a
// bad line earlier in the logs still ends the job first.
//
// With `follow`, the rows of the lines the one input holds, then of every line appended to it,
// looked for every kFollowPoll, each batch written and flushed as soon as it is decoded; until
// StopRequested() (after a signal) or the follow_timeout, when every complete line's row has been
// written and the status is 0. The output is written in place, at its end, with the header only
// when it is new or empty, so another program can read it as it grows, and nothing written is
// taken back, not even after a bad line. An output that ends inside a row, where an earlier run
// stopped, has that line ended first, with a message; one that another run is appending to is
// refused. A truncated or replaced input is decoded again from its
// start, a missing one waited for, and the receiver's next log followed once it starts, each
// with a message.
int RunDecodeJob(const DecodeJob& job, std::ostream& diagnostics);

// What the decoded records become. The job reads, skips or fails on bad lines, and writes
// `out` safely; a writer only appends its text to `out`.
class RowWriter {
 public:
  virtual ~RowWriter() = default;
  [[nodiscard]] virtual std::string Header() const = 0;
  // `index` counts the decoded records of the whole job from 0.
  virtual void Record(std::string& out, const TelemetryRecord& record, const RawCounts& counts,
                      long index) = 0;
  // After the last record: what only the whole input tells.
  virtual void End(std::string& /*out*/) {}
};

// The same job with other rows than the export's (not with `follow`).
int RunDecodeJob(const DecodeJob& job, RowWriter& rows, std::ostream& diagnostics);

}  // namespace orlin
