// SPDX-License-Identifier: MIT
// One log line into one record, and the words every reader uses for a line it cannot decode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "decoding/telemetry_record.h"

namespace orlin {

// "YYYY-MM-DD HH:MM:SS" from the 14 digits YYYYMMDDHHMMSS of field 0; character ranges past the
// end of the field are empty, the separators are always written ("2018" gives "2018-- ::").
[[nodiscard]] std::string MakeTimestamp(std::string_view field0);
// "YYYY-MM-DD" by the same rule ("2018" gives "2018--").
[[nodiscard]] std::string DayKey(std::string_view field0);
// Field 0 of a line: the text up to the first ",", or the whole line when it has none.
[[nodiscard]] std::string_view FirstField(std::string_view line);
// The DayKey of the line a record was decoded from, without building it again: the front of
// the record's timestamp, which MakeTimestamp begins with the same characters.
[[nodiscard]] std::string_view RecordDay(const TelemetryRecord& record);

// "line 57 has 12 fields; 48 are needed": how every reader names a line too short to decode.
[[nodiscard]] std::string ShortLineText(long line_number, int field_count);
// "line 7 is longer than 1048576 bytes": how every reader names a line over kMaxLineBytes.
[[nodiscard]] std::string LongLineText(long line_number);

// Raw counts of one line, kept so writers can reuse the text of a count they formatted before:
// the value of a plain whole count 0..kTabulatedRawLimit-1, else kNoCount.
inline constexpr std::int16_t kNoCount = -1;
using RawCounts = std::array<std::int16_t, kChannelCount>;

// Decodes one line (without its LF; a CR before it may stay) into `record`. Returns false, and
// leaves `record` untouched, when the line has fewer than kFieldsPerLine fields; `field_count`
// then says how many it has.
[[nodiscard]] bool DecodeLine(std::string_view line, TelemetryRecord& record, int& field_count,
                              RawCounts* counts = nullptr);

}  // namespace orlin
