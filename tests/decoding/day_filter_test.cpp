// SPDX-License-Identifier: MIT
#include "decoding/day_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlin {
namespace {

using Stop = DaySelection::Stop;

// Holds one run's outcome: the stop reason and line, all bytes the callback received joined
// together, and the size of each call, so that the batching can be checked.
struct Selected {
  DaySelection selection;
  std::string lines;                // everything written
  std::vector<std::size_t> pieces;  // the size of each write
};

// Runs SelectDayLines over an in-memory log with a callback that accepts writes_allowed writes and
// fails the next one. Passing 0 makes the very first write fail.
Selected Select(std::string_view log, std::string_view day, int writes_allowed = 1000) {
  Selected out;
  LineReader reader(log);
  out.selection = SelectDayLines(reader, day, [&](std::string_view bytes) {
    // Post-decrement: the check sees the value before counting down, so writes_allowed = 1 accepts
    // exactly one write.
    if (writes_allowed-- == 0) {
      return false;
    }
    out.lines += bytes;
    out.pieces.push_back(bytes.size());
    return true;
  });
  return out;
}

TEST(SelectDayLines, KeepsTheDaysLinesUnchangedInFileOrderWithCrLfAdded) {
  const std::string log =
      "20180303235959,a\r\n"
      "20180304000000,b\r\n"
      "20180303120000,c\n"
      "20180304120000,d\r\n"
      "20180303000000,partial";
  const Selected day3 = Select(log, "2018-03-03");
  EXPECT_EQ(day3.selection.stop, Stop::kEnd);
  // Each selected line keeps its own bytes, CR included, and gains "\r\n", so "a\r" becomes
  // "a\r\r\n" and "c" becomes "c\r\n". The trailing "partial" has no LF, so it is not taken even
  // though its day matches.
  EXPECT_EQ(day3.lines, "20180303235959,a\r\r\n20180303120000,c\r\n");
  EXPECT_EQ(Select(log, "2018-03-04").lines, "20180304000000,b\r\r\n20180304120000,d\r\r\n");
  EXPECT_EQ(Select(log, "2018-03-05").lines, "");
  EXPECT_TRUE(Select(log, "2018-03-05").pieces.empty());
}

TEST(SelectDayLines, MatchesTheDayKeyOfShortFieldsExactly) {
  const std::string log = "2018,x\n\r\n201803031,y\n";
  // "2018" is too short for a full date, yet its day key is "2018--". A line holding only a CR has
  // field 0 "\r", whose key is "\r--". "201803031" reads as 2018-03-03.
  EXPECT_EQ(Select(log, "2018--").lines, "2018,x\r\n");
  EXPECT_EQ(Select(log, "\r--").lines, "\r\r\n");  // a CR alone is a field 0
  EXPECT_EQ(Select(log, "2018-03-03").lines, "201803031,y\r\n");
}

TEST(SelectDayLines, WritesALongSelectionInPiecesOfBoundedSize) {
  const std::string line = "20180303000000," + std::string(200, 'x');
  std::string log;
  for (int i = 0; i < 1000; ++i) {
    log += line + "\n";
  }
  const Selected day = Select(log, "2018-03-03");
  // All 1000 lines arrive, each with two added bytes. Yet more than one write is made, and no
  // piece exceeds 64 KiB plus one line with its CRLF.
  EXPECT_EQ(day.lines.size(), 1000 * (line.size() + 2));
  ASSERT_GT(day.pieces.size(), 1u);
  for (const std::size_t piece : day.pieces) {
    EXPECT_LT(piece, (std::size_t{1} << 16) + line.size() + 2);
  }
}

TEST(SelectDayLines, StopsAtTheFirstLineItCannotTakeADayFrom) {
  const std::string day_line = "20180303000000,a\n";
  const struct {
    std::string log;
    Stop stop;
    long line;
  } cases[] = {
      {day_line + "\n" + day_line, Stop::kBlankLine, 2},
      {day_line + day_line + "20180303" + std::string(kMaxLineBytes, 'x') + "\n" + day_line,
       Stop::kLongLine, 3},
      {day_line + std::string(kMaxLineBytes + 1, 'x'), Stop::kLongLine, 2},
  };
  for (const auto& c : cases) {
    const Selected day = Select(c.log, "2018-03-03");
    EXPECT_EQ(day.selection.stop, c.stop);
    EXPECT_EQ(day.selection.line, c.line);
  }
}

TEST(SelectDayLines, StopsWhenAPieceCannotBeWritten) {
  // With no writes allowed, the first matching line's write fails and the stop reason becomes
  // kWriteFailed.
  EXPECT_EQ(Select("20180303000000,a\n", "2018-03-03", 0).selection.stop, Stop::kWriteFailed);
}

}  // namespace
}  // namespace orlin
