// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlin {

// Channel limits: the ranges a team calls good (green), worth a look (yellow) and bad (red). They
// apply to the stored numeric values, the engineering values of converted channels and the raw
// counts of the others, so a failure flag's limits are about its count, not its text "FAIL".
enum class LimitState : std::uint8_t { kGreen = 0, kYellow = 1, kRed = 2 };

[[nodiscard]] std::string_view LimitStateText(LimitState state);  // "green", "yellow", "red"

// One channel's four limits; a side without a limit holds an infinity, so it never compares.
struct ChannelLimits {
  int channel = 0;  // 0..kChannelCount-1, as ParseLimits gives it
  double red_low = -std::numeric_limits<double>::infinity();
  double yellow_low = -std::numeric_limits<double>::infinity();
  double yellow_high = std::numeric_limits<double>::infinity();
  double red_high = std::numeric_limits<double>::infinity();

  // Red below red_low or above red_high, else yellow below yellow_low or above yellow_high, else
  // green; a value equal to a limit is on its good side. NaN is no reading and has no state.
  [[nodiscard]] std::optional<LimitState> StateOf(double value) const {
    const int code = StateCode(value);
    return code == kNoState ? std::nullopt : std::optional(static_cast<LimitState>(code));
  }

  // StateOf as a number for loops over every frame: a LimitState's value, or kNoState. Without
  // branches: comparisons with NaN are all false, so only the NaN test must win.
  static constexpr int kNoState = 3;
  [[nodiscard]] int StateCode(double value) const {
    const int red = static_cast<int>(value < red_low) | static_cast<int>(value > red_high);
    const int yellow = static_cast<int>(value < yellow_low) | static_cast<int>(value > yellow_high);
    const int not_a_number = static_cast<int>(std::isnan(value));
    // Red, else yellow, else green (0); NaN is 3 whatever else holds.
    const int code = red != 0 ? 2 : yellow;
    return not_a_number != 0 ? kNoState : code;
  }
};

// The limits in force: at most one entry for each channel, in channel order, and only channels
// with at least one limit. Empty: no limits apply.
struct Limits {
  std::vector<ChannelLimits> channels;
  [[nodiscard]] bool empty() const { return channels.empty(); }
};

// The name of the limits file, in a program folder or the user's configuration folder.
inline constexpr std::string_view kLimitsFileName = "limits.ini";

// A limits file is a few dozen lines; anything larger is not one, and is refused before it fills
// memory. Bad lines past kMaxLimitsMessages are counted in one last message, not each named.
inline constexpr std::size_t kMaxLimitsFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxLimitsMessages = 50;

// What a limits file gave. `messages` name each bad line, "PATH:LINE: what is wrong", each line
// ignored while the others apply. `error` is set when the file could not be read at all, and then
// no limits come from it.
struct LimitsFile {
  std::string path;  // empty when a search found none
  Limits limits;
  std::vector<std::string> messages;
  std::optional<std::string> error;
};

// Reads the lines of a limits file:
//   CHANNEL = RED_LOW, YELLOW_LOW, YELLOW_HIGH, RED_HIGH
// CHANNEL is a caption exactly as in the channel table or a channel number 0..43. A limit left
// empty is no limit on that side; numbers take "." as their decimal point whatever the locale,
// and must be finite. Given limits must not decrease from left to right. "#" starts a comment;
// blank lines, blanks around every part, CR LF line ends and a UTF-8 byte order mark are allowed.
// A second line for a channel is a bad line: the first one stays.
[[nodiscard]] LimitsFile ParseLimits(std::string_view text, std::string_view path);

// Reads the file at `path`, any that reads (a pipe included) up to kMaxLimitsFileBytes.
[[nodiscard]] LimitsFile ReadLimitsFile(const std::string& path);

// Where the limits are looked for, in order: the program's folder, the user's configuration
// folder (empty when there is none), then the copy the package installs under share/ beside the
// program's bin/ folder. An empty folder is left out.
[[nodiscard]] std::vector<std::string> LimitsSearchPaths(std::string_view program_folder,
                                                         std::string_view config_folder);

// The limits of the first of `paths` that exists. One that exists but cannot be read is named in
// the messages and the search goes on, so that the shipped marks still apply. None: no limits.
[[nodiscard]] LimitsFile FindLimits(const std::vector<std::string>& paths);

}  // namespace orlin
