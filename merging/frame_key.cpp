// SPDX-License-Identifier: MIT
#include "merging/frame_key.h"

#include <cstddef>

#include "decoding/line_decoding.h"
#include "decoding/number_parsing.h"
#include "decoding/passes.h"

namespace orlin {

namespace {

constexpr std::size_t kTimeDigits = 14;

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
  // Exactly the 14 digits: the timestamp is built from a shorter field too, which has no time.
  if (field0.size() != kTimeDigits) {
    return std::nullopt;
  }
  return TimestampSeconds(MakeTimestamp(field0));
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
