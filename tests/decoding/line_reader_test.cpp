// SPDX-License-Identifier: MIT
#include "decoding/line_reader.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using ::testing::ElementsAreArray;
using testing::TempDir;

// What a reader hands out, one short text per call: a line as it is when it is short, else its
// size and last byte; "too long #n"; "end, tail ..." with the piece after the last LF.
std::string Describe(const std::string_view text) {
  // Lines of up to 8 bytes are shown as they are. Longer ones are shown as their size, plus " +
  // CR" when the last byte is a CR, so the cases stay readable.
  if (text.size() <= 8) {
    return std::string(text);
  }
  return std::to_string(text.size()) + " bytes" + (text.back() == '\r' ? " + CR" : "");
}

// Calls Next until kEnd or kReadError. kTooLong does not end the loop: the reader skips that line,
// and line_number() then gives the skipped line's number.
std::vector<std::string> ReadAll(LineReader& reader) {
  std::vector<std::string> seen;
  std::string_view line;
  while (true) {
    switch (reader.Next(line)) {
      case LineReader::Status::kLine:
        seen.push_back(Describe(line));
        break;
      case LineReader::Status::kTooLong:
        seen.push_back("too long #" + std::to_string(reader.line_number()));
        break;
      case LineReader::Status::kEnd:
        // Tail holds the bytes after the last LF, which are never handed out as a line.
        seen.push_back("end, tail " + Describe(reader.Tail()));
        return seen;
      case LineReader::Status::kReadError:
        seen.push_back("error " + reader.error());
        return seen;
    }
  }
}

// Opens the file read-only for the test and closes it when the test leaves scope.
struct FileDescriptor {
  explicit FileDescriptor(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~FileDescriptor() { ::close(fd); }
  int fd;
};

// Each input is read twice, once from memory and once through a file descriptor, and both must
// give the same list. The limit counts the CR: max - 1 bytes plus CR makes a line, while max + 1
// bytes is too long. A line split between two reads, with CR at the end of one chunk and LF in the
// next, still arrives whole. A byte order mark is dropped only at the very start of the input.
TEST(LineReader, SplitsAFileAndMemoryAlikeWithinTheLineLimit) {
  const std::size_t max = kMaxLineBytes;
  const std::size_t chunk = kReadChunkBytes;
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
  } cases[] = {
      {"lines keep their CR; the last piece is no line",
       "a\nb\r\n\n\rc",
       {"a", "b\r", "", "end, tail \rc"}},
      {"no input", "", {"end, tail "}},
      {"a line of exactly the limit, its CR counted",
       std::string(max - 1, 'x') + "\r\nnext\n",
       {std::to_string(max) + " bytes + CR", "next", "end, tail "}},
      {"one byte over",
       std::string(max + 1, 'x') + "\nnext\n",
       {"too long #1", "next", "end, tail "}},
      {"skipped across many reads",
       "a\n" + std::string(3 * max, 'x') + "\r\nnext\n",
       {"a", "too long #2", "next", "end, tail "}},
      {"over the limit without LF, then the end",
       "a\n" + std::string(max + 1, 'x'),
       {"a", "too long #2", "end, tail "}},
      {"the limit without LF is still no line",
       std::string(max, 'x'),
       {"end, tail " + std::to_string(max) + " bytes"}},
      {"CR ends one read, LF starts the next",
       std::string(chunk - 1, 'x') + "\r\nb\n",
       {std::to_string(chunk) + " bytes + CR", "b", "end, tail "}},
      {"CR LF both in the next read",
       std::string(chunk, 'x') + "\r\nb\n",
       {std::to_string(chunk + 1) + " bytes + CR", "b", "end, tail "}},
      {"a byte order mark before the first line is no part of it",
       "\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b\n",
       {"a", "\xEF\xBB\xBF" "b", "end, tail "}},
      {"a byte order mark alone", "\xEF\xBB\xBF", {"end, tail "}},
      {"an input shorter than a mark", "\r\n", {"\r", "end, tail "}},
      {"the mark's first bytes are data", "\xEF\xBB" "a\n", {"\xEF\xBB" "a", "end, tail "}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The in-memory reader.
    LineReader memory(c.input);
    EXPECT_THAT(ReadAll(memory), ElementsAreArray(c.expected));
    const FileDescriptor file(dir.Write("input", c.input));
    // The same bytes written to a file and read through its descriptor.
    LineReader from_file(file.fd);
    EXPECT_THAT(ReadAll(from_file), ElementsAreArray(c.expected));
  }
}

TEST(LineReader, KeepsAByteOrderMarkWhereTheBytesDoNotStartAnInput) {
  const std::string piece = "\xEF\xBB\xBF" "a\n";
  // kKeep is for a piece that does not begin an input, so the mark stays as data: the line is
  // "\xEF\xBB\xBF" "a".
  LineReader reader(piece, LineReader::ByteOrderMark::kKeep);
  EXPECT_THAT(ReadAll(reader), ElementsAreArray({piece.substr(0, 4), std::string("end, tail ")}));
  LineReader skipping(piece);
  std::string_view line;
  ASSERT_EQ(skipping.Next(line), LineReader::Status::kLine);
  // By default the mark is skipped, yet offset() still counts it: 3 bytes of mark plus "a\n" gives
  // 5.
  EXPECT_EQ(skipping.offset(), piece.size());  // the mark is part of the input all the same
}

TEST(LineReader, EndlessInputWithoutLfEndsAsATooLongLine) {
  // /dev/zero never gives an LF, so the first line must end as kTooLong instead of the reader
  // filling memory or blocking.
  const FileDescriptor zeros("/dev/zero");
  LineReader reader(zeros.fd);
  std::string_view line;
  EXPECT_EQ(reader.Next(line), LineReader::Status::kTooLong);
  EXPECT_EQ(reader.line_number(), 1);
}

TEST(LineReader, StopsReadingSoonAfterALineGrowsTooLong) {
  TempDir dir;
  const std::string path = dir.Write("sparse", "a\n");
  // After "a\n" the file is 10 GiB of zeros stored as holes, so it is one endless line without an
  // LF.
  std::filesystem::resize_file(path, std::uintmax_t{10} << 30);  // 10 GiB of holes: no disk
  const FileDescriptor file(path);
  LineReader reader(file.fd);
  std::string_view line;
  ASSERT_EQ(reader.Next(line), LineReader::Status::kLine);
  ASSERT_EQ(reader.Next(line), LineReader::Status::kTooLong);
  EXPECT_LE(::lseek(file.fd, 0, SEEK_CUR), static_cast<off_t>(2 + kMaxLineBytes + kReadChunkBytes));
}

TEST(LineReader, AFailedReadGivesTheSystemsReason) {
  TempDir dir;
  // On Linux, opening a directory read-only succeeds, but reading it fails with EISDIR. The reader
  // reports strerror's text for that.
  const FileDescriptor folder(dir.Path(""));
  LineReader reader(folder.fd);
  EXPECT_THAT(ReadAll(reader), ElementsAreArray({"error Is a directory"}));
}

}  // namespace
}  // namespace orlin
