// SPDX-License-Identifier: MIT
#include "merging/frame_key.h"

#include <chrono>
#include <cstddef>

#include "decoding/number_parsing.h"

namespace orlin {

namespace {

constexpr std::size_t kTimeDigits = 14;

bool ReadNumber(std::string_view digits, int& value) {
  value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return true;
}

// Field `index` of `line`; empty past its last field.
std::string_view FieldOf(std::string_view line, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      return {};
    }
    start = comma + 1;
  }
  const std::size_t end = line.find(',', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::optional<std::int64_t> CaptureTime(std::string_view field0) {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (field0.size() != kTimeDigits || !ReadNumber(field0.substr(0, 4), year) ||
      !ReadNumber(field0.substr(4, 2), month) || !ReadNumber(field0.substr(6, 2), day) ||
      !ReadNumber(field0.substr(8, 2), hour) || !ReadNumber(field0.substr(10, 2), minute) ||
      !ReadNumber(field0.substr(12, 2), second) || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) {
    return std::nullopt;
  }
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  return days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

FrameKey KeyOfLine(std::string_view line, const TelemetryRecord& record, const RawCounts& counts) {
  FrameKey key;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const ChannelInfo& info = ChannelTable[static_cast<std::size_t>(channel)];
    double value = 0;
    if (counts[static_cast<std::size_t>(channel)] != kNoCount) {
      value = counts[static_cast<std::size_t>(channel)];
    } else if (info.conversion == Conversion::kRaw) {
      value = record.Values[static_cast<std::size_t>(channel)];
    } else {
      value = NumericValue(FieldOf(line, info.field));
    }
    key[static_cast<std::size_t>(channel)] = value + 0.0;  // -0 + 0 is +0
  }
  return key;
}

}  // namespace orlin
