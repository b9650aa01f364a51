// SPDX-License-Identifier: MIT
#include "outputs/atomic_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "tests/support/fifo_reader.h"
#include "tests/support/null_device.h"
#include "tests/support/temp_dir.h"

namespace orlin {
namespace {

namespace fs = std::filesystem;
using testing::FifoReader;
using ::testing::HasSubstr;
using testing::IsNullDevice;
using testing::NullDevice;
using testing::ReadFile;
using testing::TempDir;

// lstat reports a symbolic link itself, not its target, so the checks can see whether a link
// stayed a link.
struct stat Status(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Keeps the permission bits with setuid, setgid and sticky, dropping the file type.
mode_t ModeOf(const std::string& path) { return Status(path).st_mode & 07777; }

// Every name in the folder and its subfolders, so a temporary file left anywhere shows.
std::set<std::string> Names(const TempDir& dir) {
  // Names are made relative to the folder so listings of one TempDir compare equal; the iterator
  // lists links, dangling ones too, without entering linked folders.
  const fs::path folder = fs::path(dir.Path("")).parent_path();
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once; with a mask of
// 022 a new file gets 0644.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// -------------------------------------------------------------------------------------------
// An output that is one of its inputs

TEST(AtomicFile, RefusesAnOutputThatIsAnInputUnderAnyNameAndWritesNothing) {
  // Set by the last case and closed after it, so the next case starts with none open.
  int held = -1;  // a descriptor open on b.log, as ">> b.log" leaves one
  const struct {
    const char* name;
    std::function<std::string(const TempDir&)> output;  // a name for b.log
  } cases[] = {
      {"the same path", [](const TempDir& dir) { return dir.Path("b.log"); }},
      {"another spelling",
       [](const TempDir& dir) {
         // Names b.log through a subfolder and back, with an empty component and a dot.
         fs::create_directory(dir.Path("sub"));
         return dir.Path("sub/..//./b.log");
       }},
      {"a hard link",
       [](const TempDir& dir) {
         // A hard link shares b.log's inode, so comparing paths alone could not find it.
         fs::create_hard_link(dir.Path("b.log"), dir.Path("hard.csv"));
         return dir.Path("hard.csv");
       }},
      {"a chain of symbolic links",
       [](const TempDir& dir) {
         // second.csv points by absolute name to first.csv, which points by relative name to
         // b.log.
         fs::create_symlink("b.log", dir.Path("first.csv"));
         fs::create_symlink(dir.Path("first.csv"), dir.Path("second.csv"));
         return dir.Path("second.csv");
       }},
      {"the name of a descriptor open on it",
       [&held](const TempDir& dir) {
         // The output name is this descriptor's /dev/fd entry, which leads to b.log although the
         // name says nothing of it.
         held = ::open(dir.Path("b.log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         return "/dev/fd/" + std::to_string(held);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder, so the links and files of one case do not affect the next.
    TempDir dir;
    const std::string a = dir.Write("a.log", "first log\r\n");
    const std::string b = dir.Write("b.log", "second log\r\n");
    const std::string output = c.output(dir);
    // Taken after the output name exists, so only what the write itself would add or remove is
    // compared.
    const std::set<std::string> before = Names(dir);

    // The first member of the options lists the inputs, here both logs; the error must name the
    // one that matched.
    const auto error = WriteFileAtomically(output, "rows\r\n", {{a, b}, false});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, output + " is the same file as the input " + b);
    EXPECT_EQ(ReadFile(b), "second log\r\n");
    // Nothing was created, not even a temporary file, and nothing removed.
    EXPECT_EQ(Names(dir), before);
    if (held >= 0) {
      ::close(std::exchange(held, -1));
    }
  }
}

// -------------------------------------------------------------------------------------------
// Devices and FIFOs: written in place, never replaced

TEST(AtomicFile, WritesADeviceInPlaceAndLeavesItADevice) {
  TempDir dir;
  // An empty name means there is no device node to test with.
  const std::string device = NullDevice(dir);
  if (device.empty()) {
    GTEST_SKIP() << "running as root where root may not make a device node to write to";
  }
  const struct stat before = Status(device);
  ASSERT_FALSE(WriteFileAtomically(device, "rows\r\n").has_value());
  EXPECT_TRUE(IsNullDevice(device));
  // The same inode shows the device was written where it is, not replaced by a renamed file.
  EXPECT_EQ(Status(device).st_ino, before.st_ino);
  // Only a node of its own in the folder counts; /dev/null leaves the folder empty.
  EXPECT_EQ(dir.FileCount(), device == "/dev/null" ? 0u : 1u);
}

TEST(AtomicFile, WritesAFifoInPlaceForItsReader) {
  TempDir dir;
  const std::string fifo = dir.Path("pipe.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is opened before the write, since a FIFO without a reader takes no bytes.
  FifoReader reader(fifo);
  ASSERT_FALSE(WriteFileAtomically(fifo, "rows\r\n").has_value());
  EXPECT_EQ(reader.Finish(), "rows\r\n");
  EXPECT_TRUE(S_ISFIFO(Status(fifo).st_mode));
  // Nothing but the FIFO itself: no temporary file beside it.
  EXPECT_EQ(Names(dir), std::set<std::string>{"pipe.csv"});
}

TEST(AtomicFile, FailsAtOnceOnAFifoNobodyReadsWhenAsked) {
  TempDir dir;
  const std::string fifo = dir.Path("pipe.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OutputOptions options;
  // Without a reader the write must fail at once instead of waiting; ENXIO is what an open for
  // writing that may not wait reports for such a FIFO.
  options.fail_without_reader = true;
  const auto error = WriteFileAtomically(fifo, "rows\r\n", options);
  ASSERT_TRUE(error.has_value());
  EXPECT_THAT(*error, HasSubstr(fifo + ": " + std::strerror(ENXIO)));
  EXPECT_TRUE(S_ISFIFO(Status(fifo).st_mode));
  EXPECT_EQ(Names(dir), std::set<std::string>{"pipe.csv"});
}

// -------------------------------------------------------------------------------------------
// The program's own descriptors, as the shell opened them

// A file that the shell opened as standard output of `-o /dev/stdout`, and that holds what was
// there before: with ">>" its earlier contents, with ">" what the shell's earlier commands wrote.
TEST(AtomicFile, WritesThroughTheProgramsOwnDescriptorWhereTheShellLeftIt) {
  // Every way to name the shell's descriptor; the last two reach it through standard output, so
  // the test puts the descriptor there for the write.
  const struct {
    const char* name;
    std::function<std::string(int, const TempDir&)> output;  // names the descriptor
    bool standard_output = false;  // the descriptor is this process's standard output
  } names[] = {
      {"/proc/self/fd/N",
       [](int fd, const TempDir&) { return "/proc/self/fd/" + std::to_string(fd); }},
      {"/proc/thread-self/fd/N",
       [](int fd, const TempDir&) { return "/proc/thread-self/fd/" + std::to_string(fd); }},
      {"/proc/<pid>/fd/N",
       [](int fd, const TempDir&) {
         return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
       }},
      {"/dev/fd/N", [](int fd, const TempDir&) { return "/dev/fd/" + std::to_string(fd); }},
      {"a link of our own to /dev/stdout",
       [](int, const TempDir& links) {
         fs::create_symlink("/dev/stdout", links.Path("stdout.csv"));
         return links.Path("stdout.csv");
       },
       true},
      {"-", [](int, const TempDir&) { return std::string("-"); }, true},
  };
  // With >> the offset sits at the end of OLD; with > the file is truncated and OLD written again
  // through the descriptor, so both start holding OLD with the offset at 4.
  const struct {
    const char* shell;
    int flags;
  } opens[] = {{">>", O_APPEND}, {">", O_TRUNC}};
  for (const auto& name : names) {
    for (const auto& open : opens) {
      SCOPED_TRACE(std::string(name.name) + ", opened as " + open.shell);
      TempDir dir;
      const std::string file = dir.Write("all.csv", "OLD\n");
      const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | open.flags);
      ASSERT_GE(fd, 0);
      if (open.flags == O_TRUNC) {
        ASSERT_EQ(::write(fd, "OLD\n", 4), 4);
      }
      // Standard output is this file only for as long as the write takes, so that nothing
      // the test prints goes there.
      const int saved_stdout = name.standard_output ? ::dup(STDOUT_FILENO) : -1;
      if (name.standard_output) {
        // Flushes stdio first, so nothing buffered for the real standard output lands in the file
        // after dup2.
        ASSERT_EQ(std::fflush(stdout), 0);
        ::dup2(fd, STDOUT_FILENO);
      }
      // The link for the stdout case lives in a folder of its own, so it does not show in
      // Names(dir).
      const TempDir links;
      const std::string output = name.output(fd, links);
      OutputOptions options;
      // Lets "-" stand for standard output.
      options.dash_is_standard_output = true;
      const auto error = WriteFileAtomically(output, "rows\r\n", options);
      if (name.standard_output) {
        ::dup2(saved_stdout, STDOUT_FILENO);
        ::close(saved_stdout);
      }
      EXPECT_FALSE(error.has_value()) << *error;
      // Whatever comes next through the shell's descriptor goes on after the rows.
      EXPECT_EQ(::write(fd, "MORE", 4), 4);
      ::close(fd);
      // The rows land at the shared offset, after OLD, and advance it, so MORE written later
      // follows them.
      EXPECT_EQ(ReadFile(file), "OLD\nrows\r\nMORE");
      // No temporary file was left beside the output.
      EXPECT_EQ(Names(dir), std::set<std::string>{"all.csv"});
    }
  }
}

TEST(AtomicFile, RefusesADescriptorOpenOnlyForReading) {
  TempDir dir;
  const std::string file = dir.Write("all.csv", "OLD\n");
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The descriptor is open for reading only, so writing through its name must be refused and the
  // file left as it was.
  const std::string output = "/dev/fd/" + std::to_string(fd);
  const auto error = WriteFileAtomically(output, "rows\r\n");
  ::close(fd);
  ASSERT_TRUE(error.has_value());
  EXPECT_THAT(*error, HasSubstr("cannot write " + output + ": "));
  EXPECT_THAT(*error, HasSubstr("open only for reading"));
  EXPECT_EQ(ReadFile(file), "OLD\n");
}

// -------------------------------------------------------------------------------------------
// Regular files and symbolic links: the file at the end of the name is replaced

TEST(AtomicFile, ReplacesTheFileAtTheEndOfTheNameKeepingLinksAndMode) {
  // mode is what the written file must have: an existing file keeps its own, a new one gets the
  // mode the umask allows.
  const struct {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    std::string output;
    std::string written;  // the file that receives the bytes
    mode_t mode;
    std::vector<std::pair<std::string, std::string>> links;  // each stays, pointing where it did
  } cases[] = {
      {"a new file", [](const TempDir&) {}, "new.csv", "new.csv", NewFileMode(), {}},
      {"a file of mode 0600",
       [](const TempDir& dir) { fs::permissions(dir.Write("old.csv", "old"), fs::perms(0600)); },
       "old.csv",
       "old.csv",
       0600,
       {}},
      {"a link to a file of mode 0640",
       [](const TempDir& dir) {
         fs::permissions(dir.Write("old.csv", "old"), fs::perms(0640));
         fs::create_symlink("old.csv", dir.Path("link.csv"));
       },
       "link.csv",
       "old.csv",
       0640,
       {{"link.csv", "old.csv"}}},
      {"a chain of links into another folder",
       [](const TempDir& dir) {
         fs::create_directory(dir.Path("sub"));
         fs::permissions(dir.Write("sub/old.csv", "old"), fs::perms(0600));
         fs::create_symlink("old.csv", dir.Path("sub/near.csv"));
         // far.csv leads to sub/near.csv, which names old.csv relative to sub, so the bytes go to
         // sub/old.csv.
         fs::create_symlink("sub/near.csv", dir.Path("far.csv"));
       },
       "far.csv",
       "sub/old.csv",
       0600,
       {{"far.csv", "sub/near.csv"}, {"sub/near.csv", "old.csv"}}},
      {"a dangling link",
       [](const TempDir& dir) { fs::create_symlink("fresh.csv", dir.Path("dangling.csv")); },
       "dangling.csv",
       "fresh.csv",
       NewFileMode(),
       {{"dangling.csv", "fresh.csv"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir);
    std::set<std::string> expected_names = Names(dir);
    // The written file is the only new name expected; for an existing file the insert changes
    // nothing.
    expected_names.insert(c.written);

    ASSERT_FALSE(WriteFileAtomically(dir.Path(c.output), "new rows\r\n").has_value());
    EXPECT_EQ(ReadFile(dir.Path(c.written)), "new rows\r\n");
    EXPECT_EQ(ModeOf(dir.Path(c.written)), c.mode);
    for (const auto& [link, target] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir.Path(link))) << link;
      // Each link still reads as before, so the file at the end was replaced and the links were
      // not.
      EXPECT_EQ(fs::read_symlink(dir.Path(link)), target);
    }
    EXPECT_EQ(Names(dir), expected_names) << "no temporary file is left";
  }
}

TEST(AtomicFile, RefusesAFileTheUserMayNotWrite) {
  // Root may write a file of mode 0444, so the refusal can only be seen as another user.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root, who may write a write-protected file as the shell's > lets "
                    "it; the command-line test checks the refusal as an ordinary user";
  }
  TempDir dir;
  const std::string locked = dir.Write("locked.csv", "earlier");
  fs::permissions(locked, fs::perms(0444));
  const auto error = WriteFileAtomically(locked, "rows\r\n");
  ASSERT_TRUE(error.has_value());
  EXPECT_THAT(*error, HasSubstr(locked));
  EXPECT_THAT(*error, HasSubstr("write-protected"));
  EXPECT_EQ(ReadFile(locked), "earlier");
  EXPECT_EQ(ModeOf(locked), 0444u);
  // No temporary file was left beside the locked one.
  EXPECT_EQ(dir.FileCount(), 1u);
}

// -------------------------------------------------------------------------------------------
// Appending, as a follower does to an output another program reads

// Each case's output gets what a caller writes: the line end it is told of, then a line.
TEST(AtomicFile, AppendsAfterTheEarlierContentsAndTellsWhereTheyStopped) {
  const struct {
    const char* name;
    std::optional<std::string> before;  // the file's contents; none: no file
    bool through_descriptor;            // the name is /dev/fd/N of a descriptor opened as ">>"
    bool starts_empty;
    // line_end is what finishes an unfinished last line: CR LF after a cut inside a line, only LF
    // after a lone CR.
    std::string line_end;
  } cases[] = {
      {"a missing file", std::nullopt, false, true, ""},
      {"an empty file", "", false, true, ""},
      {"a file that ends with its line", "row\r\n", false, false, ""},
      {"a file cut inside a line", "row\r\nro", false, false, "\r\n"},
      {"a file cut between CR and LF", "row\r\nrow\r", false, false, "\n"},
      {"a file cut inside a line, opened by the shell", "row\r\nro", true, false, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // With no contents given, the file does not exist yet.
    const std::string file = c.before ? dir.Write("out.csv", *c.before) : dir.Path("out.csv");
    // Opened as >> opens it, for the case that names the output by /dev/fd.
    const int shell = c.through_descriptor ? ::open(file.c_str(), O_WRONLY | O_APPEND) : -1;
    AtomicFile output(c.through_descriptor ? "/dev/fd/" + std::to_string(shell) : file,
                      {{}, false, /*append=*/true});
    ASSERT_FALSE(output.Open().has_value());
    EXPECT_EQ(output.starts_empty(), c.starts_empty);
    EXPECT_EQ(output.ends_inside_line(), !c.line_end.empty());
    EXPECT_EQ(output.unfinished_line_end(), c.line_end);
    // The caller first finishes the earlier line with what it was told, then writes its own, as
    // each case's expected contents assume.
    ASSERT_TRUE(output.Write(std::string(output.unfinished_line_end()) + "new\r\n"));
    ASSERT_FALSE(output.Commit().has_value());
    if (shell >= 0) {
      ::close(shell);
    }
    // The earlier contents stay, a missing file counting as empty, followed by the line end and
    // the new line.
    EXPECT_EQ(ReadFile(file), c.before.value_or("") + c.line_end + "new\r\n");
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.csv"});
  }
}

TEST(AtomicFile, RefusesASecondWriterOfARegularFileAppendedTo) {
  const OutputOptions append{{}, false, /*append=*/true};
  int shell = -1;
  const struct {
    const char* name;
    std::function<std::string(const TempDir&)> first;  // the name the first writer is given
    // Whether the second writer must be refused while the first holds the file.
    bool locked;
  } cases[] = {
      {"a regular file", [](const TempDir& dir) { return dir.Write("out.csv", "row\r\n"); }, true},
      // The lock is on the open file the shell's descriptor shares: it must be let go of
      // although that descriptor stays open.
      {"a regular file opened by the shell",
       [&shell](const TempDir& dir) {
         shell = ::open(dir.Write("out.csv", "row\r\n").c_str(), O_WRONLY | O_APPEND);
         return "/dev/fd/" + std::to_string(shell);
       },
       true},
      {"the null device", [](const TempDir& dir) { return NullDevice(dir); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string first_name = c.first(dir);
    if (first_name.empty()) {
      continue;  // root may not make a device node here
    }
    // The second writer reaches the file under another name.
    const std::string second_name = c.locked ? dir.Path("link.csv") : first_name;
    if (c.locked) {
      // link.csv reaches out.csv under another name, so the refusal cannot come from comparing the
      // names.
      fs::create_symlink("out.csv", second_name);
    }
    AtomicFile first(first_name, append);
    ASSERT_FALSE(first.Open().has_value());
    ASSERT_TRUE(first.Write("first\r\n"));
    {
      AtomicFile second(second_name, append);
      const auto error = second.Open();
      // A regular file appended to is held by the first writer; the null device takes any number
      // of writers.
      if (c.locked) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error,
                  "cannot write " + second_name + ": it is being written by another program");
      } else {
        EXPECT_FALSE(error.has_value()) << *error;
      }
    }
    // Commit must let go of the file: the write that follows through the second name succeeds, in
    // the shell case while its descriptor is still open.
    ASSERT_FALSE(first.Commit().has_value());
    EXPECT_FALSE(WriteFileAtomically(second_name, "later\r\n", append).has_value());
    if (c.locked) {
      // Both appends follow the earlier row, in the order they were made.
      EXPECT_EQ(ReadFile(dir.Path("out.csv")), "row\r\nfirst\r\nlater\r\n");
    }
    if (shell >= 0) {
      ::close(std::exchange(shell, -1));
    }
  }
}

// -------------------------------------------------------------------------------------------
// Failed and abandoned writes

// Files of this process may not grow beyond `bytes` while it lives; a write past it fails with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // The handler is swapped in the member initializer, before the limit is lowered, so no write
  // past the limit can raise a signal that would end the process.
  explicit FileSizeLimit(rlim_t bytes) : previous_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it back.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    // Left ignored, SIGXFSZ would no longer end a later test's runaway write.
    EXPECT_NE(std::signal(SIGXFSZ, previous_handler_), SIG_ERR);
  }
  // Not copyable: a copy would restore the limit and the handler a second time.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  // The limits in force before; the destructor puts them back.
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

TEST(AtomicFile, AFailedOrAbandonedWriteKeepsTheEarlierFileAndLeavesNothing) {
  TempDir dir;
  const std::string output = dir.Write("out.csv", "earlier");
  {
    AtomicFile abandoned(output);  // as when a later line of the log turns out bad
    ASSERT_FALSE(abandoned.Open().has_value());
    ASSERT_TRUE(abandoned.Write("half of the rows"));
    // While writing, a temporary file sits beside the output, hence two files.
    EXPECT_EQ(dir.FileCount(), 2u);
  }
  // Destroyed without Commit, the writer removed its temporary file and left the earlier contents.
  EXPECT_EQ(ReadFile(output), "earlier");
  EXPECT_EQ(dir.FileCount(), 1u);

  std::optional<std::string> error;
  {
    // 4096 bytes against 65536 written makes the write fail with EFBIG; the block ends the limit
    // before the checks read any file.
    const FileSizeLimit limit(4096);
    error = WriteFileAtomically(output, std::string(1 << 16, 'x'));
  }
  ASSERT_TRUE(error.has_value());
  // The error names the output and the system's text for EFBIG.
  EXPECT_EQ(*error, "cannot write " + output + ": " + std::strerror(EFBIG));
  EXPECT_EQ(ReadFile(output), "earlier");
  // The failed write removed its temporary file too.
  EXPECT_EQ(dir.FileCount(), 1u);
}

}  // namespace
}  // namespace orlin
