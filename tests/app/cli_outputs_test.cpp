// SPDX-License-Identifier: MIT
// The command-line programs as processes, given bad logs, and outputs that name something other
// than a plain new file: whatever they are given, no earlier file may suffer.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "tests/support/fifo_reader.h"
#include "tests/support/log_text.h"
#include "tests/support/null_device.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_locale.h"

namespace orlin {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using testing::FifoReader;
using testing::FullDevice;
using ::testing::HasSubstr;
using testing::LogText;
using ::testing::Not;
using testing::NullDevice;
using testing::Outcome;
using testing::Process;
using testing::ReadFile;
using ::testing::StartsWith;
using testing::TempDir;
using testing::UserLocale;

struct Program {
  std::string name;
  std::vector<std::string> command;  // everything before "-o OUTPUT LOG..."
  std::string output_start;          // how what it writes begins
  std::string empty_output;          // how its warning of no record ends: what it then wrote
  bool reads_logs = true;            // else it is given no LOG
  std::string says_first{};          // its first line on standard error, {out} filled in
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program kDecode{"decode", {ORLIN_RT_DECODE}, "UTC;Uptime;", "the CSV holds only its header"};
const Program kPlot{"plot", {ORLIN_RT_PLOT, "--channel", "9"}, "\x89PNG\r\n", "the chart is empty"};
const Program kPasses{"passes", {ORLIN_RT_PASSES}, "Pass;Start;", "the CSV holds only its header"};
const Program kGenlog{"genlog",   {ORLIN_RT_GENLOG, "--lines", "50"},
                      "20180303", "",
                      false,      "orlin-rt-genlog: writing 50 lines from 2018-03-03 to {out}\n"};

std::vector<std::string> Arguments(const Program& program, const std::string& output,
                                   const std::vector<std::string>& logs,
                                   const std::vector<std::string>& options = {}) {
  std::vector<std::string> arguments = program.command;
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"-o", output});
  if (program.reads_logs) {
    arguments.insert(arguments.end(), logs.begin(), logs.end());
  }
  return arguments;
}

struct FileState {
  std::string bytes;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return {ReadFile(path), status.st_mode & 07777};
}

std::set<std::string> Names(const TempDir& dir) {
  const fs::path folder = fs::path(dir.Path("")).parent_path();
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) {
    text.replace(at, from.size(), to);
  }
}

// -------------------------------------------------------------------------------------------
// What an output may name

// Every case starts from a folder with two logs, a.log (0644) and b.log (0640), and an earlier
// output, earlier.out (0600).
struct OutputCase {
  std::string name;
  std::function<std::string(const TempDir&)> prepare;  // returns the -o argument
  int status = 0;
  std::string message{};  // in the error output, {out} and {dir} filled in; empty: no message
  std::string written{};  // the folder's file that gets the output; empty: none
  std::string link{};     // a symbolic link that must stay as it is
  enum class Reader { kNone, kFifo, kStandardOutput } reader = Reader::kNone;
  // With kStandardOutput: what standard output holds before, a file the shell opened with ">>".
  std::string earlier_standard_output{};
  bool as_ordinary_user = false;
  bool device = false;  // the output is a device and must stay that device
  // No file may grow beyond this many bytes, fewer than any output has.
  std::optional<rlim_t> file_size_limit{};
};

void PrintTo(const OutputCase& output_case, std::ostream* out) { *out << output_case.name; }

const std::string kSame = "{out} is the same file as the input {dir}/";

const OutputCase kOutputCases[] = {
    {.name = "the log itself",
     .prepare = [](const TempDir& dir) { return dir.Path("a.log"); },
     .status = 1,
     .message = kSame + "a.log"},
    {.name = "the second log spelt otherwise",
     .prepare =
         [](const TempDir& dir) {
           fs::create_directory(dir.Path("sub"));
           return dir.Path("sub/../b.log");
         },
     .status = 1,
     .message = kSame + "b.log"},
    {.name = "a hard link to a log",
     .prepare =
         [](const TempDir& dir) {
           fs::create_hard_link(dir.Path("a.log"), dir.Path("hard.out"));
           return dir.Path("hard.out");
         },
     .status = 1,
     .message = kSame + "a.log"},
    {.name = "a symbolic link to a log",
     .prepare =
         [](const TempDir& dir) {
           fs::create_symlink("b.log", dir.Path("link.out"));
           return dir.Path("link.out");
         },
     .status = 1,
     .message = kSame + "b.log",
     .link = "link.out"},
    {.name = "a write-protected file",
     .prepare =
         [](const TempDir& dir) {
           fs::permissions(dir.Write("locked.out", "locked"), fs::perms(0444));
           return dir.Path("locked.out");
         },
     .status = 1,
     .message = "cannot replace {out}: Permission denied (the file is write-protected)",
     .as_ordinary_user = true},
    {.name = "the null device",
     .prepare = [](const TempDir& dir) { return NullDevice(dir); },
     .status = 0,
     .device = true},
    {.name = "the full device",
     .prepare = [](const TempDir& dir) { return FullDevice(dir); },
     .status = 1,
     .message = "cannot write {out}: No space left on device",
     .device = true},
    // A link of our own made as /dev/stdout is made: a fault that replaced the link would
    // replace only ours.
    {.name = "a link to standard output",
     .prepare =
         [](const TempDir& dir) {
           fs::create_symlink("/proc/self/fd/1", dir.Path("stdout.out"));
           return dir.Path("stdout.out");
         },
     .status = 0,
     .link = "stdout.out",
     .reader = OutputCase::Reader::kStandardOutput},
    {.name = "standard output appended to by the shell",
     .prepare = [](const TempDir&) { return std::string("/dev/stdout"); },
     .status = 0,
     .reader = OutputCase::Reader::kStandardOutput,
     .earlier_standard_output = "OLD\n"},
    {.name = "a FIFO with a reader",
     .prepare =
         [](const TempDir& dir) {
           ::mkfifo(dir.Path("pipe.out").c_str(), 0644);
           return dir.Path("pipe.out");
         },
     .status = 0,
     .reader = OutputCase::Reader::kFifo},
    {.name = "the earlier output",
     .prepare = [](const TempDir& dir) { return dir.Path("earlier.out"); },
     .status = 0,
     .written = "earlier.out"},
    {.name = "a symbolic link to the earlier output",
     .prepare =
         [](const TempDir& dir) {
           fs::create_symlink("earlier.out", dir.Path("link.out"));
           return dir.Path("link.out");
         },
     .status = 0,
     .written = "earlier.out",
     .link = "link.out"},
    {.name = "a dangling symbolic link",
     .prepare =
         [](const TempDir& dir) {
           fs::create_symlink("new.out", dir.Path("link.out"));
           return dir.Path("link.out");
         },
     .status = 0,
     .written = "new.out",
     .link = "link.out"},
    // The write fails once the output is partly written: the earlier file must stay.
    {.name = "the earlier output, with room for part of the new one",
     .prepare = [](const TempDir& dir) { return dir.Path("earlier.out"); },
     .status = 1,
     .message = "cannot write {out}: File too large",
     .file_size_limit = 200},
    {.name = "a symbolic link to the earlier output, with room for part of the new one",
     .prepare =
         [](const TempDir& dir) {
           fs::create_symlink("earlier.out", dir.Path("link.out"));
           return dir.Path("link.out");
         },
     .status = 1,
     .message = "cannot write {out}: File too large",
     .link = "link.out",
     .file_size_limit = 200},
};

// The cases for a program that reads no log, which no output can be.
std::vector<OutputCase> CasesWithoutLogs() {
  std::vector<OutputCase> cases;
  for (const OutputCase& output_case : kOutputCases) {
    if (!output_case.message.starts_with(kSame)) {
      cases.push_back(output_case);
    }
  }
  return cases;
}

class CommandLineOutput : public ::testing::TestWithParam<std::tuple<Program, OutputCase>> {};

TEST_P(CommandLineOutput, DestroysNothing) {
  const auto& [program, c] = GetParam();
  TempDir dir;
  TempDir io;
  const std::string a = dir.Write("a.log", LogText(3));
  const std::string b = dir.Write("b.log", LogText(2, 4));
  const std::string earlier = dir.Write("earlier.out", "earlier output");
  fs::permissions(b, fs::perms(0640));
  fs::permissions(earlier, fs::perms(0600));
  const std::string output = c.prepare(dir);
  if (output.empty()) {
    GTEST_SKIP() << "running as root where root may not make a device node to write to";
  }
  std::map<std::string, FileState> kept;  // every regular file, the logs among them
  for (const std::string& name : Names(dir)) {
    if (fs::is_regular_file(fs::symlink_status(dir.Path(name)))) {
      kept[dir.Path(name)] = StateOf(dir.Path(name));
    }
  }
  const fs::path link_target = c.link.empty() ? fs::path() : fs::read_symlink(dir.Path(c.link));
  struct stat device {};
  ASSERT_TRUE(!c.device || ::lstat(output.c_str(), &device) == 0);
  std::set<std::string> expected_names = Names(dir);
  if (!c.written.empty()) {
    expected_names.insert(c.written);
  }
  std::unique_ptr<FifoReader> reader;
  if (c.reader == OutputCase::Reader::kFifo) {
    reader = std::make_unique<FifoReader>(output);
  }

  const std::string appended_to =
      c.earlier_standard_output.empty() ? "" : io.Write("all.out", c.earlier_standard_output);
  Process process(Arguments(program, output, {a, b}), io,
                  {c.as_ordinary_user, appended_to, c.file_size_limit});
  const Outcome outcome = process.Wait();

  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  std::string says_first = program.says_first;
  Replace(says_first, "{out}", output);
  if (c.message.empty()) {
    EXPECT_THAT(outcome.err, StartsWith(says_first));
    EXPECT_THAT(outcome.err.substr(std::min(says_first.size(), outcome.err.size())),
                Not(HasSubstr("orlin-rt-")));
  } else {
    std::string message = c.message;
    Replace(message, "{out}", output);
    Replace(message, "{dir}", fs::path(dir.Path("")).parent_path().string());
    EXPECT_THAT(outcome.err, HasSubstr(message));
  }
  for (const auto& [path, state] : kept) {
    if (path != dir.Path(c.written)) {
      EXPECT_EQ(StateOf(path), state) << path;
    }
  }
  EXPECT_EQ(Names(dir), expected_names) << "no temporary file is left";
  if (!c.written.empty()) {
    const FileState written = StateOf(dir.Path(c.written));
    EXPECT_THAT(written.bytes, StartsWith(program.output_start));
    if (c.written == "earlier.out") {
      EXPECT_EQ(written.mode, 0600u);
    }
  }
  if (!c.link.empty()) {
    ASSERT_TRUE(fs::is_symlink(dir.Path(c.link)));
    EXPECT_EQ(fs::read_symlink(dir.Path(c.link)), link_target);
  }
  if (reader) {
    EXPECT_THAT(reader->Finish(), StartsWith(program.output_start));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(output)));
  }
  if (c.reader == OutputCase::Reader::kStandardOutput) {
    EXPECT_THAT(outcome.out, StartsWith(c.earlier_standard_output + program.output_start));
    EXPECT_THAT(outcome.out, Not(HasSubstr("time span")));
  }
  if (c.device) {
    struct stat after {};
    ASSERT_EQ(::lstat(output.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, device.st_rdev);
    EXPECT_EQ(after.st_ino, device.st_ino);
  }
}

std::string CaseName(const std::string& text) {
  std::string name;
  bool upper = true;
  for (const char ch : text) {
    if (std::isalnum(static_cast<unsigned char>(ch)) == 0) {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = false;
    }
  }
  return name;
}

std::string OutputTestName(const ::testing::TestParamInfo<std::tuple<Program, OutputCase>>& info) {
  return std::get<0>(info.param).name + "_" + CaseName(std::get<1>(info.param).name);
}

INSTANTIATE_TEST_SUITE_P(EachProgram, CommandLineOutput,
                         ::testing::Combine(::testing::Values(kDecode, kPlot, kPasses),
                                            ::testing::ValuesIn(kOutputCases)),
                         OutputTestName);
INSTANTIATE_TEST_SUITE_P(Generator, CommandLineOutput,
                         ::testing::Combine(::testing::Values(kGenlog),
                                            ::testing::ValuesIn(CasesWithoutLogs())),
                         OutputTestName);

TEST(CommandLineOutput, DecodeRefusesStandardOutputThatIsALog) {
  TempDir dir;
  TempDir io;
  const std::string log = dir.Write("a.log", LogText(3));
  Process process(Arguments(kDecode, "-", {log}), io, {false, log});  // as ">> a.log" does
  const Outcome outcome = process.Wait();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("standard output is the same file as the input " + log));
  EXPECT_EQ(ReadFile(log), LogText(3));
}

// -------------------------------------------------------------------------------------------
// What a log may be

// Every case writes to an earlier output, earlier.out (0600), which a failure must leave as it
// was, with nothing beside it.
struct InputCase {
  std::string name;
  std::function<std::string(const TempDir&)> prepare;  // returns the LOG argument
  // Every line of the error output after the program's name, {log} filled in: the same words
  // from every program, but for {empty}, what each says its output then holds.
  std::vector<std::string> errors;
  int status = 1;
  std::vector<std::string> options{};
  bool endless_writer = false;  // the log is a FIFO fed bytes without a line end until closed
};

void PrintTo(const InputCase& input_case, std::ostream* out) { *out << input_case.name; }

// Writes bytes without a line end into a FIFO until its reader goes away.
class EndlessWriter {
 public:
  explicit EndlessWriter(const std::string& path)
      : thread_([path] {
          // When the program stops reading, the write fails with EPIPE instead of a SIGPIPE
          // that would end the test.
          sigset_t pipe_signal;
          sigemptyset(&pipe_signal);
          sigaddset(&pipe_signal, SIGPIPE);
          ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
          const int fd = ::open(path.c_str(), O_WRONLY);
          const std::string chunk(1 << 16, '7');
          while (fd >= 0 && ::write(fd, chunk.data(), chunk.size()) > 0) {
          }
          if (fd >= 0) {
            ::close(fd);
          }
        }) {}
  ~EndlessWriter() { thread_.join(); }
  EndlessWriter(const EndlessWriter&) = delete;
  EndlessWriter& operator=(const EndlessWriter&) = delete;

 private:
  std::thread thread_;
};

// How the programs name a line over the longest they accept: the file, the line and its number.
std::string TooLong(int line) {
  const std::string n = std::to_string(line);
  return "{log}:" + n + ": line " + n + " is longer than 1048576 bytes";
}

std::string ShortLog(const TempDir& dir) {
  return dir.Write("short.log", LogText(2) + "20180303,1,2\r\n" + LogText(1));
}

const InputCase kInputCases[] = {
    {.name = "a missing log",
     .prepare = [](const TempDir& dir) { return dir.Path("missing.log"); },
     .errors = {"{log}: cannot read: No such file or directory"}},
    {.name = "a folder",
     .prepare =
         [](const TempDir& dir) {
           fs::create_directory(dir.Path("folder.log"));
           return dir.Path("folder.log");
         },
     .errors = {"{log}: cannot read: it is a folder, not a file"}},
    {.name = "a short line",
     .prepare = ShortLog,
     .errors = {"{log}:3: line 3 has 3 fields; 48 are needed"}},
    {.name = "a short line, skipped",
     .prepare = ShortLog,
     .errors = {"warning: {log}:3: line 3 has 3 fields; 48 are needed; skipped",
                "skipped 1 bad line"},
     .status = 0,
     .options = {"--skip-bad-lines"}},
    {.name = "a day no line has",
     .prepare = [](const TempDir& dir) { return dir.Write("a.log", LogText(3)); },
     .errors = {"warning: no line of the day 2018-03-05; {empty}"},
     .status = 0,
     .options = {"--day", "2018-03-05"}},
    {.name = "a line over the longest accepted",
     .prepare =
         [](const TempDir& dir) {
           return dir.Write("long.log", LogText(2) + std::string((1 << 20) + 1, '7') + "\r\n");
         },
     .errors = {TooLong(3)}},
    {.name = "the endless zero device",
     .prepare = [](const TempDir&) { return std::string("/dev/zero"); },
     .errors = {TooLong(1)}},
    // 10 GiB that take no disk: a few lines, then a hole of zeros with no line end.
    {.name = "a huge sparse file",
     .prepare =
         [](const TempDir& dir) {
           std::string path = dir.Write("huge.log", LogText(3));
           fs::resize_file(path, std::uintmax_t{10} << 30);
           return path;
         },
     .errors = {TooLong(4)}},
    {.name = "an endless pipe without line ends",
     .prepare =
         [](const TempDir& dir) {
           ::mkfifo(dir.Path("endless.log").c_str(), 0600);
           return dir.Path("endless.log");
         },
     .errors = {TooLong(1)},
     .endless_writer = true},
};

class CommandLineInput : public ::testing::TestWithParam<std::tuple<Program, InputCase>> {};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A failure names the line and keeps the earlier output. Whatever the case, each program says
// it in the same words after its own name, so that a script's log tells who spoke and one
// pattern reads them all.
TEST_P(CommandLineInput, SaysWhatItMetInEveryProgramsWordsAndKeepsTheEarlierOutputOnFailure) {
  const auto& [program, c] = GetParam();
  TempDir dir;
  TempDir io;
  const std::string earlier = dir.Write("earlier.out", "earlier output");
  fs::permissions(earlier, fs::perms(0600));
  const FileState kept = StateOf(earlier);
  const std::string log = c.prepare(dir);
  const std::set<std::string> names = Names(dir);
  // The writer lives until the program has read enough and gone, closing the FIFO's far end.
  std::unique_ptr<EndlessWriter> writer;
  if (c.endless_writer) {
    writer = std::make_unique<EndlessWriter>(log);
  }

  Process process(Arguments(program, earlier, {log}, c.options), io);
  const Outcome outcome = process.Wait();
  writer.reset();

  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  std::vector<std::string> errors;
  for (std::string line : c.errors) {
    Replace(line, "{log}", log);
    Replace(line, "{empty}", program.empty_output);
    errors.push_back("orlin-rt-" + program.name + ": " + line);
  }
  EXPECT_THAT(Lines(outcome.err), ElementsAreArray(errors));
  if (c.status == 0) {
    EXPECT_THAT(ReadFile(earlier), StartsWith(program.output_start));
  } else {
    EXPECT_EQ(StateOf(earlier), kept);
  }
  EXPECT_EQ(Names(dir), names) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(EachProgram, CommandLineInput,
                         ::testing::Combine(::testing::Values(kDecode, kPlot, kPasses),
                                            ::testing::ValuesIn(kInputCases)),
                         [](const auto& test) {
                           return std::get<0>(test.param).name + "_" +
                                  CaseName(std::get<1>(test.param).name);
                         });

// -------------------------------------------------------------------------------------------
// Interrupted in the middle of the work

class InterruptedProgram : public ::testing::TestWithParam<std::tuple<Program, int>> {};

TEST_P(InterruptedProgram, RemovesItsTemporaryFileAndDiesOfTheSignal) {
  const auto& [program, signal_number] = GetParam();
  TempDir dir;
  TempDir io;
  const std::string earlier = dir.Write("earlier.out", "earlier output");
  fs::permissions(earlier, fs::perms(0600));
  const FileState kept = StateOf(earlier);
  const std::string log = dir.Path("slow.log");
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);

  Process process(Arguments(program, earlier, {log}), io);
  // The program opens its output before it reads a log, so once it has the log open, its
  // temporary file is there. The log stays open and unfinished: the program waits for more.
  int feed = -1;
  for (int attempt = 0; attempt < 2000 && feed < 0; ++attempt) {
    feed = ::open(log.c_str(), O_WRONLY | O_NONBLOCK);
    if (feed < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_GE(feed, 0) << "the program never opened its log";
  const std::string lines = LogText(3);
  ASSERT_EQ(::write(feed, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  EXPECT_EQ(Names(dir).size(), 3u) << "the temporary file beside the output";

  process.Signal(signal_number);
  const Outcome outcome = process.Wait();
  ::close(feed);
  EXPECT_EQ(outcome.status, 128 + signal_number) << outcome.err;
  EXPECT_EQ(Names(dir), (std::set<std::string>{"earlier.out", "slow.log"}));
  EXPECT_EQ(StateOf(earlier), kept);
}

INSTANTIATE_TEST_SUITE_P(EachProgram, InterruptedProgram,
                         ::testing::Combine(::testing::Values(kDecode, kPlot, kPasses),
                                            ::testing::Values(SIGINT, SIGTERM)),
                         [](const auto& test) {
                           return std::get<0>(test.param).name +
                                  (std::get<1>(test.param) == SIGINT ? "_Sigint" : "_Sigterm");
                         });

// -------------------------------------------------------------------------------------------
// The decimal separator

// The user's locale's decimal point when it is one byte, else ".", as in the viewer's export:
// never the first byte of a longer point. The decoder's --decimal-point overrides the locale.
TEST(CommandLineSeparator, IsTheLocalesOneBytePointElseThePoint) {
  const struct {
    const char* locale;
    std::string uptime;  // field 3 of the first line, which both programs write as a value
    char never;
    std::vector<std::string> decoder_options{};  // the passes are not run with these
  } cases[] = {
      {testing::kCommaLocale, ";103,00;", '.'},
      {testing::kTwoBytePointLocale, ";103.00;", '\xD9'},
      {testing::kCommaLocale, ";103.00;", ',', {"--decimal-point", "."}},
      {testing::kTwoBytePointLocale, ";103,00;", '.', {"--decimal-point=,"}},
  };
  for (const Program& program : {kDecode, kPasses}) {
    for (const auto& c : cases) {
      if (!c.decoder_options.empty() && program.name != kDecode.name) {
        continue;
      }
      TempDir dir;
      TempDir io;
      const std::string log = dir.Write("a.log", LogText(2));
      const UserLocale user(c.locale);
      Process process(Arguments(program, "-", {log}, c.decoder_options), io);
      const Outcome outcome = process.Wait();
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_THAT(outcome.out, HasSubstr(c.uptime)) << program.name << " in " << c.locale;
      EXPECT_EQ(outcome.out.find(c.never), std::string::npos) << program.name << " in " << c.locale;
    }
  }
}

}  // namespace
}  // namespace orlin
