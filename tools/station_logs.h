// SPDX-License-Identifier: MIT
// The logs of several stations that heard the same passes, for trying out and timing the merge:
// each cut from one generated log, with the frames a station missed, its own clock and its own
// reception errors.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tools/log_generator.h"

namespace orlin::genlog {

struct StationOptions {
  GeneratorOptions frames;  // the frames every station could hear
  int stations = 3;
  double drop = 0.0;              // the fraction of the frames each station misses, 0..1
  std::int64_t clock_offset = 0;  // each station's clock is off by up to this many seconds
  std::int64_t bit_errors = 0;    // frames each station writes with one digit of a count wrong
};

// The name of every station's log, the receiver's own, in a folder named for the station.
inline constexpr const char* kStationLogName = "Orlinrttelemetry.log";

// "station1", "station2", ...: `station` counts from 0.
[[nodiscard]] std::string StationName(int station);

// One station's copy of the frames: the same options, the same copy.
class StationCopy {
 public:
  // `frame_count`: how many frames the generator makes, among which the errors are spread.
  StationCopy(const StationOptions& options, int station, std::int64_t frame_count);

  // Seconds the station's clock is ahead (negative: behind), from -clock_offset to clock_offset.
  [[nodiscard]] std::int64_t clock_offset() const { return clock_offset_; }
  // Frame `index` (from 0) as the station wrote it into `out`, from `line` as the generator made
  // it and its capture time: false, with nothing appended, for a frame it missed.
  bool Copy(std::int64_t index, std::string_view line, std::chrono::sys_seconds time,
            std::string& out);

 private:
  double drop_;
  std::mt19937_64 random_;  // its sequence is fixed by the standard, unlike distributions'
  std::int64_t clock_offset_ = 0;
  std::vector<std::int64_t> damaged_;  // frames with a wrong digit, from the last
};

// The number of lines GenerateLog(frames) makes.
[[nodiscard]] std::int64_t FrameCount(const GeneratorOptions& frames);

// Streams station `station`'s log to `write`; false as soon as `write` fails.
[[nodiscard]] bool WriteStationLog(const StationOptions& options, int station,
                                   std::int64_t frame_count,
                                   const std::function<bool(std::string_view)>& write);

// Writes every station's log as FOLDER/stationK/Orlinrttelemetry.log, so that a station is named
// by its folder, making the folders as needed; a reason naming the file on failure.
[[nodiscard]] std::optional<std::string> WriteStationLogs(const StationOptions& options,
                                                          const std::string& folder);

}  // namespace orlin::genlog
