// SPDX-License-Identifier: MIT
#include "tools/live_log.h"

#include <algorithm>
#include <random>
#include <string>

namespace orlin::genlog {

namespace {

using std::chrono::nanoseconds;

// One line in this many is written in two parts.
constexpr std::uint64_t kSplitOneLineIn = 4;
// The receiver's nominal frame period, for the pause inside the last line, which has no next one.
constexpr std::chrono::seconds kFramePeriod{5};
// However slow the pace, no pause is longer than a day.
constexpr double kLongestPauseSeconds = 86400;

// Where to cut a line of `size` bytes (CR LF included) for this draw: 0 to write it whole;
// size - 1 to cut between the CR and the LF; else inside the text, leaving the last field's
// final character with the line end.
std::size_t CutFor(std::uint64_t draw, std::size_t size) {
  if (draw % kSplitOneLineIn != 0 || size < 4) {
    return 0;
  }
  draw /= kSplitOneLineIn;
  if (draw % 3 == 0) {
    return size - 1;
  }
  return 1 + (draw / 3) % (size - 3);
}

}  // namespace

nanoseconds PauseBetweenLines(std::chrono::sys_seconds previous, std::chrono::sys_seconds next,
                              const LivePace& pace) {
  double seconds = 0;
  if (pace.interval) {
    seconds = *pace.interval;
  } else {
    const auto gap = std::clamp(next - previous, std::chrono::seconds{0}, kLongestLiveGap);
    seconds = static_cast<double>(gap.count()) / pace.speed;
  }
  seconds = std::clamp(seconds, 0.0, kLongestPauseSeconds);
  return std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double>(seconds));
}

LiveSummary AppendLive(const GeneratorOptions& options, const LivePace& pace, LiveOutput& output) {
  LiveSummary summary;
  LogGenerator generator(options);
  // The cuts have a sequence of their own, so the lines stay those of the plain log.
  std::mt19937_64 cuts(options.seed);
  std::string line;
  std::string next;
  if (!generator.AppendLine(line)) {
    return summary;
  }
  std::chrono::sys_seconds time = generator.LastLineTime();
  while (true) {
    next.clear();
    const bool more = generator.AppendLine(next);
    const std::chrono::sys_seconds next_time =
        more ? generator.LastLineTime() : time + kFramePeriod;
    nanoseconds pause = PauseBetweenLines(time, next_time, pace);

    const std::string_view whole(line);
    const std::size_t cut = CutFor(cuts(), whole.size());
    if (cut == 0) {
      summary.write_failed = !output.Write(whole);
    } else {
      summary.write_failed = !output.Write(whole.substr(0, cut));
      if (!summary.write_failed) {
        const nanoseconds inside = std::min<nanoseconds>(kSplitPause, pause / 2);
        output.Pause(inside);
        pause -= inside;
        summary.write_failed = !output.Write(whole.substr(cut));
      }
    }
    if (summary.write_failed) {
      return summary;
    }
    ++summary.lines;
    summary.split_lines += cut == 0 ? 0 : 1;

    if (!more || output.Interrupted()) {
      return summary;
    }
    output.Pause(pause);
    if (output.Interrupted()) {
      return summary;
    }
    line.swap(next);
    time = next_time;
  }
}

}  // namespace orlin::genlog
