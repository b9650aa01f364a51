// SPDX-License-Identifier: MIT
#include "decoding/limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "decoding/channel_names.h"
#include "decoding/telemetry_record.h"

namespace orlin {

namespace {

// Where packaging/CMakeLists.txt installs the shipped limits, from the programs' bin/ folder.
constexpr std::string_view kSharedLimitsFile = "../share/orlin-rt-telemetry-decoder/limits.ini";

// Strips spaces, tabs and CRs from both ends, so a CR LF file reads like an LF one.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Built by appending: g++ 12 sees a false overlap in `"\"" + std::string(text)` (-Wrestrict).
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// One limit: empty for none, else a finite decimal number and nothing after it.
bool ReadLimit(std::string_view text, std::optional<double>& limit) {
  if (text.empty()) {
    limit.reset();
    return true;
  }
  // from_chars takes no "+", which a user may well write before a positive limit.
  const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::general);
  // Refused: an empty field after "+", a "+-" sign, trailing text such as "12abc", and "inf" or
  // "nan", which from_chars reads but which are not finite. "+12.5" passes as 12.5.
  if (digits.empty() || (text.front() == '+' && digits.front() == '-') ||
      result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
      !std::isfinite(value)) {
    return false;
  }
  limit = value;
  return true;
}

// The whole line's limits, or the reason they are not. The line has no comment left.
std::optional<std::string> ReadLine(std::string_view line, ChannelLimits& limits) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return "expected CHANNEL = RED_LOW, YELLOW_LOW, YELLOW_HIGH, RED_HIGH";
  }
  const std::string_view name = Trimmed(line.substr(0, equals));
  const std::optional<int> channel = ChannelNamedExactly(name);
  if (!channel) {
    return "unknown channel " + Quoted(name);
  }
  limits.channel = *channel;

  std::array<std::optional<double>, 4> values;
  std::string_view rest = line.substr(equals + 1);
  std::size_t count = 0;
  // Every comma-separated field is counted, but only the first four are read, so "1, 2, 3, 4, 5"
  // fails on the count rather than on a value, and a trailing comma makes an empty fifth field.
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view field = Trimmed(rest.substr(0, comma));
    if (count < values.size() && !ReadLimit(field, values[count])) {
      return Quoted(field) + " is not a number";
    }
    ++count;
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  if (count != values.size()) {
    return "expected 4 limits separated by commas, not " + std::to_string(count);
  }
  // Only the limits given are compared: "5, , 10, 20" has no yellow limit below.
  std::optional<double> before;
  for (const std::optional<double>& value : values) {
    // before holds the last limit given, skipping empty fields: "5, , 4, 20" fails since 4 < 5,
    // and "5, , 10, 3" fails since 3 < 10.
    if (value && before && *value < *before) {
      return std::string("the limits must not decrease from RED_LOW to RED_HIGH");
    }
    before = value ? value : before;
  }
  // An empty field keeps whatever value the caller's ChannelLimits already held.
  limits.red_low = values[0].value_or(limits.red_low);
  limits.yellow_low = values[1].value_or(limits.yellow_low);
  limits.yellow_high = values[2].value_or(limits.yellow_high);
  limits.red_high = values[3].value_or(limits.red_high);
  return std::nullopt;
}

// A channel whose four limits are all non-finite sets nothing and is left out of the result.
bool SetsALimit(const ChannelLimits& limits) {
  return std::isfinite(limits.red_low) || std::isfinite(limits.yellow_low) ||
         std::isfinite(limits.yellow_high) || std::isfinite(limits.red_high);
}

// A separator is added only when missing: "/opt/bin" and "/opt/bin/" both give "/opt/bin/"
// followed by the name.
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

}  // namespace

// Any value outside the three states gives an empty view.
std::string_view LimitStateText(LimitState state) {
  switch (state) {
    case LimitState::kGreen:
      return "green";
    case LimitState::kYellow:
      return "yellow";
    case LimitState::kRed:
      return "red";
  }
  return {};
}

LimitsFile ParseLimits(std::string_view text, std::string_view path) {
  LimitsFile file;
  file.path = path;
  // A UTF-8 byte order mark before the first line is skipped.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::map<int, long> line_of_channel;  // for a second line of a channel
  std::size_t bad_lines = 0;
  const auto bad = [&](long number, const std::string& reason) {
    if (++bad_lines <= kMaxLimitsMessages) {
      file.messages.push_back(file.path + ":" + std::to_string(number) + ": " + reason);
    }
  };
  long number = 0;
  // Lines are numbered from 1, blank and comment lines included, so messages point at the line in
  // the file. Text after the last newline is a line too, but a final newline adds none.
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A '#' anywhere cuts off the rest of the line before trimming, and a line left empty is
    // skipped.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) {
      continue;
    }
    ChannelLimits limits;
    if (const std::optional<std::string> reason = ReadLine(line, limits)) {
      bad(number, *reason);
      continue;
    }
    // The first line of a channel wins. A later one is reported with the first one's number, even
    // if the first set no limit and so was not kept.
    const auto [first, added] = line_of_channel.emplace(limits.channel, number);
    if (!added) {
      bad(number, Quoted(ChannelTable[static_cast<std::size_t>(limits.channel)].caption) +
                      " already has its limits on line " + std::to_string(first->second));
      continue;
    }
    if (SetsALimit(limits)) {
      file.limits.channels.push_back(limits);
    }
  }
  // Beyond kMaxLimitsMessages bad lines, one summary line gives how many were not reported.
  if (bad_lines > kMaxLimitsMessages) {
    file.messages.push_back(file.path + ": " + std::to_string(bad_lines - kMaxLimitsMessages) +
                            " more bad lines");
  }
  // Sorted by channel number, whatever order the file lists them in.
  std::sort(file.limits.channels.begin(), file.limits.channels.end(),
            [](const ChannelLimits& a, const ChannelLimits& b) { return a.channel < b.channel; });
  return file;
}

LimitsFile ReadLimitsFile(const std::string& path) {
  LimitsFile file;
  file.path = path;
  const auto fail = [&](const char* reason) {
    file.error = path + ": cannot read: " + reason;
    return file;
  };
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return fail(std::strerror(errno));
  }
  struct stat status {};
  // Opening a folder read-only can succeed, so fstat tells it apart and gives a plain reason.
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return fail("it is a folder");
  }
  std::string text;
  char buffer[65536];
  // Reads to the end in 64 KiB pieces, retrying a read interrupted by a signal; the descriptor is
  // closed on every way out.
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      const int error = errno;
      ::close(descriptor);
      return fail(std::strerror(error));
    }
    if (got == 0) {
      break;
    }
    // The size is checked before appending, so the text never grows past kMaxLimitsFileBytes.
    if (text.size() + static_cast<std::size_t>(got) > kMaxLimitsFileBytes) {
      ::close(descriptor);
      return fail("larger than 1 MiB, too large for a limits file");
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  return ParseLimits(text, path);
}

// Order: the program folder's file, then the config folder's, then the shipped file relative to
// the program folder; FindLimits takes the first one it can read.
std::vector<std::string> LimitsSearchPaths(std::string_view program_folder,
                                           std::string_view config_folder) {
  // An empty folder is unknown, not the working directory.
  std::vector<std::string> paths;
  if (!program_folder.empty()) {
    paths.push_back(JoinPath(program_folder, kLimitsFileName));
  }
  if (!config_folder.empty()) {
    paths.push_back(JoinPath(config_folder, kLimitsFileName));
  }
  if (!program_folder.empty()) {
    paths.push_back(JoinPath(program_folder, kSharedLimitsFile));
  }
  return paths;
}

LimitsFile FindLimits(const std::vector<std::string>& paths) {
  std::vector<std::string> unreadable;
  for (const std::string& path : paths) {
    LimitsFile file;
    struct stat status {};
    // A path that does not exist, or that runs through a non-folder, is skipped without a message;
    // any other stat failure is recorded and the search goes on.
    if (::stat(path.c_str(), &status) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        continue;
      }
      file.error = path + ": cannot read: " + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
      // Only a regular file is read: a FIFO left in its place would hang the search.
      file.error = path + ": cannot read: not a regular file";
    } else {
      file = ReadLimitsFile(path);
    }
    if (!file.error) {
      // Errors from the earlier paths come first among the found file's messages.
      file.messages.insert(file.messages.begin(), unreadable.begin(), unreadable.end());
      return file;
    }
    unreadable.push_back(*file.error);
  }
  // When no path gives a readable file, the result is a default LimitsFile whose only content is
  // the earlier paths' errors as messages.
  LimitsFile none;
  none.messages = std::move(unreadable);
  return none;
}

}  // namespace orlin
