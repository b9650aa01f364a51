// SPDX-License-Identifier: MIT
// The log follower against a model writer: the input is a script of what a careless receiver,
// an editor or a copy does to a log between the follower's looks (append, cut short, rewrite in
// place, overwrite a few bytes, replace by a rename, delete). Each look must hand out only whole
// lines of the file as it is, numbered as they stand in it, each once per reading of the file;
// after the last step, looking until nothing changes must have handed out every complete line
// of the final file in its last reading.
//
// A rewrite that leaves the kRewriteCheckBytes before the follower's offset as they were, while
// changing bytes before them, is beyond what the follower promises to see; a script that makes
// one is passed over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "decoding/log_follower.h"

namespace {

using orlin::LogFollower;
using Change = LogFollower::Change;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A folder of this process's own, on a memory file system where there is one.
const std::string& FolderPath() {
  static const std::string folder = [] {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/fuzz_log_follower.XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    FUZZ_CHECK(made != nullptr);
    return pattern;
  }();
  return folder;
}

// Reads bytes of the script; past its end, zeros.
class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Up to 31 bytes of log text, most of them ordinary characters and line ends.
  std::string Text() {
    static constexpr char kAlphabet[] = {'x', 'y', ',', '\r', '\n', '\n', '\xEF', '\xBB', '\xBF'};
    std::string text(Byte() % 32, 'x');
    for (char& c : text) {
      c = kAlphabet[Byte() % sizeof kAlphabet];
    }
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void WriteWhole(const std::string& path, const std::string& bytes, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The complete lines of `content` as a reader sees them: without their LF, the first without a
// byte order mark.
std::vector<std::string_view> LinesOf(std::string_view content) {
  if (content.starts_with(kByteOrderMark)) {
    content.remove_prefix(kByteOrderMark.size());
  }
  std::vector<std::string_view> lines;
  for (std::size_t from = 0, lf; (lf = content.find('\n', from)) != std::string_view::npos;
       from = lf + 1) {
    lines.push_back(content.substr(from, lf - from));
  }
  return lines;
}

class Checker : public orlin::FollowSink {
 public:
  // The file as it is at this look.
  std::string_view content;
  long handed_out = 0;  // lines of this reading so far

  void Line(std::string_view line, long number) override {
    const std::vector<std::string_view> lines = LinesOf(content);
    FUZZ_CHECK(number == handed_out + 1);
    FUZZ_CHECK(number <= static_cast<long>(lines.size()));
    FUZZ_CHECK(line == lines[static_cast<std::size_t>(number - 1)]);
    handed_out = number;
  }
  void TooLongLine(long /*number*/) override {
    FUZZ_CHECK(false);  // a script's lines are far shorter than the limit
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FolderPath() + "/follow.log";
  const std::string elsewhere = FolderPath() + "/new.tmp";
  ::unlink(path.c_str());
  std::optional<std::string> content;  // the file, when there is one
  std::string read;                    // what the follower has read in its current reading
  bool saw_missing = false;

  LogFollower follower(path, orlin::LogPosition{});
  follower.StayOnThisLog();
  Checker checker;

  const auto look = [&]() -> std::optional<Change> {
    if (content) {
      struct stat file {};
      FUZZ_CHECK(::stat(path.c_str(), &file) == 0);
      const std::size_t seen = read.size();
      const std::size_t window = std::min(seen, orlin::kRewriteCheckBytes);
      const bool same_file = !saw_missing && follower.position().inode == file.st_ino &&
                             follower.position().device == file.st_dev;
      if (same_file && content->size() >= seen && content->compare(0, seen, read) != 0 &&
          content->compare(seen - window, window, read, seen - window, window) == 0) {
        return std::nullopt;  // a rewrite the follower does not promise to see
      }
    }
    checker.content = content ? std::string_view(*content) : std::string_view();
    const Change change = follower.Look(checker);
    switch (change) {
      case Change::kRestarted:
        read.clear();
        checker.handed_out = 0;
        saw_missing = false;
        break;
      case Change::kMissing:
        saw_missing = true;
        break;
      case Change::kAppended:
      case Change::kNothing:
        FUZZ_CHECK(content.has_value());
        read = content->substr(0, std::min(content->size(),
                                           read.size() + orlin::kLookReadBytes));
        break;
      case Change::kNextFile:
      case Change::kReadError:
        FUZZ_CHECK(false);
    }
    return change;
  };

  Script script(data, size);
  while (!script.Done()) {
    const std::uint8_t op = script.Byte() % 7;
    const std::size_t held = content ? content->size() : 0;
    switch (op) {
      case 0: {  // the receiver appends, creating the file when it is missing
        const std::string text = script.Text();
        WriteWhole(path, text, O_APPEND);
        content = content.value_or("") + text;
        break;
      }
      case 1:
        if (!look()) {
          return 0;
        }
        break;
      case 2: {  // cut short in place
        const std::size_t keep = script.Byte() % (held + 1);
        if (content) {
          FUZZ_CHECK(::truncate(path.c_str(), static_cast<off_t>(keep)) == 0);
          content->resize(keep);
        }
        break;
      }
      case 3:    // rewritten in place (cp, cat >): emptied, then written
      case 4: {  // replaced by a rename
        const std::string text = content.value_or("").substr(0, script.Byte() % (held + 1)) +
                                 script.Text();
        if (op == 3) {
          WriteWhole(path, text, O_TRUNC);
        } else {
          WriteWhole(elsewhere, text, O_TRUNC);
          FUZZ_CHECK(::rename(elsewhere.c_str(), path.c_str()) == 0);
        }
        content = text;
        break;
      }
      case 5: {  // a few bytes overwritten where they stand
        if (content && held > 0) {
          const std::size_t at = script.Byte() % held;
          std::string text = script.Text().substr(0, held - at);
          const int fd = ::open(path.c_str(), O_WRONLY);
          FUZZ_CHECK(fd >= 0);
          FUZZ_CHECK(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(at)) ==
                     static_cast<ssize_t>(text.size()));
          ::close(fd);
          content->replace(at, text.size(), text);
        }
        break;
      }
      case 6:
        ::unlink(path.c_str());
        content.reset();
        break;
    }
  }

  // Quiet from now on: looking until nothing changes reads the whole final file.
  for (int looks = 0;; ++looks) {
    FUZZ_CHECK(looks < 8);
    const std::optional<Change> change = look();
    if (!change) {
      return 0;
    }
    if (*change == Change::kNothing || *change == Change::kMissing) {
      break;
    }
  }
  if (content) {
    FUZZ_CHECK(checker.handed_out == static_cast<long>(LinesOf(*content).size()));
  }
  return 0;
}
