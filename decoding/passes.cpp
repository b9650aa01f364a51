// SPDX-License-Identifier: MIT
#include "decoding/passes.h"

#include <cmath>
#include <limits>
#include <utility>

namespace orlin {

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr double kNoReading = std::numeric_limits<double>::quiet_NaN();

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const int shifted_month = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}
static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);

constexpr bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The digits at [at, at + count) of `text` as a number, or -1 when one of them is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return -1;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> TimestampSeconds(std::string_view timestamp) {
  // YYYY-MM-DD HH:MM:SS
  if (timestamp.size() != 19 || timestamp[4] != '-' || timestamp[7] != '-' ||
      timestamp[10] != ' ' || timestamp[13] != ':' || timestamp[16] != ':') {
    return std::nullopt;
  }
  const int year = Digits(timestamp, 0, 4);
  const int month = Digits(timestamp, 5, 2);
  const int day = Digits(timestamp, 8, 2);
  const int hour = Digits(timestamp, 11, 2);
  const int minute = Digits(timestamp, 14, 2);
  const int second = Digits(timestamp, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day) * kDaySeconds + std::int64_t{hour} * 3600 +
         std::int64_t{minute} * 60 + second;
}

PassSummarizer::PassSummarizer(PassSink& sink, double gap_seconds, char decimal_separator,
                               Limits limits)
    : sink_(sink),
      gap_(gap_seconds),
      decimal_separator_(decimal_separator),
      limits_(std::move(limits)),
      states_(limits_.channels.size(), ChannelLimits::kNoState) {}

void PassSummarizer::Add(const TelemetryRecord& record, long index) {
  const std::optional<std::int64_t> time = TimestampSeconds(record.Timestamp);
  const auto& values = record.Values;

  bool new_pass = !in_pass_;
  if (time && last_time_) {
    const std::int64_t step = *time - *last_time_;
    if (step < 0) {
      sink_.Event({PassEvent::Kind::kTimeGoesBack, record.Timestamp, index, -1, last_timestamp_,
                   record.Timestamp});
      new_pass = true;
    } else if (static_cast<double>(step) > gap_) {
      new_pass = true;
      if (step > kDaySeconds) {
        sink_.Event({PassEvent::Kind::kNoFrames, record.Timestamp, index, -1, last_timestamp_,
                     record.Timestamp});
      }
    }
  }

  if (has_previous_) {
    const auto& before = previous_.Values;
    if (values[kUptimeChannel] < before[kUptimeChannel]) {
      sink_.Event({PassEvent::Kind::kReboot, record.Timestamp, index, kUptimeChannel,
                   ChannelValueText(kUptimeChannel, before[kUptimeChannel], decimal_separator_),
                   ChannelValueText(kUptimeChannel, values[kUptimeChannel], decimal_separator_),
                   before[kUptimeChannel], values[kUptimeChannel]});
    }
    // Only a change of the text shown counts: 1 and 2 both read FAIL.
    const auto changes = [&](const auto& channels) {
      for (const int channel : channels) {
        if (values[channel] == before[channel]) {
          continue;
        }
        std::string old_text = ChannelValueText(channel, before[channel], decimal_separator_);
        std::string new_text = ChannelValueText(channel, values[channel], decimal_separator_);
        if (old_text != new_text) {
          sink_.Event({PassEvent::Kind::kChange, record.Timestamp, index, channel,
                       std::move(old_text), std::move(new_text)});
        }
      }
    };
    changes(kFailureFlagChannels);
    changes(kAntennaChannels);
  }
  const bool outside_limits = !limits_.empty() && CheckLimits(record, index);

  if (new_pass) {
    if (in_pass_) {
      ClosePass();
    }
    StartPass(record, index, time);
    if (outside_limits) {
      ++*pass_.frames_outside_limits;
    }
  } else {
    PassSummary& pass = pass_;
    ++pass.frames;
    if (outside_limits) {
      ++*pass.frames_outside_limits;
    }
    pass.end = record.Timestamp;
    pass.last_index = index;
    TakeReadings(record);
    pass.uptime_end = values[kUptimeChannel];
    if (time) {
      if (!pass_first_time_) {
        pass_first_time_ = time;
      }
      pass.duration = *time - *pass_first_time_;
    }
  }

  if (time) {
    last_time_ = time;
    last_timestamp_ = record.Timestamp;
  }
  previous_.Values = values;
  has_previous_ = true;
}

void PassSummarizer::StartPass(const TelemetryRecord& record, long index,
                               std::optional<std::int64_t> time) {
  const auto& values = record.Values;
  pass_.number = ++passes_;
  pass_.start = record.Timestamp;
  pass_.end = record.Timestamp;
  pass_.duration = 0;
  pass_.frames = 1;
  pass_.rssi_min = pass_.rssi_max = kNoReading;
  pass_.battery_min = kNoReading;
  pass_.temperature_max = kNoReading;
  pass_.temperature_channel = -1;
  TakeReadings(record);
  pass_.uptime_start = pass_.uptime_end = values[kUptimeChannel];
  pass_.first_index = pass_.last_index = index;
  pass_.frames_outside_limits = limits_.empty() ? std::nullopt : std::optional<long>(0);
  pass_first_time_ = time;
  in_pass_ = true;
}

// A NaN is no reading, wherever it stands in the pass: the minimum of a pass whose first frame
// read NaN must still be the lowest number of the others. A statistic stays NaN only while no
// frame of the pass had a number for it (the temperature's channel then is -1).
void PassSummarizer::TakeReadings(const TelemetryRecord& record) {
  const auto& values = record.Values;
  // Each is false on a NaN value, and true on a number when the statistic is still NaN.
  const auto lower = [](double value, double statistic) {
    return !std::isnan(value) && !(value >= statistic);
  };
  const auto higher = [](double value, double statistic) {
    return !std::isnan(value) && !(value <= statistic);
  };
  if (lower(values[kRssiChannel], pass_.rssi_min)) {
    pass_.rssi_min = values[kRssiChannel];
  }
  if (higher(values[kRssiChannel], pass_.rssi_max)) {
    pass_.rssi_max = values[kRssiChannel];
  }
  for (const int channel : kBatteryVoltageChannels) {
    if (lower(values[channel], pass_.battery_min)) {
      pass_.battery_min = values[channel];
    }
  }
  for (const int channel : kPanelAndBoardTemperatureChannels) {
    if (higher(values[channel], pass_.temperature_max)) {  // strictly: the first keeps a tie
      pass_.temperature_max = values[channel];
      pass_.temperature_channel = channel;
    }
  }
}

// Runs for every frame and every channel with limits, so the common case, a state as before,
// takes a few comparisons and the rare event is sent out of line.
bool PassSummarizer::CheckLimits(const TelemetryRecord& record, long index) {
  // Local pointers: the sink's calls could change members as far as the compiler knows, which
  // would make it load them again for every channel.
  const ChannelLimits* const limits = limits_.channels.data();
  std::uint8_t* const states = states_.data();
  const std::size_t count = limits_.channels.size();
  const double* const values = record.Values.data();
  bool outside = false;
  for (std::size_t i = 0; i < count; ++i) {
    const int state = limits[i].StateCode(values[limits[i].channel]);
    if (state == ChannelLimits::kNoState) {
      continue;
    }
    outside |= state != static_cast<int>(LimitState::kGreen);
    if (state != states[i]) {
      LimitChanged(record, index, limits[i].channel, states[i], state);
      states[i] = static_cast<std::uint8_t>(state);
    }
  }
  return outside;
}

void PassSummarizer::LimitChanged(const TelemetryRecord& record, long index, int channel,
                                  int before, int state) {
  // A channel's first number makes an event only when it is not green.
  if (before == ChannelLimits::kNoState && state == static_cast<int>(LimitState::kGreen)) {
    return;
  }
  sink_.Event({PassEvent::Kind::kLimit, record.Timestamp, index, channel,
               before == ChannelLimits::kNoState
                   ? std::string()
                   : std::string(LimitStateText(static_cast<LimitState>(before))),
               std::string(LimitStateText(static_cast<LimitState>(state)))});
}

void PassSummarizer::ClosePass() {
  sink_.Pass(pass_);
  in_pass_ = false;
}

void PassSummarizer::Finish() {
  if (in_pass_) {
    ClosePass();
  }
}

PassList SummarizePasses(const RecordTable& table, double gap_seconds, char decimal_separator,
                         const Limits& limits) {
  struct Collector : PassSink {
    PassList list;
    void Pass(const PassSummary& pass) override { list.passes.push_back(pass); }
    void Event(const PassEvent& event) override { list.events.push_back(event); }
  } collector;
  PassSummarizer summarizer(collector, gap_seconds, decimal_separator, limits);
  for (long i = 0; i < table.RecordCount; ++i) {
    summarizer.Add(table.records[static_cast<std::size_t>(i)], i);
  }
  summarizer.Finish();
  return std::move(collector.list);
}

}  // namespace orlin
