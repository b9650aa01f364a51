// SPDX-License-Identifier: MIT
#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orlin {

namespace {
std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}
}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  if (!committed_ && !temp_path_.empty()) {
    std::remove(temp_path_.c_str());
  }
}

std::optional<std::string> AtomicFile::Open() {
  // mkstemp gives a fresh name in the target's folder, so the rename stays on one file system.
  std::string pattern = path_ + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    return Reason("cannot create a file beside", path_, errno);
  }
  temp_path_ = pattern;
  // mkstemp creates 0600; a written export should get the usual permissions of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(fd);
    return Reason("cannot write", temp_path_, error);
  }
  return std::nullopt;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (file_ == nullptr || write_errno_ != 0) {
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    write_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

std::optional<std::string> AtomicFile::Commit() {
  if (file_ == nullptr) {
    return "nothing was written to " + path_;
  }
  int error = write_errno_;
  if (std::fflush(file_) != 0 && error == 0) {
    error = errno;
  }
  if (std::fclose(file_) != 0 && error == 0) {
    error = errno;
  }
  file_ = nullptr;
  if (error != 0) {
    return Reason("cannot write", path_, error);
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    return Reason("cannot replace", path_, errno);
  }
  committed_ = true;
  return std::nullopt;
}

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view content) {
  AtomicFile file(path);
  if (auto error = file.Open()) {
    return error;
  }
  static_cast<void>(file.Write(content));  // Commit reports a failed write with its reason
  return file.Commit();
}

}  // namespace orlin
