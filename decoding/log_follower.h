// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoding/line_reader.h"
#include "decoding/log_position.h"

namespace orlin {

// The most one look reads. A burst larger than that is handed out over several looks, so a
// caller stays responsive and a follower holds at most this plus one partial line.
// Larger than kMaxLineBytes, so a look that reads this much always ends a line or finds one too
// long.
inline constexpr std::size_t kLookReadBytes = 16 * kReadChunkBytes;

// How much of what it read a follower keeps to tell a log rewritten in place (cp, cat >, an
// upload) from one that grew: the last 4 KiB before where it goes on, some 16 frames. A rewrite
// that left those bytes exactly as they were has also left the lines read before them as they
// were, as far as any frame shows.
inline constexpr std::size_t kRewriteCheckBytes = 4096;

// Which names count as the receiver's next log; see NextReceiverLog.
struct NextLogRule {
  // Nanoseconds since the epoch of the followed log's last change, when known: a log changed
  // before that is an older log, however it sorts.
  std::optional<std::int64_t> not_older_than;
  // Files (device, inode) that are never the next log: a caller's own output.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ignored;
};

// Receives what a follower reads.
class FollowSink {
 public:
  virtual ~FollowSink() = default;
  // One complete line (without its LF; a CR before it may stay), 1-based number in its file.
  virtual void Line(std::string_view line, long number) = 0;
  // A line longer than kMaxLineBytes, skipped without being buffered. It is reported once, as
  // soon as more than kMaxLineBytes of it have arrived; position() moves past it when its LF
  // does.
  virtual void TooLongLine(long number) = 0;
};

// Follows a log as the receiver appends to it, for a window or a command line that shows
// frames as they arrive. Qt-free and passive: the caller decides when to look (a file-system
// notification, a slow poll), and each look reads only the bytes appended since the last one.
// A piece without LF waits for the rest of its line, so a line written in two parts is handed
// out once, whole. It holds no descriptor between looks.
//
// A log rewritten in place keeps its inode and may be as long as before or longer, so neither
// tells it from a grown one, and its modification time may fall in the same clock tick as the
// last append. So every look first compares the kRewriteCheckBytes it read last with the bytes
// now at that place (one read of the page cache); any difference means the log was rewritten,
// and it is read again from its start as a shrunk one is (kRestarted).
//
// A byte order mark at the very start of the log is skipped, as LineReader skips it.
//
// The folder is read only when the caller says it changed (FolderChanged(), from a file-system
// notification), so that a quiet log in a folder of thousands costs one stat per look.
class LogFollower {
 public:
  enum class Change {
    kNothing,    // no new complete line, and nothing more to read now
    kAppended,   // complete lines (or a too-long one) were handed to the sink, or more bytes
                 // than one look reads are waiting: look again
    kRestarted,  // the file shrank, another file now has its name, or it came back after it was
                 // missing: position() is now that file's start and nothing of it was read yet.
                 // The caller reads it from the start (a window: one LoadLog, then Restart with
                 // the position the load ended at; a stream: look again)
    kMissing,    // the name names no file now; looking again later finds it when it is back
    kNextFile,   // the receiver started a newer log in the same folder: path() names it now and
                 // position() is its start; the caller loads or reads it as a new log
    kReadError,  // error() says why; looking again later may succeed
  };

  // Follows `path` from `from` (LogPosition{}: from the start of whatever file is found there).
  // The first look also looks for the receiver's next log.
  LogFollower(std::string path, const LogPosition& from);

  // Entries of the log's folder came, went or were renamed: the next look that finds nothing
  // appended looks for the receiver's next log.
  void FolderChanged() { folder_changed_ = true; }
  // Never goes on to the receiver's next log: for a caller that reads what is there and stops.
  void StayOnThisLog() { next_logs_ = false; }
  // A file of the caller's own, such as the output it writes, is never taken for the next log.
  void IgnoreAsNextLog(std::uint64_t device, std::uint64_t inode) {
    next_rule_.ignored.emplace_back(device, inode);
  }

  // Reads what was appended since the last look, hands every complete line to `sink`, and says
  // what changed. Never blocks, and reads at most kLookReadBytes: a caller that wants all there
  // is looks again while it gets kAppended. The receiver's next log is looked for only when
  // nothing was appended, or the log is missing (moved away as the receiver started a new
  // one), and only after FolderChanged().
  Change Look(FollowSink& sink);

  // After the caller re-read the file itself (kRestarted, kNextFile): go on from there. Any
  // partial line held is dropped. The bytes before `from` that the next rewrite check compares
  // are taken from the file at the next look.
  void Restart(const LogPosition& from);

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const LogPosition& position() const { return position_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  [[nodiscard]] bool IsOtherFile(std::uint64_t device, std::uint64_t inode, std::uint64_t size,
                                 std::uint64_t seen) const;
  Change StartOver(std::uint64_t device, std::uint64_t inode);
  [[nodiscard]] bool StillAsRead(int fd, std::uint64_t seen);
  void KeepForCheck(std::string_view read);
  [[nodiscard]] bool FindNextLog();
  [[nodiscard]] bool SkipRestOfLongLine();
  bool Split(FollowSink& sink);

  std::string path_;
  LogPosition position_;
  std::string error_;
  std::string pending_;        // bytes after position_.offset without LF, kMaxLineBytes at most
  std::uint64_t skipped_ = 0;  // bytes after position_.offset of a too-long line, LF not seen
  bool skipping_ = false;      // inside a too-long line
  bool was_missing_ = false;   // the last look found no file
  std::string last_read_;      // the bytes before position_.offset + what is held, at most
                               // kRewriteCheckBytes of them
  bool last_read_known_ = true;
  std::optional<std::int64_t> modified_;  // the file's modification time at the last look
  bool folder_changed_ = true;
  bool next_logs_ = true;
  NextLogRule next_rule_;
};

// Receiver's logs are named Orlinrttelemetry*.log, and a newer one sorts after the older (byte
// order). The next log of `path`: the first such name of a regular file in its folder that
// sorts after its own name and that `rule` lets count (changed no earlier than the followed
// log, not one of the ignored files), in `path`'s spelling of the folder; empty when there is
// none or `path` is not named that way.
[[nodiscard]] std::string NextReceiverLog(const std::string& path, const NextLogRule& rule = {});

}  // namespace orlin
