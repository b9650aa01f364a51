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
// - With OutputOptions::append, every file is written in place, at its end (a descriptor's own
//   file where the descriptor's offset is, if the shell opened it without ">>"). A regular file
//   is locked (flock) while it is open, so that a second program appending to it through
//   AtomicFile is refused at Open() instead of mixing its lines into the first one's; a file
//   system that cannot lock is written without the lock.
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
  // After Open(), for a non-empty regular file appended to: whether its contents end without an
  // LF, as when a writer stopped inside a line, so that what is written next would go on in that
  // line. False when the file cannot be read to tell.
  [[nodiscard]] bool ends_inside_line() const { return !unfinished_line_end_.empty(); }
  // What ends that line: CR LF, or only the LF when the contents end with the CR; empty when
  // !ends_inside_line().
  [[nodiscard]] std::string_view unfinished_line_end() const { return unfinished_line_end_; }
  // Flushes, closes and renames over the target; a reason naming the path on failure.
  [[nodiscard]] std::optional<std::string> Commit();

 private:
  std::optional<std::string> LockAndFindTheEnd(int fd);
  int Close();  // errno of a failure, else 0

  std::string path_;
  std::string shown_;  // how messages name the output
  OutputOptions options_;
  std::string target_;     // the name renamed over: path_ with its symbolic links followed
  std::string temp_path_;  // empty when writing in place
  std::FILE* file_ = nullptr;
  int write_errno_ = 0;
  bool committed_ = false;
  bool starts_empty_ = true;
  bool locked_ = false;
  std::string_view unfinished_line_end_;
};

// Writes `content` to `path` through an AtomicFile; a reason on failure.
[[nodiscard]] std::optional<std::string> WriteFileAtomically(const std::string& path,
                                                             std::string_view content,
                                                             const OutputOptions& options = {});

// Whether the file open as `fd` is the file `path` names.
[[nodiscard]] bool IsSameFile(int fd, const std::string& path);

}  // namespace orlin
