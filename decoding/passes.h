// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/limits.h"
#include "decoding/telemetry_record.h"

namespace orlin {

// Frames further apart than this (in seconds) belong to different passes, unless told otherwise.
inline constexpr double kDefaultPassGap = 120;

// Channels the summary reads.
inline constexpr int kUptimeChannel = 0;
inline constexpr int kRssiChannel = 26;
inline constexpr int kBatteryVoltageChannels[] = {1, 2, 3};
inline constexpr int kPanelAndBoardTemperatureChannels[] = {15, 16, 17, 18, 19, 20, 21, 24, 25, 31};
inline constexpr int kFailureFlagChannels[] = {34, 35, 36, 37, 38, 39, 40, 41};
inline constexpr int kAntennaChannels[] = {42, 43};

// Seconds since 1970-01-01 00:00:00 of a log line's "YYYY-MM-DD HH:MM:SS", read as UTC by the
// proleptic Gregorian calendar; no locale and no time zone are involved. Anything else, a date
// that does not exist or trailing characters included, gives nothing.
[[nodiscard]] std::optional<std::int64_t> TimestampSeconds(std::string_view timestamp);

// One pass: a run of frames each at most the gap after the one before.
struct PassSummary {
  int number = 0;  // 1-based, in input order
  std::string start;
  std::string end;
  std::int64_t duration = 0;  // seconds from the first to the last frame with a readable time
  long frames = 0;
  // The statistics leave out NaN values; each is NaN only when no frame of the pass had a number
  // for it, and the temperature's channel is then -1.
  double rssi_min = 0;
  double rssi_max = 0;
  double battery_min = 0;       // the lowest of the three battery voltages
  double temperature_max = 0;   // the highest panel or board temperature...
  int temperature_channel = 0;  // ...and the channel that read it (the first, on a tie)
  double uptime_start = 0;
  double uptime_end = 0;
  long first_index = 0;  // 0-based indexes of the pass's first and last frame in input order
  long last_index = 0;
  // Frames in which a channel with limits was yellow or red; none when no limits apply, which
  // is not the same as a pass whose every frame was green.
  std::optional<long> frames_outside_limits{};
};

struct PassEvent {
  enum class Kind : std::uint8_t {
    kReboot,        // the uptime fell; from/to are the uptimes
    kChange,        // a failure flag or antenna state changed; from/to are its display texts
    kNoFrames,      // more than a day without frames; from/to are the timestamps around it
    kTimeGoesBack,  // from/to are the earlier frame's timestamp and this one's
    // A channel's limit state changed; from/to are "green", "yellow" or "red", from empty at the
    // channel's first value that is a number (an event only when that one is not green).
    kLimit
  };
  Kind kind = Kind::kReboot;
  std::string timestamp;  // of the frame where it is first seen
  long index = 0;         // that frame's 0-based index in input order
  int channel = -1;       // the channel of a reboot, change or limit, else -1
  std::string from;
  std::string to;
  // from/to as numbers where they are numbers (a reboot's uptimes), so that a table of events
  // can sort by them without reading their texts back.
  std::optional<double> from_number{};
  std::optional<double> to_number{};
};

// Receives each pass once it is closed and each event as soon as it is seen.
class PassSink {
 public:
  virtual ~PassSink() = default;
  virtual void Pass(const PassSummary& pass) = 0;
  virtual void Event(const PassEvent& event) = 0;
};

// Summarizes frames fed one at a time, in input order, in constant memory.
//
// A frame starts a new pass when it is more than `gap_seconds` after the frame before, or when
// its time is earlier than that frame's (which is also a "time goes back" event). A frame whose
// timestamp cannot be read is taken as part of the current pass: it neither starts nor ends one,
// and the next frame's time is measured from the last readable one. Reboots, changes and limit
// states are looked for between consecutive frames whatever pass they fall in; a NaN value leaves
// its channel's limit state as it was.
class PassSummarizer {
 public:
  explicit PassSummarizer(PassSink& sink, double gap_seconds = kDefaultPassGap,
                          char decimal_separator = '.', Limits limits = {});
  void Add(const TelemetryRecord& record, long index);
  // Closes the last pass; call once, after the last frame.
  void Finish();

 private:
  void StartPass(const TelemetryRecord& record, long index, std::optional<std::int64_t> time);
  void TakeReadings(const TelemetryRecord& record);
  // Sends the limit events of the frame; true when one of its channels is outside green.
  bool CheckLimits(const TelemetryRecord& record, long index);
  [[gnu::noinline]] void LimitChanged(const TelemetryRecord& record, long index, int channel,
                                      int before, int state);
  void ClosePass();

  PassSink& sink_;
  double gap_;
  char decimal_separator_;
  bool in_pass_ = false;
  PassSummary pass_;
  std::optional<std::int64_t> pass_first_time_;
  std::optional<std::int64_t> last_time_;  // of the latest frame with a readable time
  std::string last_timestamp_;             // its text
  bool has_previous_ = false;
  TelemetryRecord previous_;  // the frame before, for reboots and changes
  int passes_ = 0;
  Limits limits_;
  // Of limits_.channels: StateCode of the latest value that was a number, kNoState before one.
  std::vector<std::uint8_t> states_;
};

// The passes and events of a table's loaded records, for a window.
struct PassList {
  std::vector<PassSummary> passes;
  std::vector<PassEvent> events;
};
[[nodiscard]] PassList SummarizePasses(const RecordTable& table,
                                       double gap_seconds = kDefaultPassGap,
                                       char decimal_separator = '.', const Limits& limits = {});

}  // namespace orlin
