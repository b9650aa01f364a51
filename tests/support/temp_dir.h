// SPDX-License-Identifier: MIT
// A folder of the test's own under the system's temporary folder, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace orlin::testing {

// Each instance owns one directory, created by the constructor and removed with everything in it
// by the destructor; copying is deleted so that only one object ever removes a given directory.
class TempDir {
 public:
  // The process id plus a per-process counter gives test processes running side by side different
  // names, and several TempDirs in one process different names too, such as orlin-test-4242-0 and
  // orlin-test-4242-1.
  TempDir() : path_(std::filesystem::temp_directory_path() / ("orlin-test-" + Unique())) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    // The unnamed stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned; an existing file of that name is overwritten.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  static std::string Unique() {
    static int n = 0;
    return std::to_string(::getpid()) + "-" + std::to_string(n++);
  }
  std::filesystem::path path_;
};

// Reads in binary mode so that CR LF line ends come back unchanged.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace orlin::testing
