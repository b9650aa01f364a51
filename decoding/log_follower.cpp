// SPDX-License-Identifier: MIT
#include "decoding/log_follower.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orlin {

namespace {

constexpr std::string_view kReceiverPrefix = "Orlinrttelemetry";
constexpr std::string_view kReceiverSuffix = ".log";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::int64_t ModifiedNanoseconds(const struct stat& file) {
  return static_cast<std::int64_t>(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec;
}

bool IsReceiverLogName(std::string_view name) {
  return name.size() >= kReceiverPrefix.size() + kReceiverSuffix.size() &&
         name.starts_with(kReceiverPrefix) && name.ends_with(kReceiverSuffix);
}

// Reads up to `count` bytes at `offset` onto the end of `into`; false with errno on failure.
bool ReadAt(int fd, std::uint64_t offset, std::size_t count, std::string& into) {
  const std::size_t start = into.size();
  into.resize(start + count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n =
        ::pread(fd, into.data() + start + got, count - got, static_cast<off_t>(offset + got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // shorter than when it was looked at; the next look tells why
    } else if (errno != EINTR) {
      into.resize(start);
      return false;
    }
  }
  into.resize(start + got);
  return true;
}

}  // namespace

LogFollower::LogFollower(std::string path, const LogPosition& from)
    : path_(std::move(path)), position_(from), last_read_known_(from.offset == 0) {}

void LogFollower::Restart(const LogPosition& from) {
  position_ = from;
  pending_.clear();
  skipped_ = 0;
  skipping_ = false;
  was_missing_ = false;
  error_.clear();
  last_read_.clear();
  last_read_known_ = from.offset == 0;
  modified_.reset();
}

LogFollower::Change LogFollower::StartOver(std::uint64_t device, std::uint64_t inode) {
  Restart(LogPosition{device, inode, 0, 0});
  return Change::kRestarted;
}

LogFollower::Change LogFollower::Look(FollowSink& sink) {
  error_.clear();
  // A stat first: a file that another took the name of is not opened.
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      was_missing_ = true;
      return FindNextLog() ? Change::kNextFile : Change::kMissing;
    }
    error_ = std::strerror(errno);
    return Change::kReadError;
  }
  const std::uint64_t seen = position_.offset + (skipping_ ? skipped_ : pending_.size());
  if (S_ISREG(named.st_mode)) {
    const auto size = static_cast<std::uint64_t>(named.st_size);
    if (IsOtherFile(static_cast<std::uint64_t>(named.st_dev),
                    static_cast<std::uint64_t>(named.st_ino), size, seen)) {
      return StartOver(static_cast<std::uint64_t>(named.st_dev),
                       static_cast<std::uint64_t>(named.st_ino));
    }
    was_missing_ = false;
  }

  // The open file, not the name, is what is read: its identity and size decide.
  const InputFile file(path_, /*regular_only=*/true);
  if (file.status() == InputFile::Status::kMissing) {
    was_missing_ = true;
    return Change::kMissing;
  }
  if (file.status() != InputFile::Status::kOpen) {
    error_ = file.reason();
    return Change::kReadError;
  }
  if (IsOtherFile(file.device(), file.inode(), file.size(), seen)) {
    return StartOver(file.device(), file.inode());
  }
  position_.device = file.device();
  position_.inode = file.inode();
  if (!StillAsRead(file.fd(), seen)) {
    if (!error_.empty()) {
      return Change::kReadError;
    }
    return StartOver(file.device(), file.inode());
  }
  modified_ = ModifiedNanoseconds(named);
  if (file.size() == seen) {
    return FindNextLog() ? Change::kNextFile : Change::kNothing;
  }
  const bool more = file.size() - seen > kLookReadBytes;
  const std::size_t held = pending_.size();
  if (!ReadAt(file.fd(), seen, more ? kLookReadBytes : file.size() - seen, pending_)) {
    error_ = std::strerror(errno);
    return Change::kReadError;
  }
  KeepForCheck(std::string_view(pending_).substr(held));
  if (position_.offset == 0 && !skipping_ && pending_.starts_with(kByteOrderMark)) {
    pending_.erase(0, kByteOrderMark.size());
    position_.offset = kByteOrderMark.size();
  }
  const bool handed_out = (!skipping_ || SkipRestOfLongLine()) && Split(sink);
  if (pending_.capacity() > 2 * kReadChunkBytes && pending_.size() < kReadChunkBytes) {
    pending_.shrink_to_fit();  // a burst's buffer is not kept for the quiet time after it
  }
  return handed_out || more ? Change::kAppended : Change::kNothing;
}

// Whether the bytes before `seen` are still those read there; false with error_ set when they
// cannot be read. After a Restart the bytes are taken as they are now.
bool LogFollower::StillAsRead(int fd, std::uint64_t seen) {
  const std::size_t count =
      last_read_known_ ? last_read_.size()
                       : static_cast<std::size_t>(std::min<std::uint64_t>(seen, kRewriteCheckBytes));
  std::string now;
  if (!ReadAt(fd, seen - count, count, now)) {
    error_ = std::strerror(errno);
    return false;
  }
  if (!last_read_known_) {
    last_read_known_ = now.size() == count;
    last_read_ = std::move(now);
    return last_read_known_;
  }
  return now == last_read_;
}

void LogFollower::KeepForCheck(std::string_view read) {
  if (read.size() >= kRewriteCheckBytes) {
    last_read_.assign(read.substr(read.size() - kRewriteCheckBytes));
    return;
  }
  last_read_.append(read);
  if (last_read_.size() > kRewriteCheckBytes) {
    last_read_.erase(0, last_read_.size() - kRewriteCheckBytes);
  }
}

// Moves on to the receiver's next log when the folder changed since it was last read and one
// has started.
bool LogFollower::FindNextLog() {
  if (!next_logs_ || !folder_changed_) {
    return false;
  }
  folder_changed_ = false;
  next_rule_.not_older_than = modified_;
  std::string next = NextReceiverLog(path_, next_rule_);
  if (next.empty()) {
    return false;
  }
  path_ = std::move(next);
  Restart(LogPosition{});
  folder_changed_ = true;  // the new log may have a successor already
  return true;
}

bool LogFollower::IsOtherFile(std::uint64_t device, std::uint64_t inode, std::uint64_t size,
                              std::uint64_t seen) const {
  const bool known = position_.device != 0 || position_.inode != 0;
  // A file that went away and came back is another file, even where the file system gave it
  // the old inode again.
  return (known && (was_missing_ || device != position_.device || inode != position_.inode)) ||
         size < seen;
}

// pending_ holds bytes read after a too-long line's start: drops them up to its LF. False while
// the LF has not come.
bool LogFollower::SkipRestOfLongLine() {
  const void* lf = std::memchr(pending_.data(), '\n', pending_.size());
  if (lf == nullptr) {
    skipped_ += pending_.size();
    pending_.clear();
    return false;
  }
  const std::size_t through =
      static_cast<std::size_t>(static_cast<const char*>(lf) - pending_.data()) + 1;
  position_.offset += skipped_ + through;
  ++position_.lines;
  skipped_ = 0;
  skipping_ = false;
  pending_.erase(0, through);
  return true;
}

// Hands out the complete lines at the front of pending_ and keeps the piece after the last LF,
// or starts skipping it once it is too long to be a line. Whether anything was handed out.
bool LogFollower::Split(FollowSink& sink) {
  bool handed_out = false;
  const void* last_lf = ::memrchr(pending_.data(), '\n', pending_.size());
  const std::size_t complete =
      last_lf == nullptr
          ? 0
          : static_cast<std::size_t>(static_cast<const char*>(last_lf) - pending_.data()) + 1;
  if (complete > 0) {
    LineReader reader(std::string_view(pending_.data(), complete),
                      LineReader::ByteOrderMark::kKeep);
    std::string_view line;
    for (LineReader::Status status; (status = reader.Next(line)) != LineReader::Status::kEnd;) {
      const long number = position_.lines + reader.line_number();
      if (status == LineReader::Status::kLine) {
        sink.Line(line, number);
      } else {
        sink.TooLongLine(number);
      }
    }
    position_.offset += complete;
    position_.lines += reader.line_number();
    pending_.erase(0, complete);
    handed_out = true;
  }
  if (pending_.size() > kMaxLineBytes) {
    skipping_ = true;
    skipped_ = pending_.size();
    pending_.clear();
    sink.TooLongLine(position_.lines + 1);
    handed_out = true;
  }
  return handed_out;
}

std::string NextReceiverLog(const std::string& path, const NextLogRule& rule) {
  namespace fs = std::filesystem;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!IsReceiverLogName(name)) {
    return {};
  }
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::error_code error;
  std::string next;
  for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : fs::path(folder), error);
       !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::string candidate = entry->path().filename().string();
    if (candidate <= name || (!next.empty() && candidate >= next) ||
        !IsReceiverLogName(candidate)) {
      continue;
    }
    struct stat file {};
    if (::stat(entry->path().c_str(), &file) != 0 || !S_ISREG(file.st_mode) ||
        (rule.not_older_than && ModifiedNanoseconds(file) < *rule.not_older_than)) {
      continue;
    }
    const std::pair<std::uint64_t, std::uint64_t> identity{file.st_dev, file.st_ino};
    if (std::find(rule.ignored.begin(), rule.ignored.end(), identity) == rule.ignored.end()) {
      next = std::move(candidate);
    }
  }
  return next.empty() ? next : folder + next;
}

}  // namespace orlin
