// SPDX-License-Identifier: MIT
// A generated log appended line by line at the pace of a receiver hearing a pass, so that a
// viewer or decoder following the log can be watched without a radio.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tools/log_generator.h"

namespace orlin::genlog {

struct LivePace {
  // Seconds of the log's time per real second: 1 is the receiver's own pace, 10 ten times as
  // fast.
  double speed = 1;
  // Real seconds between lines whatever the timestamps say; when set, `speed` does not count.
  std::optional<double> interval;
};

// The hours between two passes, when a station hears nothing, shrink to this much of the log's
// time, so that a demonstration goes on to the next pass within a minute.
inline constexpr std::chrono::seconds kLongestLiveGap{60};
// The pause inside a line written in two parts: long enough for a follower to see the first
// part alone, and at most half the pause before the next line.
inline constexpr std::chrono::milliseconds kSplitPause{200};

// The real time to wait between a line captured at `previous` and the next, captured at `next`.
[[nodiscard]] std::chrono::nanoseconds PauseBetweenLines(std::chrono::sys_seconds previous,
                                                         std::chrono::sys_seconds next,
                                                         const LivePace& pace);

// Where the lines go and how the time between them passes: a file and the clock in the
// program, a recording in a test.
class LiveOutput {
 public:
  virtual ~LiveOutput() = default;
  // Appends all of `bytes`, in one write where the system allows; false when that failed.
  virtual bool Write(std::string_view bytes) = 0;
  // Waits `duration`, or less once Interrupted().
  virtual void Pause(std::chrono::nanoseconds duration) = 0;
  // True once the run should end; it ends after the line being written, never inside one.
  [[nodiscard]] virtual bool Interrupted() const = 0;
};

struct LiveSummary {
  std::int64_t lines = 0;        // written whole
  std::int64_t split_lines = 0;  // of them, written in two parts
  bool write_failed = false;
};

// Writes the lines GenerateLog(options) gives, the same bytes in the same order, one after the
// other with the pauses `pace` asks for. Now and then (about one line in four, picked by the
// seed) a line goes out in two writes with a short pause between them, as a receiver's buffered
// writes may leave a line cut for a moment; a third of those are cut between its CR and its LF.
// Ends when the log is complete, after the line being written once the output is interrupted,
// or at the first failed write.
LiveSummary AppendLive(const GeneratorOptions& options, const LivePace& pace, LiveOutput& output);

}  // namespace orlin::genlog
