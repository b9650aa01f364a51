// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orlin {

// The longest line any reader accepts: 1 MiB (1048576 bytes), the LF not counted and a CR before
// it counted. A frame is about 200 bytes, so only a file that is not a log gets near it: a disk
// image, a device, a download cut short. Without the limit such a file would be buffered whole
// while its first line was looked for; with it a reader holds a few MiB whatever it is given,
// and a longer line is a bad line named by its number, as a short one is.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// What one read(2) asks for.
inline constexpr std::size_t kReadChunkBytes = std::size_t{1} << 18;

// A file opened for reading, closed when this goes. A folder is refused. With `regular_only`
// anything but a regular file (a FIFO, a device, a socket) is refused too, without blocking:
// the path is looked at first, opened non-blocking (a FIFO without a writer would otherwise wait
// for one), and the open descriptor is looked at again, as the path may have changed meanwhile.
class InputFile {
 public:
  enum class Status {
    kOpen,
    kMissing,  // no file of that name
    kRefused,  // reason() says why
  };
  InputFile(const std::string& path, bool regular_only);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  [[nodiscard]] Status status() const { return status_; }
  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }
  // The size when opened, for a regular file; 0 for anything else.
  [[nodiscard]] std::uint64_t size() const { return size_; }
  // The open file's device and inode, which tell another file at the same path apart from it.
  [[nodiscard]] std::uint64_t device() const { return device_; }
  [[nodiscard]] std::uint64_t inode() const { return inode_; }

 private:
  Status status_ = Status::kRefused;
  int fd_ = -1;
  std::string reason_;
  std::uint64_t size_ = 0;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

// Hands out the LF-terminated lines of a file descriptor, read in chunks, or of bytes in memory,
// with the same rules for both:
//  - a line is the text before its LF; the piece after the last LF is no line (see Tail());
//  - a line longer than kMaxLineBytes is reported as kTooLong without being buffered whole, and
//    the next call skips the rest of it, so a caller that goes on reads the line after it. More
//    than kMaxLineBytes bytes without an LF are a too-long line even at the end of the input, so
//    an endless input without LF ends in kTooLong;
//  - a failed read is kReadError, with the system's words in error().
//  - a UTF-8 byte order mark (EF BB BF) before the first line is not part of it, as editors that
//    save "UTF-8 with BOM" put one there; anywhere else those bytes are data. It still counts in
//    offset(), which measures the input.
// A descriptor is read as it is; one that would block is the opener's business.
class LineReader {
 public:
  enum class Status { kLine, kTooLong, kEnd, kReadError };
  // kKeep for bytes that do not start an input, such as a piece of a file read from its middle.
  enum class ByteOrderMark { kSkip, kKeep };

  // Reads `fd`, which stays the caller's; holds at most kMaxLineBytes + kReadChunkBytes bytes.
  explicit LineReader(int fd, ByteOrderMark mark = ByteOrderMark::kSkip);
  // Lines of `bytes`, which must outlive the reader; nothing is copied.
  explicit LineReader(std::string_view bytes, ByteOrderMark mark = ByteOrderMark::kSkip);

  // The next line in `line`, valid until the next call.
  [[nodiscard]] Status Next(std::string_view& line);
  // 1-based number of the line that Next() reported last.
  [[nodiscard]] long line_number() const { return line_number_; }
  [[nodiscard]] const std::string& error() const { return error_; }
  // After kEnd: the piece after the last LF (empty when the input ends in LF or in a too-long
  // piece).
  [[nodiscard]] std::string_view Tail() const;
  // Bytes of the input up to and including the LF of the last line handed out, so a reader of
  // a growing file knows where its next line starts. Inside a too-long line: as far as it was
  // skipped.
  [[nodiscard]] std::uint64_t offset() const {
    return bytes_read_ - static_cast<std::uint64_t>(end_ - begin_);
  }

 private:
  bool Fill();
  bool SkipByteOrderMark();

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  const char* begin_ = nullptr;  // first byte not yet handed out
  const char* scan_ = nullptr;   // where the search for the next LF goes on
  const char* end_ = nullptr;    // end of the bytes read
  bool at_end_ = false;          // nothing more to read
  bool skipping_ = false;        // inside a too-long line
  bool failed_ = false;
  bool mark_pending_ = false;  // a byte order mark may still stand before the first line
  long line_number_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::string error_;
};

}  // namespace orlin
