// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace orlin {

// A file written beside its target and renamed over it only once it is complete, so a failed
// write never destroys the previous file. Writes go straight to the temporary file.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless Commit() succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; on failure returns a reason naming the path.
  [[nodiscard]] std::optional<std::string> Open();
  [[nodiscard]] bool Write(std::string_view bytes);
  // Flushes, closes and renames over the target; a reason naming the path on failure.
  [[nodiscard]] std::optional<std::string> Commit();

 private:
  std::string path_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
  int write_errno_ = 0;
  bool committed_ = false;
};

// Writes `content` to `path` through an AtomicFile; a reason on failure.
[[nodiscard]] std::optional<std::string> WriteFileAtomically(const std::string& path,
                                                             std::string_view content);

}  // namespace orlin
