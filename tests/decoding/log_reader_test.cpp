// SPDX-License-Identifier: MIT
#include "decoding/log_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "tests/support/log_text.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

using ::testing::ElementsAre;
using testing::LogLine;
using testing::LogText;
using testing::TempDir;

// A LoadObserver that keeps every reported day in order, counts refresh calls and stores each
// formatted open-error message along with the last structured error. Setting refresh_throws makes
// RefreshAfterLoad throw after it has counted, which drives the failed-refresh path in the last
// LoadLog test.
class RecordingObserver : public LoadObserver {
 public:
  void AddDay(const std::string& day) override { days.push_back(day); }
  void RefreshAfterLoad() override {
    ++refreshes;
    if (refresh_throws) {
      // ShortLineAndFailedRefreshAreReportedWithTheirNumbers looks for this text inside the
      // reported error, so it must stay as it is.
      throw std::runtime_error("no window");
    }
  }
  void ReportOpenError(std::string_view path, const LoadError& error) override {
    // errors holds the full message text for exact comparisons, and last_error holds the number,
    // line and description for field-by-field checks.
    errors.push_back(OpenErrorMessage(path, error));
    last_error = error;
  }
  std::vector<std::string> days;
  std::vector<std::string> errors;
  LoadError last_error{};
  int refreshes = 0;
  // This is read only after refreshes has been incremented, so a throwing refresh still shows up
  // in the count.
  bool refresh_throws = false;
};

// ---- Lines and records ------------------------------------------------------------------------

TEST(DecodeLogText, CountsOnlyLinesEndedByLf) {
  // Only text ended by LF becomes a record. With "line\r\nline" the first line is stored and the
  // unterminated second one is dropped without an error. A lone line with no LF, or empty text,
  // stores nothing.
  const std::string line = LogLine("20180303120000");
  const struct {
    std::string text;
    int records;
  } cases[] = {
      {line + "\n" + line + "\n", 2},
      {line + "\r\n" + line, 1},  // the piece after the last LF is never read
      {line, 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    RecordTable table;
    RecordingObserver days;
    // An empty optional means success, so a dropped unterminated tail is not reported as a
    // failure.
    EXPECT_FALSE(DecodeLogText(c.text, table, days).has_value());
    EXPECT_EQ(table.RecordCount, c.records);
  }
}

// Field zero is cut at fixed places with the separators always inserted. "2018" gives "2018-- ::",
// twelve digits leave the seconds empty, digits past the fourteenth are ignored, and the day is
// the first ten characters of the timestamp.
TEST(DecodeLogText, TimestampAndDayComeFromFieldZero) {
  const struct {
    std::string field0;
    const char* timestamp;
    const char* day;
  } cases[] = {
      {"20180303120000", "2018-03-03 12:00:00", "2018-03-03"},
      {"2018", "2018-- ::", "2018--"},
      {"201803031200", "2018-03-03 12:00:", "2018-03-03"},
      {"20180303120000999", "2018-03-03 12:00:00", "2018-03-03"},
  };
  for (const auto& c : cases) {
    RecordTable table;
    RecordingObserver days;
    ASSERT_FALSE(DecodeLogText(LogLine(c.field0) + "\r\n", table, days).has_value());
    EXPECT_EQ(table.records[0].Timestamp, c.timestamp);
    EXPECT_THAT(days.days, ElementsAre(c.day));
  }
}

TEST(DecodeLogText, EveryChannelReadsItsOwnFieldThroughItsConversion) {
  // Text in the unused fields, a CR on the last field and extra fields past 47 change nothing.
  std::string line = LogLine("20180303120000", 1000);
  // The two text fields replace "A" and "7", so the field count stays the same while non-numeric
  // text sits in fields no channel reads.
  line.replace(line.find(",A,7,"), 5, ",text,more,");
  RecordTable table;
  RecordingObserver days;
  // Two fields past the last needed one are appended, and the CR ends up on "junk" instead of on a
  // channel's field.
  ASSERT_FALSE(DecodeLogText(line + ",99,junk\r\n", table, days).has_value());
  for (int c = 0; c < kChannelCount; ++c) {
    // The expected raw value assumes LogLine with base 1000 writes 1000 plus the field's index
    // into each field, so each channel can be matched to the field it reads.
    const double raw = 1000 + ChannelTable[c].field;
    EXPECT_EQ(table.records[0].Values[c], Convert(ChannelTable[c].conversion, raw)) << c;
  }
}

TEST(DecodeLogText, ZeroCountOnAGuardedChannelStoresZero) {
  std::string line = LogLine("20180303120000");
  // The default line carries 119 in field 19. Replacing it with 0 tests the guarded conversion,
  // which must store 0.0 rather than convert the zero.
  line.replace(line.find(",119,"), 5, ",0,");  // field 19 feeds channel 15
  RecordTable table;
  RecordingObserver days;
  ASSERT_FALSE(DecodeLogText(line + "\n", table, days).has_value());
  EXPECT_EQ(table.records[0].Values[15], 0.0);
}

// ---- Failures ---------------------------------------------------------------------------------

TEST(DecodeLogText, ShortLineEndsTheLoadKeepingTheRecordsBeforeIt) {
  RecordTable table;
  // A marker in slot 2 shows that the failing third line writes nothing into its slot.
  table.records[2].Timestamp = "earlier";
  RecordingObserver days;
  // Two good lines, then a line of twelve fields, then two more lines that are never reached.
  const std::string text = LogText(2) + "20180304000000,1,2,3,4,5,6,7,8,9,10,11\r\n" + LogText(2);
  const auto error = DecodeLogText(text, table, days);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, LoadErrorNumber::kShortLine);
  EXPECT_EQ(error->line, 3);
  EXPECT_EQ(error->description, "line 3 has 12 fields; 48 are needed");
  EXPECT_EQ(table.RecordCount, 2);
  EXPECT_EQ(table.records[1].Timestamp, "2018-03-03 12:00:01");
  EXPECT_EQ(table.records[2].Timestamp, "earlier");
  // The day appears once because both stored lines fall on the same day.
  EXPECT_THAT(days.days, ElementsAre("2018-03-03"));
}

TEST(DecodeLogText, BlankLineIsAShortLine) {
  RecordTable table;
  RecordingObserver days;
  const auto error = DecodeLogText(LogText(1) + "\r\n", table, days);
  ASSERT_TRUE(error.has_value());
  // An empty line still splits into one empty field, and the message uses the singular "field" for
  // it.
  EXPECT_EQ(error->description, "line 2 has 1 field; 48 are needed");
}

// kRecordSlots is the table's capacity. A file of exactly that many lines fills it without error.
TEST(DecodeLogText, StoresTheLine10001AndFailsAtThe10002nd) {
  RecordTable table;
  RecordingObserver days;
  EXPECT_FALSE(DecodeLogText(LogText(kRecordSlots), table, days).has_value());
  EXPECT_EQ(table.RecordCount, kRecordSlots);
  const double last_uptime = table.records[kRecordSlots - 1].Values[0];

  // With one more line the error lands on line kRecordSlots + 1. The count stays at capacity, and
  // the last slot keeps the same uptime it had after the first load.
  const auto error = DecodeLogText(LogText(kRecordSlots + 1), table, days);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, LoadErrorNumber::kTooManyLines);
  EXPECT_EQ(error->line, kRecordSlots + 1);
  EXPECT_EQ(table.RecordCount, kRecordSlots);
  EXPECT_EQ(table.records[kRecordSlots - 1].Values[0], last_uptime);
}

TEST(DecodeLogText, BoundsEveryLineAndLooksPastAFullTableOnlyThatFar) {
  // at_limit is padded so that its length, CR included and LF excluded, is exactly kMaxLineBytes.
  // The x's form an extra field past those needed, and that field is ignored.
  std::string at_limit = LogLine("20180303130000") + ",";
  at_limit += std::string(kMaxLineBytes - at_limit.size() - 1, 'x') + "\r";  // the CR counts
  const std::string over_limit = at_limit + "x";
  const std::string full = LogText(kRecordSlots);
  // A short tail after a full table is ignored. A tail longer than a line is reported as
  // kTooManyLines even without an LF, and so is a too-long line after a full table, because the
  // full table is checked first. The reader looks past a full table only as far as one line's
  // limit.
  const struct {
    const char* name;
    std::string text;
    std::optional<LoadErrorNumber> error;
    // On an error, every line before the failing one is stored, so RecordCount is line - 1.
    int line;  // of the error, or the records stored
  } cases[] = {
      {"a line of exactly the limit", LogText(1) + at_limit + "\n", std::nullopt, 2},
      {"one byte over", LogText(1) + over_limit + "\n" + LogText(1), LoadErrorNumber::kLineTooLong,
       2},
      {"a full table and a short tail", full + "2018030313", std::nullopt, kRecordSlots},
      {"a full table and more than a line without LF", full + over_limit,
       LoadErrorNumber::kTooManyLines, kRecordSlots + 1},
      {"a full table and a too-long line", full + over_limit + "\n", LoadErrorNumber::kTooManyLines,
       kRecordSlots + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordTable table;
    RecordingObserver days;
    const auto error = DecodeLogText(c.text, table, days);
    ASSERT_EQ(error.has_value(), c.error.has_value());
    if (error) {
      EXPECT_EQ(error->number, *c.error);
      EXPECT_EQ(error->line, c.line);
      EXPECT_EQ(table.RecordCount, c.line - 1);
    } else {
      EXPECT_EQ(table.RecordCount, c.line);
    }
  }
  RecordTable table;
  RecordingObserver days;
  // The message for cases[1] names the limit in bytes and the 1-based number of the offending
  // line.
  EXPECT_EQ(DecodeLogText(cases[1].text, table, days)->description,
            "line 2 is longer than 1048576 bytes");
}

// Slots at and above the new count keep the first load's data, as slot 9 shows with its 12:00:09
// timestamp, but IsLoaded reports them as not loaded.
TEST(DecodeLogText, LeavesSlotsAboveTheNewCountAsTheyWere) {
  RecordTable table;
  RecordingObserver days;
  ASSERT_FALSE(DecodeLogText(LogText(20), table, days).has_value());
  ASSERT_FALSE(DecodeLogText(LogText(5), table, days).has_value());
  EXPECT_EQ(table.RecordCount, 5);
  EXPECT_EQ(table.records[9].Timestamp, "2018-03-03 12:00:09");
  EXPECT_FALSE(table.IsLoaded(9));
}

TEST(DecodeLogText, ReportsEachDayOnceInFileOrder) {
  RecordTable table;
  RecordingObserver days;
  // A day is reported each time it differs from the previous line's day, so 2018-03-04 appears
  // again after the run of 2018-03-03 lines.
  ASSERT_FALSE(DecodeLogText(LogText(3, 4) + LogText(2, 3) + LogText(2, 4), table, days));
  EXPECT_THAT(days.days, ElementsAre("2018-03-04", "2018-03-03", "2018-03-04"));
}

// ---- Loading files ----------------------------------------------------------------------------

TEST(LoadLog, ReadsTheFileAndRefreshesTheWindow) {
  TempDir dir;
  RecordTable table;
  RecordingObserver observer;
  // Write returns the path of the new file, and LoadLog returns true after a successful load and
  // one refresh.
  EXPECT_TRUE(LoadLog(dir.Write("a.log", LogText(12)), table, observer));
  EXPECT_EQ(table.RecordCount, 12);
  EXPECT_EQ(observer.refreshes, 1);
  EXPECT_TRUE(observer.errors.empty());
}

// A missing file is not an error. The count drops to zero and the window is still refreshed once.
TEST(LoadLog, MissingFileLoadsAsEmpty) {
  TempDir dir;
  RecordTable table;
  table.RecordCount = 7;
  RecordingObserver observer;
  EXPECT_TRUE(LoadLog(dir.Path("absent.log"), table, observer));
  EXPECT_EQ(table.RecordCount, 0);
  EXPECT_EQ(observer.refreshes, 1);
}

// Passing the directory itself makes the open fail. The count is left at 7, no refresh happens,
// and exactly one error is reported.
TEST(LoadLog, UnreadableFileKeepsTheCountAndReportsTheOpenError) {
  TempDir dir;
  RecordTable table;
  table.RecordCount = 7;
  RecordingObserver observer;
  const std::string folder = dir.Path("");
  EXPECT_FALSE(LoadLog(folder, table, observer));
  EXPECT_EQ(table.RecordCount, 7);
  EXPECT_EQ(observer.refreshes, 0);
  ASSERT_EQ(observer.errors.size(), 1u);
  EXPECT_EQ(observer.last_error.number, LoadErrorNumber::kUnreadable);
  // The message embeds the error number: 1 here for an unreadable file, 2 for a short line further
  // down.
  EXPECT_EQ(observer.errors[0], "The following error with " + folder +
                                    " occured: \r\nError # 1\r\nthe file cannot be read: it is a "
                                    "folder, not a file");
}

// Neither a FIFO without a writer nor /dev/zero may be read. Both must be refused as not regular
// files before any read, so the test neither hangs nor runs forever.
TEST(LoadLog, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  TempDir dir;
  const std::string fifo = dir.Path("fifo.log");  // no writer: opening it plainly would block
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    RecordTable table;
    table.RecordCount = 7;
    RecordingObserver observer;
    EXPECT_FALSE(LoadLog(path, table, observer));
    EXPECT_EQ(observer.last_error.number, LoadErrorNumber::kUnreadable);
    EXPECT_EQ(observer.last_error.description, "the file cannot be read: it is not a regular file");
    EXPECT_EQ(table.RecordCount, 7);
    EXPECT_EQ(observer.refreshes, 0);
  }
}

TEST(LoadLog, AHugeFileFailsAtTheLineAfterAFullTableWithoutReadingOn) {
  TempDir dir;
  const std::string path = dir.Write("huge.log", LogText(kRecordSlots));
  // Extending the file leaves kRecordSlots real lines followed by 10 GiB of zero bytes with no LF.
  // The reader must stop with kTooManyLines one line past the full table instead of scanning the
  // rest.
  std::filesystem::resize_file(path, std::uintmax_t{10} << 30);  // 10 GiB of holes: no disk
  RecordTable table;
  RecordingObserver observer;
  EXPECT_FALSE(LoadLog(path, table, observer));
  EXPECT_EQ(observer.last_error.number, LoadErrorNumber::kTooManyLines);
  EXPECT_EQ(observer.last_error.line, kRecordSlots + 1);
  EXPECT_EQ(table.RecordCount, kRecordSlots);
}

TEST(LoadLog, ShortLineAndFailedRefreshAreReportedWithTheirNumbers) {
  TempDir dir;
  RecordTable table;
  RecordingObserver observer;
  // The fourth line has only two fields, so decoding stops there and no refresh follows.
  const std::string path = dir.Write("short.log", LogText(3) + "2018,1\r\n");
  EXPECT_FALSE(LoadLog(path, table, observer));
  EXPECT_EQ(observer.refreshes, 0);
  EXPECT_EQ(observer.errors.back(), "The following error with " + path +
                                        " occured: \r\nError # 2\r\nline 4 has 2 fields; 48 are "
                                        "needed");

  // The same table is reused. Decoding ok.log succeeds, and the throwing refresh alone turns the
  // result into kRefreshFailed, with the exception's text in the description.
  observer.refresh_throws = true;
  EXPECT_FALSE(LoadLog(dir.Write("ok.log", LogText(3)), table, observer));
  EXPECT_EQ(observer.last_error.number, LoadErrorNumber::kRefreshFailed);
  EXPECT_THAT(observer.last_error.description, ::testing::HasSubstr("no window"));
}

}  // namespace
}  // namespace orlin
