// SPDX-License-Identifier: MIT
// The pass summary on arbitrary frames: times that step on, stand still, go back, leap days
// ahead or cannot be read, and values that may be NaN or infinite. Fed one frame at a time with
// any gap, the summarizer must give what SummarizePasses gives for the whole table, and both
// must agree with a plain recomputation over all frames at once: where passes split, what each
// counts, and that a NaN enters no statistic unless every value of it in the pass was NaN.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "decoding/passes.h"

namespace {

using orlin::PassEvent;
using orlin::PassSummary;
using orlin::TelemetryRecord;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kFirstTime = 1520078400;  // 2018-03-03 12:00:00

// The channels a frame's bytes set, one byte each after the time's; every other channel is 0:
// the uptime, the RSSI, the battery voltages, the temperatures, the failure flags, the antennas.
constexpr int kFedChannels[] = {0,  26, 1,  2,  3,  15, 16, 17, 18, 19, 20, 21, 24,
                                25, 31, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
constexpr std::size_t kFrameBytes = 1 + std::size(kFedChannels);

// A few special values, else a number in quarters from -32 to 31.75: small enough that equal
// values, and so ties and unchanged flags, come often.
double Value(std::uint8_t byte) {
  switch (byte) {
    case 0:
      return kNaN;
    case 1:
      return kInfinity;
    case 2:
      return -kInfinity;
    default:
      return (byte - 128) / 4.0;
  }
}

std::string TimestampText(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900,
                    parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  FUZZ_CHECK(length > 0 && length < static_cast<int>(sizeof text));
  return text;
}

double Gap(std::uint8_t byte) {
  static constexpr double kGaps[] = {0, 0.5, 1, 10, 59.5, 120, 86400, 1e9};
  return byte < std::size(kGaps) ? kGaps[byte] : byte - 8.0;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SamePass(const PassSummary& a, const PassSummary& b) {
  return a.number == b.number && a.start == b.start && a.end == b.end && a.duration == b.duration &&
         a.frames == b.frames && Same(a.rssi_min, b.rssi_min) && Same(a.rssi_max, b.rssi_max) &&
         Same(a.battery_min, b.battery_min) && Same(a.temperature_max, b.temperature_max) &&
         a.temperature_channel == b.temperature_channel && Same(a.uptime_start, b.uptime_start) &&
         Same(a.uptime_end, b.uptime_end) && a.first_index == b.first_index &&
         a.last_index == b.last_index;
}

bool SameEvent(const PassEvent& a, const PassEvent& b) {
  return a.kind == b.kind && a.timestamp == b.timestamp && a.index == b.index &&
         a.channel == b.channel && a.from == b.from && a.to == b.to &&
         a.from_number == b.from_number && a.to_number == b.to_number;
}

bool SameList(const orlin::PassList& a, const orlin::PassList& b) {
  return std::equal(a.passes.begin(), a.passes.end(), b.passes.begin(), b.passes.end(), SamePass) &&
         std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), SameEvent);
}

// The passes and events of all frames at once, by the rules of passes.h read plainly: a pass
// starts at every frame more than the gap after, or before, the last readable time.
orlin::PassList Recompute(const std::vector<TelemetryRecord>& frames, double gap, char separator) {
  orlin::PassList list;
  std::optional<std::int64_t> last_time;
  std::string last_text;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto& values = frames[i].Values;
    const std::string& stamp = frames[i].Timestamp;
    const long index = static_cast<long>(i);
    const std::optional<std::int64_t> time = orlin::TimestampSeconds(stamp);
    bool starts_pass = i == 0;
    if (time && last_time) {
      const std::int64_t step = *time - *last_time;
      if (step < 0) {
        list.events.push_back({PassEvent::Kind::kTimeGoesBack, stamp, index, -1, last_text, stamp});
      } else if (step > kDaySeconds && static_cast<double>(step) > gap) {
        list.events.push_back({PassEvent::Kind::kNoFrames, stamp, index, -1, last_text, stamp});
      }
      starts_pass = starts_pass || step < 0 || static_cast<double>(step) > gap;
    }
    if (i > 0) {
      const auto& before = frames[i - 1].Values;
      if (values[orlin::kUptimeChannel] < before[orlin::kUptimeChannel]) {
        list.events.push_back({PassEvent::Kind::kReboot, stamp, index, orlin::kUptimeChannel,
                               orlin::ChannelValueText(orlin::kUptimeChannel,
                                                       before[orlin::kUptimeChannel], separator),
                               orlin::ChannelValueText(orlin::kUptimeChannel,
                                                       values[orlin::kUptimeChannel], separator),
                               before[orlin::kUptimeChannel], values[orlin::kUptimeChannel]});
      }
      std::vector<int> watched(std::begin(orlin::kFailureFlagChannels),
                               std::end(orlin::kFailureFlagChannels));
      watched.insert(watched.end(), std::begin(orlin::kAntennaChannels),
                     std::end(orlin::kAntennaChannels));
      for (const int channel : watched) {
        const auto c = static_cast<std::size_t>(channel);
        const std::string from = orlin::ChannelValueText(channel, before[c], separator);
        const std::string to = orlin::ChannelValueText(channel, values[c], separator);
        if (from != to) {
          list.events.push_back({PassEvent::Kind::kChange, stamp, index, channel, from, to});
        }
      }
    }
    if (starts_pass) {
      starts.push_back(i);
    }
    if (time) {
      last_time = time;
      last_text = stamp;
    }
  }

  for (std::size_t p = 0; p < starts.size(); ++p) {
    const std::size_t first = starts[p];
    const std::size_t last = p + 1 < starts.size() ? starts[p + 1] - 1 : frames.size() - 1;
    PassSummary pass;
    pass.number = static_cast<int>(p) + 1;
    pass.start = frames[first].Timestamp;
    pass.end = frames[last].Timestamp;
    pass.frames = static_cast<long>(last - first + 1);
    pass.first_index = static_cast<long>(first);
    pass.last_index = static_cast<long>(last);
    pass.uptime_start = frames[first].Values[orlin::kUptimeChannel];
    pass.uptime_end = frames[last].Values[orlin::kUptimeChannel];
    std::vector<double> rssi;
    std::vector<double> battery;
    pass.temperature_max = kNaN;
    pass.temperature_channel = -1;
    std::optional<std::int64_t> first_time;
    std::optional<std::int64_t> last_readable;
    for (std::size_t i = first; i <= last; ++i) {
      const auto& values = frames[i].Values;
      if (const auto time = orlin::TimestampSeconds(frames[i].Timestamp)) {
        first_time = first_time ? first_time : time;
        last_readable = time;
      }
      if (!std::isnan(values[orlin::kRssiChannel])) {
        rssi.push_back(values[orlin::kRssiChannel]);
      }
      for (const int channel : orlin::kBatteryVoltageChannels) {
        if (!std::isnan(values[static_cast<std::size_t>(channel)])) {
          battery.push_back(values[static_cast<std::size_t>(channel)]);
        }
      }
      for (const int channel : orlin::kPanelAndBoardTemperatureChannels) {
        const double value = values[static_cast<std::size_t>(channel)];
        if (!std::isnan(value) && (pass.temperature_channel < 0 || value > pass.temperature_max)) {
          pass.temperature_max = value;
          pass.temperature_channel = channel;
        }
      }
    }
    pass.duration = first_time ? *last_readable - *first_time : 0;
    pass.rssi_min = rssi.empty() ? kNaN : *std::min_element(rssi.begin(), rssi.end());
    pass.rssi_max = rssi.empty() ? kNaN : *std::max_element(rssi.begin(), rssi.end());
    pass.battery_min = battery.empty() ? kNaN : *std::min_element(battery.begin(), battery.end());
    list.passes.push_back(pass);
  }
  return list;
}

// One table for the whole run, as 10001 records are too many to build for every input.
orlin::RecordTable& Table() {
  static orlin::RecordTable table;
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const double gap = Gap(data[0]);
  const char separator = (data[1] & 1) != 0 ? ',' : '.';
  std::vector<TelemetryRecord> frames;
  std::int64_t time = kFirstTime;
  for (std::size_t at = 2;
       at + kFrameBytes <= size && frames.size() < static_cast<std::size_t>(orlin::kRecordSlots);
       at += kFrameBytes) {
    TelemetryRecord frame;
    frame.Values.fill(0);
    // A step of -20 to 179 s, one of 0 to 13 days and a quarter, or a time that cannot be read.
    const std::uint8_t step = data[at];
    if (step == 255) {
      frame.Timestamp = (data[at + 1] & 1) != 0 ? "2018-02-30 12:00:00" : "";
    } else {
      time += step < 200 ? step - 20 : (step - 200) * std::int64_t{21600};
      frame.Timestamp = TimestampText(time);
    }
    for (std::size_t c = 0; c < std::size(kFedChannels); ++c) {
      frame.Values[static_cast<std::size_t>(kFedChannels[c])] = Value(data[at + 1 + c]);
    }
    frames.push_back(std::move(frame));
  }

  struct Collector : orlin::PassSink {
    orlin::PassList list;
    void Pass(const PassSummary& pass) override { list.passes.push_back(pass); }
    void Event(const PassEvent& event) override { list.events.push_back(event); }
  } streamed;
  orlin::PassSummarizer summarizer(streamed, gap, separator);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    summarizer.Add(frames[i], static_cast<long>(i));
  }
  summarizer.Finish();

  orlin::RecordTable& table = Table();
  std::copy(frames.begin(), frames.end(), table.records.begin());
  table.RecordCount = static_cast<std::int32_t>(frames.size());
  FUZZ_CHECK(SameList(streamed.list, orlin::SummarizePasses(table, gap, separator)));
  FUZZ_CHECK(SameList(streamed.list, Recompute(frames, gap, separator)));

  // The passes follow one another and hold every frame once. A statistic is NaN only where the
  // recomputation found no number for it in its pass; that the two agree is checked above.
  long next = 0;
  for (const PassSummary& pass : streamed.list.passes) {
    FUZZ_CHECK(pass.first_index == next && pass.last_index >= pass.first_index);
    FUZZ_CHECK(pass.frames == pass.last_index - pass.first_index + 1);
    FUZZ_CHECK(pass.duration >= 0);
    FUZZ_CHECK(std::isnan(pass.temperature_max) == (pass.temperature_channel < 0));
    FUZZ_CHECK(std::isnan(pass.rssi_min) == std::isnan(pass.rssi_max));
    FUZZ_CHECK(std::isnan(pass.rssi_min) || pass.rssi_min <= pass.rssi_max);
    next = pass.last_index + 1;
  }
  FUZZ_CHECK(next == static_cast<long>(frames.size()));
  return 0;
}
