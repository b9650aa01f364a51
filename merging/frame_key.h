// SPDX-License-Identifier: MIT
// What tells two receptions of one frame apart from two frames: the capture time a station gave
// a line and the values of the fields that feed channels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "decoding/line_decoding.h"
#include "decoding/telemetry_record.h"

namespace orlin {

// Seconds since 1970-01-01 00:00:00 UTC of field 0, which must be exactly 14 digits
// YYYYMMDDHHMMSS of a real date and time (second 0..59); nothing otherwise, as such a line cannot
// be put in time order.
[[nodiscard]] std::optional<std::int64_t> CaptureTime(std::string_view field0);

// The numeric values of the fields that feed channels, by channel: field 3 (the uptime) first,
// then fields 5..47. Fields 1, 2, 4 and 48 on differ between stations that heard the same frame,
// so they never take part. A negative zero is stored as zero, so "-0" and "0" are one value.
using FrameKey = std::array<double, kChannelCount>;

// The key of a line that DecodeLine took into `record` with its raw `counts`: a known count is
// the value; a raw channel's value is the field's numeric value already; any other field is read
// again from `line`, as its converted value may be shared by two counts.
[[nodiscard]] FrameKey KeyOfLine(std::string_view line, const TelemetryRecord& record,
                                 const RawCounts& counts);

}  // namespace orlin
