// SPDX-License-Identifier: MIT
#include "decoding/log_follower.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/log_text.h"
#include "tests/support/temp_dir.h"
#include "decoding/log_reader.h"

namespace orlin {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using testing::LogText;
using testing::TempDir;
using Change = LogFollower::Change;

// Turns a Change into a name, so that a mismatch in EXPECT_STREQ prints readable names instead of
// enum numbers.
const char* ChangeName(Change change) {
  switch (change) {
    case Change::kNothing:
      return "nothing";
    case Change::kAppended:
      return "appended";
    case Change::kRestarted:
      return "restarted";
    case Change::kMissing:
      return "missing";
    case Change::kNextFile:
      return "next file";
    case Change::kReadError:
      return "read error";
  }
  return "?";
}

// What a follower hands out, one short text per call: "3:text" for a short line, "3:N bytes" for
// a long one, "3:too long".
class Recorder : public FollowSink {
 public:
  // Records each line as its number and text, or its number and size when the line is over 8
  // bytes.
  void Line(std::string_view line, long number) override {
    seen_.push_back(
        std::to_string(number) + ":" +
        (line.size() <= 8 ? std::string(line) : std::to_string(line.size()) + " bytes"));
  }
  void TooLongLine(long number) override { seen_.push_back(std::to_string(number) + ":too long"); }
  // std::exchange hands back what was recorded and empties the list, so each step is checked only
  // against its own lines.
  std::vector<std::string> Take() { return std::exchange(seen_, {}); }

 private:
  std::vector<std::string> seen_;
};

// Receiver-style names, so that the next-log search runs in every case and a wrong switch shows.
const std::string kLog = "Orlinrttelemetry20180303.log";

// Opens for appending, which creates the file when it is missing. The temporary stream closes at
// the end of the statement, so the bytes are on disk before the next Look.
void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// -------------------------------------------------------------------------------------------
// A writer appending to the followed log, and what each look then sees

enum class Act {
  kNone,     // just look
  kAppend,   // append the bytes to `file` (creating it when missing)
  kRewrite,  // the same file cut to nothing, then the bytes written
  kReplace,  // another file with the bytes renamed over the name
  kRemove,
};

struct Step {
  Act act;
  std::string bytes;
  // A step with no look only changes files, and the following step's Look sees both changes at
  // once.
  std::optional<Change> change;  // nullopt: no look after this step
  std::vector<std::string> seen = {};
  std::string file = kLog;     // acted on
  std::string following = {};  // when set: the name the follower follows after the look
  int age = 0;                 // when set: the file's last change so many seconds ago
  bool folder_changed = true;  // whether the file system told of a change in the folder
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

void Do(const TempDir& dir, const Step& step) {
  const std::string path = dir.Path(step.file);
  switch (step.act) {
    case Act::kNone:
      break;
    case Act::kAppend:
      Append(path, step.bytes);
      break;
    case Act::kRewrite:
      std::ofstream(path, std::ios::binary | std::ios::trunc) << step.bytes;
      break;
    case Act::kReplace:
      fs::rename(dir.Write("new.tmp", step.bytes), path);
      break;
    case Act::kRemove:
      fs::remove(path);
      break;
  }
  if (step.age > 0) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(step.age));
  }
}

TEST(LogFollower, HandsOutEachCompleteLineOnceWhateverTheWriterDoes) {
  const std::size_t max = kMaxLineBytes;
  const std::string long_size = std::to_string(max) + " bytes";
  const Scenario scenarios[] = {
      {"whole lines",
       {{Act::kAppend, "a\r\nb\r\n", Change::kAppended, {"1:a\r", "2:b\r"}},
        {Act::kNone, "", Change::kNothing},
        {Act::kAppend, "c\r\n", Change::kAppended, {"3:c\r"}}}},
      {"a line written in parts",
       {{Act::kAppend, "a\nb", Change::kAppended, {"1:a"}},
        {Act::kAppend, "c", Change::kNothing},
        {Act::kAppend, "d\r\n", Change::kAppended, {"2:bcd\r"}}}},
      {"the split inside CR LF",
       {{Act::kAppend, "a\r", Change::kNothing},
        {Act::kAppend, "\n", Change::kAppended, {"1:a\r"}}}},
      {"truncated: read again from the start, its partial line dropped",
       {{Act::kAppend, "a\nb\nc", Change::kAppended, {"1:a", "2:b"}},
        {Act::kRewrite, "x\n", Change::kRestarted},
        {Act::kNone, "", Change::kAppended, {"1:x"}}}},
      {"replaced by a rename, with more bytes than were read",
       {{Act::kAppend, "a\nb", Change::kAppended, {"1:a"}},
        {Act::kReplace, "x\ny\nz\n", Change::kRestarted},
        {Act::kNone, "", Change::kAppended, {"1:x", "2:y", "3:z"}}}},
      {"deleted, then back: another file, whatever its inode",
       {{Act::kAppend, "a\n", Change::kAppended, {"1:a"}},
        {Act::kRemove, "", Change::kMissing},
        {Act::kNone, "", Change::kMissing},
        {Act::kAppend, "b\nc\n", Change::kRestarted},
        {Act::kNone, "", Change::kAppended, {"1:b", "2:c"}}}},
      {"missing at the start",
       {{Act::kNone, "", Change::kMissing}, {Act::kAppend, "a\n", Change::kAppended, {"1:a"}}}},
      {"the receiver's next logs, one after the other, once the followed one is quiet",
       {{Act::kAppend, "a\n", Change::kAppended, {"1:a"}},
        {Act::kAppend, "old\n", Change::kNothing, {}, "Orlinrttelemetry20180302.log"},
        {Act::kAppend, "other\n", Change::kNothing, {}, "Other20180309.log"},
        {.act = Act::kAppend,
         .bytes = "stale\n",
         .change = Change::kNothing,
         .file = "Orlinrttelemetry20180306.log",
         .age = 3600},
        {Act::kAppend, "b\n", Change::kAppended, {"2:b"}, kLog, kLog},
        {Act::kNone, "", Change::kNothing},
        // Without a word from the file system the folder is not read.
        {Act::kAppend, "next\n", std::nullopt, {}, "Orlinrttelemetry20180304.log"},
        {.act = Act::kNone,
         .bytes = "",
         .change = Change::kNothing,
         .following = kLog,
         .folder_changed = false},
        {Act::kNone, "", Change::kNextFile, {}, kLog, "Orlinrttelemetry20180304.log"},
        {Act::kNone, "", Change::kAppended, {"1:next"}},
        {Act::kAppend, "more\n", Change::kAppended, {"2:more"}, "Orlinrttelemetry20180304.log"},
        {Act::kAppend, "later\n", std::nullopt, {}, "Orlinrttelemetry20180305.log"},
        {Act::kNone, "", Change::kNextFile, {}, kLog, "Orlinrttelemetry20180305.log"},
        {Act::kNone, "", Change::kAppended, {"1:later"}},
        {Act::kNone, "", Change::kNothing, {}, kLog, "Orlinrttelemetry20180305.log"}}},
      {"moved away as the receiver starts its next log",
       {{Act::kAppend, "a\n", Change::kAppended, {"1:a"}},
        {Act::kRemove, "", Change::kMissing},
        {Act::kAppend, "next\n", Change::kNextFile, {}, "Orlinrttelemetry20180304.log",
         "Orlinrttelemetry20180304.log"},
        {Act::kNone, "", Change::kAppended, {"1:next"}}}},
      {"rewritten in place, longer: read again from the start",
       {{Act::kAppend, "a\nb\n", Change::kAppended, {"1:a", "2:b"}},
        {Act::kRewrite, "x\ny\nz\n", Change::kRestarted},
        {Act::kNone, "", Change::kAppended, {"1:x", "2:y", "3:z"}}}},
      {"rewritten in place, as long, in the same moment as the last append",
       {{Act::kAppend, "a\nb", Change::kAppended, {"1:a"}},
        {Act::kRewrite, "c\nd", Change::kRestarted},
        {Act::kNone, "", Change::kAppended, {"1:c"}},
        {Act::kAppend, "\n", Change::kAppended, {"2:d"}}}},
      {"a byte order mark starts the log, and is data further on",
       {{Act::kAppend, "\xEF\xBB", Change::kNothing},
        {Act::kAppend, "\xBF" "a\n\xEF\xBB\xBF\n", Change::kAppended, {"1:a", "2:\xEF\xBB\xBF"}}}},
      {"too-long lines: reported once and skipped; the limit itself is a line",
       {{Act::kAppend, "a\n" + std::string(max + 1, 'x'), Change::kAppended, {"1:a", "2:too long"}},
        {Act::kAppend, std::string(max, 'x'), Change::kNothing},
        {Act::kAppend, "x\r\nb\n", Change::kAppended, {"3:b"}},
        {Act::kAppend,
         std::string(max + 1, 'y') + "\nc\n",
         Change::kAppended,
         {"4:too long", "5:c"}},
        {Act::kAppend, std::string(max - 1, 'z') + "\r", Change::kNothing},
        {Act::kAppend, "\nd\n", Change::kAppended, {"6:" + long_size, "7:d"}},
        // Longer than the looks read: each look but the last says there is more.
        {Act::kAppend, std::string(3 * kLookReadBytes, 'w'), Change::kAppended, {"8:too long"}},
        {Act::kNone, "", Change::kAppended},
        {Act::kNone, "", Change::kNothing},
        {Act::kAppend, "\ne\n", Change::kAppended, {"9:e"}}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const TempDir dir;
    LogFollower follower(dir.Path(kLog), LogPosition{});
    Recorder recorder;
    int number = 0;
    for (const Step& step : scenario.steps) {
      SCOPED_TRACE("step " + std::to_string(++number));
      Do(dir, step);
      if (!step.change) {
        continue;
      }
      if (step.folder_changed) {
        follower.FolderChanged();
      }
      const Change change = follower.Look(recorder);
      // error() is streamed so that a mismatch shows the follower's reason.
      EXPECT_STREQ(ChangeName(change), ChangeName(*step.change)) << follower.error();
      EXPECT_THAT(recorder.Take(), ElementsAreArray(step.seen));
      if (!step.following.empty()) {
        EXPECT_EQ(follower.path(), dir.Path(step.following));
      }
    }
  }
}

TEST(LogFollower, ReadsABurstOverSeveralLooksWithoutLosingALine) {
  const TempDir dir;
  const std::string path = dir.Path(kLog);
  Append(path, "first\n");
  LogFollower follower(path, LogPosition{});
  Recorder recorder;
  ASSERT_EQ(follower.Look(recorder), Change::kAppended);
  recorder.Take();

  // Lines of different lengths, so that the limit falls inside a line.
  std::string burst;
  std::vector<std::string> expected;
  // Lines of 200 to 206 dots plus a counter, appended until the burst passes 2.5 look sizes. This
  // puts the read limit inside lines, not on their ends.
  for (int i = 0; burst.size() < 2 * kLookReadBytes + kLookReadBytes / 2; ++i) {
    const std::string line =
        std::to_string(i) + std::string(static_cast<std::size_t>(200 + i % 7), '.');
    burst += line + "\n";
    expected.push_back(std::to_string(i + 2) + ":" +
                       (line.size() <= 8 ? line : std::to_string(line.size()) + " bytes"));
  }
  Append(path, burst);
  int looks = 0;
  while (follower.Look(recorder) == Change::kAppended) {
    ++looks;
  }
  // A burst of 2.5 look sizes takes exactly three kAppended looks. A line cut by one look's limit
  // is finished on the next, since no line is missing.
  EXPECT_EQ(looks, 3);
  EXPECT_THAT(recorder.Take(), ElementsAreArray(expected));
  // The end position is 6 for "first\n" plus the whole burst, and the line count is the burst's
  // lines plus "first".
  EXPECT_EQ(follower.position().offset, 6 + burst.size());
  EXPECT_EQ(follower.position().lines, static_cast<long>(expected.size()) + 1);
}

TEST(LogFollower, ReportsWhatItCannotRead) {
  const TempDir dir;
  fs::create_directory(dir.Path("folder.log"));
  LogFollower follower(dir.Path("folder.log"), LogPosition{});
  Recorder recorder;
  // A folder at the followed path is a read error, not a missing file.
  EXPECT_EQ(follower.Look(recorder), Change::kReadError);
  EXPECT_EQ(follower.error(), "it is a folder, not a file");
}

// -------------------------------------------------------------------------------------------
// Going on from a load

class NoWindow : public LoadObserver {
 public:
  void AddDay(const std::string& /*day*/) override {}
  void RefreshAfterLoad() override {}
  // The load in this test is expected to open its file, so any reported open error fails the test.
  void ReportOpenError(std::string_view /*path*/, const LoadError& error) override {
    ADD_FAILURE() << error.description;
  }
};

TEST(LogFollower, GoesOnExactlyWhereALoadEnded) {
  const TempDir dir;
  const std::string text = LogText(3);
  // second_end is the byte just after the second LF.
  const std::size_t second_end = text.find('\n', text.find('\n') + 1) + 1;
  // The load sees two lines and the first bytes of the third.
  const std::string path = dir.Write(kLog, text.substr(0, second_end + 10));
  RecordTable table;
  NoWindow window;
  LogPosition end;
  ASSERT_TRUE(LoadLog(path, table, window, &end));
  EXPECT_EQ(table.RecordCount, 2);
  struct stat file {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  // The load's end position records the file's device and inode, the offset after the last
  // complete line (the 10 extra bytes are excluded) and 2 lines.
  EXPECT_EQ(end, (LogPosition{file.st_dev, file.st_ino, second_end, 2}));

  Append(path, text.substr(second_end + 10) + "next");
  LogFollower follower(path, end);
  Recorder recorder;
  EXPECT_EQ(follower.Look(recorder), Change::kAppended);
  EXPECT_THAT(recorder.Take(),
              ElementsAreArray({"3:" + std::to_string(text.size() - second_end - 1) + " bytes"}));

  // A missing log still loads successfully and resets the end position to a default LogPosition.
  EXPECT_TRUE(LoadLog(dir.Path("missing.log"), table, window, &end));
  EXPECT_EQ(end, LogPosition{});
}

// -------------------------------------------------------------------------------------------
// The receiver's next log

TEST(NextReceiverLog, IsTheFirstReceiverNameAfterItsOwn) {
  const TempDir dir;
  for (const char* name : {"Orlinrttelemetry20180301.log", "Orlinrttelemetry20180303.log",
                           "Orlinrttelemetry20180305.log", "Orlinrttelemetry20180304.log.gz",
                           "orlinrttelemetry20180304.log", "Orlinrttelemetry.log"}) {
    dir.Write(name, "");
  }
  // A folder with a log's name sits between the 01 and 03 logs and must be passed over.
  fs::create_directory(dir.Path("Orlinrttelemetry20180302.log"));
  const struct {
    std::string followed;
    std::string next;
  } cases[] = {
      {"Orlinrttelemetry20180301.log", "Orlinrttelemetry20180303.log"},  // past a folder
      {"Orlinrttelemetry20180303.log", "Orlinrttelemetry20180305.log"},
      {"Orlinrttelemetry20180305.log", ""},
      {"Orlinrttelemetry.log", "Orlinrttelemetry20180301.log"},
      {"Orlinrttelemetry2018.log", "Orlinrttelemetry20180301.log"},  // need not exist itself
      {"telemetry.log", ""},
  };
  // After 01 comes 03, because the 02 entry is a folder. After 05 there is nothing. An undated
  // name comes before every dated one, and the followed name need not exist. The .gz, lower-case
  // and other-prefix names are never picked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.followed);
    EXPECT_EQ(NextReceiverLog(dir.Path(c.followed)), c.next.empty() ? "" : dir.Path(c.next));
  }
  EXPECT_EQ(NextReceiverLog(dir.Path("nowhere/Orlinrttelemetry.log")), "");
}

TEST(NextReceiverLog, PassesOverOlderLogsAndTheCallersOwnFiles) {
  const TempDir dir;
  const std::string followed = dir.Write("Orlinrttelemetry20180303.log", "a\n");
  const std::string output = dir.Write("Orlinrttelemetry20180304_all.log", "");  // the caller's
  const std::string older = dir.Write("Orlinrttelemetry20180305.log", "");
  fs::last_write_time(older, fs::last_write_time(followed) - std::chrono::hours(1));
  dir.Write("Orlinrttelemetry20180306.log", "");
  struct stat followed_file {};
  struct stat output_file {};
  ASSERT_EQ(::stat(followed.c_str(), &followed_file), 0);
  ASSERT_EQ(::stat(output.c_str(), &output_file), 0);
  NextLogRule rule;
  rule.not_older_than =
      std::int64_t{followed_file.st_mtim.tv_sec} * 1'000'000'000 + followed_file.st_mtim.tv_nsec;
  rule.ignored.emplace_back(output_file.st_dev, output_file.st_ino);
  // The 0305 log is an hour older than the followed one, and the caller's 0304_all output is
  // excluded by its device and inode, so 0306 is next.
  EXPECT_EQ(NextReceiverLog(followed, rule), dir.Path("Orlinrttelemetry20180306.log"));
  // Without a rule, the caller's output file is itself the first name after 0303.
  EXPECT_EQ(NextReceiverLog(followed), output);
}

}  // namespace
}  // namespace orlin
