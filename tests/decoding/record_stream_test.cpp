// SPDX-License-Identifier: MIT
// What the stream hands out and says. Its stops as the viewer words them are tested with the
// loader (log_reader_test.cpp) and the day filter; its messages in each program with the
// programs (tests/app).
#include "decoding/record_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/log_text.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::LogText;
using ::testing::StartsWith;
using testing::TempDir;

class Recorded final : public RecordSink {
 public:
  TelemetryRecord* Slot(long /*number*/) override { return &record_; }
  bool Add(const TelemetryRecord& record, const RawCounts& /*counts*/, long number) override {
    lines.push_back(number);
    timestamps.push_back(record.Timestamp);
    return true;
  }
  std::vector<long> lines;
  std::vector<std::string> timestamps;

 private:
  TelemetryRecord record_;
};

StreamOptions Options(std::optional<std::string> day, BadLines bad_lines) {
  StreamOptions options;
  options.program = "prog";
  options.day = std::move(day);
  options.bad_lines = bad_lines;
  return options;
}

TEST(RecordStream, KeepsOnlyTheLinesOfTheChosenDay) {
  TempDir dir;
  // A byte order mark before the first line is not taken for part of its timestamp.
  const std::string log =
      dir.Write("a.log", "\xEF\xBB\xBF" + LogText(3, 3) + LogText(2, 4) + LogText(1, 3));
  Recorded records;
  RecordStream stream(Options("2018-03-03", BadLines::kStop), records);
  ASSERT_TRUE(stream.ReadLog(log));
  EXPECT_THAT(records.lines, ElementsAre(1, 2, 3, 6));
  EXPECT_THAT(records.timestamps, Each(StartsWith("2018-03-03 ")));
}

TEST(RecordStream, SkipsBadLinesWhenAskedWithAWarningAndACount) {
  TempDir dir;
  const std::string too_long = "20180303" + std::string(kMaxLineBytes, ',');
  const std::string log =
      dir.Write("bad.log", LogText(2) + "\r\n" + LogText(2) + "20180303,1,2\r\n" + too_long + "\n" +
                               LogText(1) + too_long);
  Recorded records;
  std::ostringstream messages;
  RecordStream stream(Options(std::nullopt, BadLines::kSkip), records, &messages);
  ASSERT_TRUE(stream.ReadLog(log));
  stream.Finish("nothing");
  EXPECT_THAT(messages.str(), HasSubstr("prog: warning: " + log + ":3: line 3 has 1 field;"));
  EXPECT_THAT(messages.str(), HasSubstr(log + ":6: line 6 has 3 fields"));
  EXPECT_THAT(messages.str(),
              HasSubstr(log + ":7: line 7 is longer than 1048576 bytes; skipped\n"));
  // A last piece without LF is no line, unless it is too long to be one.
  EXPECT_THAT(messages.str(), HasSubstr(log + ":9: line 9 is longer"));
  EXPECT_THAT(messages.str(), HasSubstr("\nprog: skipped 4 bad lines\n"));
  EXPECT_THAT(records.lines, ElementsAre(1, 2, 4, 5, 8));
  EXPECT_EQ(stream.skipped(), 4);
  EXPECT_FALSE(stream.stopped());
}

// As a piece of a log that starts at a line end, read on its own, will be: its lines keep the
// numbers they have in the whole log, in what is handed out, in messages and in the stop.
TEST(RecordStream, NumbersAPieceOfALogByItsPlaceInTheLog) {
  const std::string piece = LogText(1) + "2018,x\r\n" + LogText(1);
  LineReader lines(piece, LineReader::ByteOrderMark::kKeep);
  Recorded records;
  std::ostringstream messages;
  RecordStream stream(Options(std::nullopt, BadLines::kStop), records, &messages);
  EXPECT_FALSE(stream.ReadLines(lines, "a.log", 41));
  EXPECT_THAT(records.lines, ElementsAre(42));
  EXPECT_EQ(stream.stop().reason, StreamStop::Reason::kShortLine);
  EXPECT_EQ(stream.stop().line, 43);
  EXPECT_EQ(stream.stop().text, "line 43 has 2 fields; 48 are needed");
  EXPECT_EQ(messages.str(), "prog: a.log:43: line 43 has 2 fields; 48 are needed\n");
  // A stopped stream takes nothing more, and says nothing more.
  EXPECT_FALSE(stream.Line("a.log", testing::LogLine("20180303120000"), 45));
  EXPECT_THAT(records.lines, ElementsAre(42));
  EXPECT_EQ(messages.str(), "prog: a.log:43: line 43 has 2 fields; 48 are needed\n");
}

}  // namespace
}  // namespace orlin
