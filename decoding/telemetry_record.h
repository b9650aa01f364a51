// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/conversions.h"

namespace orlin {

inline constexpr int kChannelCount = 44;

// The viewer holds the frames of one load. 10001 slots (0..10000), not 10000: the receiver's
// files were sized so that a day-long pass log fits with one frame to spare.
inline constexpr int kRecordSlots = 10001;

// A log line has at least this many comma-separated fields: 0 time, 1, 2 and 4 unused, 3 uptime,
// 5..47 channels 1..43. Anything from field 48 on is ignored.
inline constexpr int kFieldsPerLine = 48;

struct TelemetryRecord {
  std::array<double, kChannelCount> Values{};  // converted engineering values, by channel
  std::string Timestamp;                       // "YYYY-MM-DD HH:MM:SS" from field 0
};

// The table of one load, alive for the whole run. A load writes slots 0..RecordCount-1 and leaves
// the rest as they were, so slots at or above RecordCount may hold an earlier, longer log: they
// belong to no loaded line and must never be shown or exported as current.
struct RecordTable {
  RecordTable() : records(kRecordSlots) {}
  std::vector<TelemetryRecord> records;  // always kRecordSlots long
  std::int32_t RecordCount = 0;

  [[nodiscard]] bool IsLoaded(int index) const { return index >= 0 && index < RecordCount; }
};

enum class DisplayRule : std::uint8_t {
  kWholeNumber,  // rounded half to even, decimal
  kTwoDecimals,  // "0.00" with the locale's separator
  kHexadecimal,  // rounded half to even, upper-case hex
  kFailOk,       // "FAIL" when not 0, else "OK"
  kDeployedStowed,
};

struct ChannelInfo {
  std::string_view caption;  // option button, CSV header, text report
  std::string_view unit;     // empty where the channel has none
  int field;                 // 0-based field of a log line
  Conversion conversion;
  DisplayRule display;
};

using ChannelTableType = std::array<ChannelInfo, kChannelCount>;
// Constant; a channel's index here is its identity in the grid, the CSV columns and the report.
extern const ChannelTableType ChannelTable;

// The grid's text of one value. `decimal_separator` is the user's locale's; the core reads no
// locale itself. Whole-number and hexadecimal channels accept any double:
//  - channel 0 writes every digit of the rounded value, so counts beyond 32 bits stay exact;
//  - channel 33 writes a negative value as "-" and the hex digits of its magnitude ("-FF");
//  - a whole-number or hex value whose magnitude does not fit 64 bits, or is not finite (only a
//    field such as "1e999" gives one), reads "overflow".
[[nodiscard]] std::string ChannelValueText(int channel, double value, char decimal_separator);

// Writes `value` with the pattern "0.00": the exact binary value rounded half to even, at least
// one digit before the separator, no grouping, "-" kept when a negative value rounds to zero.
// A zero of either sign reads "0.00"; infinities and NaN read "inf", "-inf" and "nan". Returns
// the number of chars written, at most kTwoDecimalsMaxChars (DBL_MAX has 309 digits).
inline constexpr int kTwoDecimalsMaxChars = 320;
int FormatTwoDecimals(double value, char decimal_separator, char* out);

}  // namespace orlin
