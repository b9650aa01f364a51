// SPDX-License-Identifier: MIT
#include "decoding/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orlin {

namespace {

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Why a file of this type is not read; empty when it is.
std::string RefusalOf(mode_t mode, bool regular_only) {
  if (S_ISDIR(mode)) {
    return "it is a folder, not a file";
  }
  if (regular_only && !S_ISREG(mode)) {
    return "it is not a regular file";
  }
  return {};
}

}  // namespace

InputFile::InputFile(const std::string& path, bool regular_only) {
  int flags = O_RDONLY | O_CLOEXEC;
  if (regular_only) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      status_ = IsMissing(errno) ? Status::kMissing : Status::kRefused;
      reason_ = std::strerror(errno);
      return;
    }
    reason_ = RefusalOf(info.st_mode, regular_only);
    if (!reason_.empty()) {
      return;
    }
    flags |= O_NONBLOCK;  // a regular file reads the same; anything else swapped in must not wait
  }
  fd_ = ::open(path.c_str(), flags);
  if (fd_ < 0) {
    status_ = IsMissing(errno) ? Status::kMissing : Status::kRefused;
    reason_ = std::strerror(errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    reason_ = std::strerror(errno);
    return;
  }
  reason_ = RefusalOf(info.st_mode, regular_only);
  if (!reason_.empty()) {
    return;
  }
  size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  inode_ = static_cast<std::uint64_t>(info.st_ino);
  status_ = Status::kOpen;
}

InputFile::~InputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

LineReader::LineReader(int fd, ByteOrderMark mark)
    : fd_(fd),
      // Not zeroed: only the bytes read are ever looked at.
      buffer_(new char[kMaxLineBytes + kReadChunkBytes]),
      begin_(buffer_.get()),
      scan_(begin_),
      end_(begin_),
      mark_pending_(mark == ByteOrderMark::kSkip) {}

LineReader::LineReader(std::string_view bytes, ByteOrderMark mark)
    : begin_(bytes.empty() ? "" : bytes.data()),  // memchr wants a pointer even for no bytes
      scan_(begin_),
      end_(begin_ + bytes.size()),
      at_end_(true),
      mark_pending_(mark == ByteOrderMark::kSkip),
      bytes_read_(bytes.size()) {}

// A pipe may hand out the mark's three bytes one at a time: read until they can be told apart.
bool LineReader::SkipByteOrderMark() {
  static constexpr std::string_view kMark = "\xEF\xBB\xBF";
  while (static_cast<std::size_t>(end_ - begin_) < kMark.size() && !at_end_) {
    if (!Fill()) {
      return false;
    }
  }
  mark_pending_ = false;
  if (std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)).starts_with(kMark)) {
    begin_ += kMark.size();
  }
  scan_ = begin_;  // Fill takes what it held for scanned already, and it may hold an LF here
  return true;
}

LineReader::Status LineReader::Next(std::string_view& line) {
  if (failed_ || (mark_pending_ && !SkipByteOrderMark())) {
    return Status::kReadError;
  }
  while (skipping_) {
    if (const void* lf = std::memchr(begin_, '\n', static_cast<std::size_t>(end_ - begin_))) {
      begin_ = scan_ = static_cast<const char*>(lf) + 1;
      skipping_ = false;
    } else {
      begin_ = scan_ = end_;
      if (at_end_) {
        return Status::kEnd;
      }
      if (!Fill()) {
        return Status::kReadError;
      }
    }
  }
  while (true) {
    if (const void* found = std::memchr(scan_, '\n', static_cast<std::size_t>(end_ - scan_))) {
      const char* lf = static_cast<const char*>(found);
      ++line_number_;
      line = std::string_view(begin_, static_cast<std::size_t>(lf - begin_));
      begin_ = scan_ = lf + 1;
      return line.size() > kMaxLineBytes ? Status::kTooLong : Status::kLine;
    }
    scan_ = end_;
    if (static_cast<std::size_t>(end_ - begin_) > kMaxLineBytes) {
      // No need to see the rest of it: drop what is held and skip the rest on the next call.
      ++line_number_;
      line = {};
      begin_ = scan_ = end_;
      skipping_ = true;
      return Status::kTooLong;
    }
    if (at_end_) {
      return Status::kEnd;
    }
    if (!Fill()) {
      return Status::kReadError;
    }
  }
}

std::string_view LineReader::Tail() const {
  return at_end_ && !skipping_ ? std::string_view(begin_, static_cast<std::size_t>(end_ - begin_))
                               : std::string_view();
}

// Moves the unfinished line to the front of the buffer and reads after it. It holds no LF and
// at most kMaxLineBytes bytes, so a whole chunk always fits behind it.
bool LineReader::Fill() {
  char* const buffer = buffer_.get();
  const auto pending = static_cast<std::size_t>(end_ - begin_);
  std::memmove(buffer, begin_, pending);
  begin_ = buffer;
  scan_ = end_ = buffer + pending;
  while (true) {
    const ssize_t got = ::read(fd_, buffer + pending, kReadChunkBytes);
    if (got > 0) {
      end_ += got;
      bytes_read_ += static_cast<std::uint64_t>(got);
      return true;
    }
    if (got == 0) {
      at_end_ = true;
      return true;
    }
    if (errno != EINTR) {
      error_ = std::strerror(errno);
      failed_ = true;
      return false;
    }
  }
}

}  // namespace orlin
