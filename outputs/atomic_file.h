// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlin {

// What a writer knows besides the output's name.
struct OutputOptions {
  // The files the output is made from. An output that is one of them, under any name (another
  // spelling, a hard link, a symbolic link), is refused before anything is written.
  std::vector<std::string> inputs;
  // Fail at once, with the system's reason, on a FIFO that nobody reads instead of waiting for a
  // reader. A window must not hang on a name it did not choose; a command line may, as ">" does.
  bool fail_without_reader = false;
  // Write at the end of the file in place, as ">>" does (a missing file is created), for an
  // output that another program reads while it grows. Nothing is replaced, so what has been
  // written stays written.
  bool append = false;
  // "-" names standard output, as on a command line; without this it is a file of that name.
  bool dash_is_standard_output = false;
};

// The one place every output is written, so that no output ever destroys what it names:
// - A new file, or an existing regular file, is written beside its final name and renamed over
//   it only once it is complete: a failed or interrupted write keeps the previous file and leaves
//   nothing behind. A replaced file keeps its permission bits (and its owner, where allowed); a
//   new one gets 0666 less the umask. A file the user may not write is refused, as the shell's
//   ">" refuses it (root may write it, as with ">").
// - A symbolic link stays: the file at the end of its chain is replaced (or created, for a
//   dangling link).
// - An existing file that is not a regular file (a device such as /dev/null, a FIFO, a terminal)
//   is written in place as ">" writes it: never replaced, and what has been written there cannot
//   be taken back.
// - A name for one of the program's own open descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N, /proc/thread-self/fd/N, /proc/<its pid>/fd/N, and "-" with
//   OutputOptions::dash_is_standard_output) is written through a duplicate of that descriptor,
//   never opened again: the shell that opened it has already done what it was asked, so ">>"
//   appends and ">" has truncated once, before anything was written. Such a name for another
//   process's descriptor is opened in place as ">" opens it. A descriptor open only for reading
//   is refused.
// - A folder is refused.
// - With OutputOptions::append, every file is written in place, at its end.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path, OutputOptions options = {});
  ~AtomicFile();  // removes the temporary file unless Commit() succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Checks the output and opens it for writing; on failure returns a reason naming the path,
  // and nothing has been written.
  [[nodiscard]] std::optional<std::string> Open();
  [[nodiscard]] bool Write(std::string_view bytes);
  // Hands what was written so far to the system, so that a reader of a file written in place
  // sees it now.
  [[nodiscard]] bool Flush();
  // After Open(): whether what is written starts the output, rather than going on after earlier
  // contents: always, but for a non-empty file appended to.
  [[nodiscard]] bool starts_empty() const { return starts_empty_; }
  // Flushes, closes and renames over the target; a reason naming the path on failure.
  [[nodiscard]] std::optional<std::string> Commit();

 private:
  std::string path_;
  std::string shown_;  // how messages name the output
  OutputOptions options_;
  std::string target_;     // the name renamed over: path_ with its symbolic links followed
  std::string temp_path_;  // empty when writing in place
  std::FILE* file_ = nullptr;
  int write_errno_ = 0;
  bool committed_ = false;
  bool starts_empty_ = true;
};

// Writes `content` to `path` through an AtomicFile; a reason on failure.
[[nodiscard]] std::optional<std::string> WriteFileAtomically(const std::string& path,
                                                             std::string_view content,
                                                             const OutputOptions& options = {});

// Whether the file open as `fd` is the file `path` names.
[[nodiscard]] bool IsSameFile(int fd, const std::string& path);

}  // namespace orlin
