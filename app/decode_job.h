// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orlin {

// The command-line decoder's job: any number of logs, in order, into one CSV of the export's
// format. It streams line by line, so unlike the viewer it has no 10001-record limit and its
// memory does not grow with the input.
struct DecodeJob {
  std::vector<std::string> inputs;
  std::string output = "all_orlin_rt.csv";  // "-" writes to standard output
  std::optional<std::string> day;           // keep only lines of this YYYY-MM-DD
  bool skip_bad_lines = false;              // warn about short or too long lines, not fail
  char decimal_separator = '.';
};

// Runs the job; messages go to `diagnostics`. Returns the process exit status: 0 (with a warning
// when no line was decoded), or 1 when an input cannot be read, a line is short or longer than
// kMaxLineBytes (without skip_bad_lines), or the output is one of the inputs or cannot be
// written. An input may be anything that reads, a FIFO or a pipe included. On failure no output
// file is left behind and an existing one is kept; rows already written to standard output or a
// device stay written.
int RunDecodeJob(const DecodeJob& job, std::ostream& diagnostics);

}  // namespace orlin
