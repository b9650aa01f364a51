// SPDX-License-Identifier: MIT
#include "decoding/telemetry_record.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace orlin {

namespace {
using C = Conversion;
using D = DisplayRule;
}  // namespace

// Indexed by channel number; channel 0 reads field 3, and channels 1 to 43 read fields 5 to 47,
// each one at its channel number plus 4.
const ChannelTableType ChannelTable = {{
    {"Uptime", "", 3, C::kRaw, D::kWholeNumber},
    {"Batt A Volts", "V", 5, C::kBatteryVoltage, D::kTwoDecimals},
    {"Batt B Volts", "V", 6, C::kBatteryVoltage, D::kTwoDecimals},
    {"Batt C Volts", "V", 7, C::kBatteryVoltage, D::kTwoDecimals},
    {"Batt A Temp", "C", 8, C::kBatteryTemperature, D::kTwoDecimals},
    {"Batt B Temp", "C", 9, C::kBatteryTemperature, D::kTwoDecimals},
    {"Batt C Temp", "C", 10, C::kBatteryTemperature, D::kTwoDecimals},
    {"Total Batt Curr", "", 11, C::kRaw, D::kTwoDecimals},
    {"Batt Board Temp", "", 12, C::kBatteryTemperature, D::kTwoDecimals},
    {"Panel +X Volts", "V", 13, C::kPanelVoltage, D::kTwoDecimals},
    {"Panel -X Volts", "V", 14, C::kPanelVoltage, D::kTwoDecimals},
    {"Panel +Y Volts", "V", 15, C::kPanelVoltage, D::kTwoDecimals},
    {"Panel -Y Volts", "V", 16, C::kPanelVoltage, D::kTwoDecimals},
    {"Panel +Z Volts", "V", 17, C::kPanelVoltage, D::kTwoDecimals},
    {"Panel -Z Volts", "V", 18, C::kPanelVoltage, D::kTwoDecimals},
    {"Panel +X Temp", "C", 19, C::kPanelTemperature, D::kTwoDecimals},
    {"Panel -X Temp", "C", 20, C::kPanelTemperature, D::kTwoDecimals},
    {"Panel +Y Temp", "C", 21, C::kPanelTemperature, D::kTwoDecimals},
    {"Panel -Y Temp", "C", 22, C::kPanelTemperature, D::kTwoDecimals},
    {"Panel +Z Temp", "C", 23, C::kPanelTemperature, D::kTwoDecimals},
    {"Panel -Z Temp", "C", 24, C::kPanelTemperature, D::kTwoDecimals},
    {"PSU Temperature", "C", 25, C::kBoardTemperature, D::kTwoDecimals},
    {"SPIN", "rpm", 26, C::kSpinRate, D::kTwoDecimals},
    {"TX PA Current", "mA", 27, C::kTxPaCurrent, D::kTwoDecimals},
    {"TX Temperature", "C", 28, C::kBoardTemperature, D::kTwoDecimals},
    {"RX Temperature", "C", 29, C::kBoardTemperature, D::kTwoDecimals},
    {"RSSI", "dBm", 30, C::kRssiDbm, D::kTwoDecimals},
    {"IHU Temperature", "C", 31, C::kIhuTemperature, D::kTwoDecimals},
    {"X Ang Velocity", "dps", 32, C::kAngularVelocity, D::kTwoDecimals},
    {"Y Ang Velocity", "dps", 33, C::kAngularVelocity, D::kTwoDecimals},
    {"Z Ang Velocity", "dps", 34, C::kAngularVelocity, D::kTwoDecimals},
    {"EXP4 Temp", "C", 35, C::kBoardTemperature, D::kTwoDecimals},
    {"PSU Current", "mA", 36, C::kPsuCurrent, D::kTwoDecimals},
    {"IHU Diagnostic", "", 37, C::kRaw, D::kHexadecimal},
    {"Exp 1 Failure", "", 38, C::kRaw, D::kFailOk},
    {"Exp 2 Failure", "", 39, C::kRaw, D::kFailOk},
    {"Exp 3 Failure", "", 40, C::kRaw, D::kFailOk},
    {"Exp 4 Failure", "", 41, C::kRaw, D::kFailOk},
    {"BATT I2C Failure", "", 42, C::kRaw, D::kFailOk},
    {"PSU1 I2C Failure", "", 43, C::kRaw, D::kFailOk},
    {"PSU2 I2C Failure", "", 44, C::kRaw, D::kFailOk},
    {"Cmd TLM Resets", "", 45, C::kRaw, D::kFailOk},
    {"RX Antenna", "", 46, C::kRaw, D::kDeployedStowed},
    {"TX Antenna", "", 47, C::kRaw, D::kDeployedStowed},
}};

// `out` must have room for kTwoDecimalsMaxChars chars; nothing is NUL-terminated, and the return
// value is the only length.
int FormatTwoDecimals(double value, char decimal_separator, char* out) {
  if (value == 0) {  // also -0.0: a zero is not negative
    out[0] = '0';
    out[1] = decimal_separator;
    out[2] = '0';
    out[3] = '0';
    return 4;
  }
  // Whole values (every raw channel, and the uptime count) need no rounding at all.
  if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {  // 2^53
    char* end = std::to_chars(out, out + kTwoDecimalsMaxChars, static_cast<long long>(value)).ptr;
    end[0] = decimal_separator;
    end[1] = '0';
    end[2] = '0';
    return static_cast<int>(end + 3 - out);
  }
  // This has to come after the whole-number test and before the fixed formatting below.
  if (std::isnan(value)) {  // to_chars would show the sign bit of a NaN as "-nan"
    out[0] = 'n';
    out[1] = 'a';
    out[2] = 'n';
    return 3;
  }
  // std::to_chars rounds the exact binary value half to even and keeps the sign of a negative
  // value that rounds to zero, as printf("%.2f") does.
  const auto result =
      std::to_chars(out, out + kTwoDecimalsMaxChars, value, std::chars_format::fixed, 2);
  const int length = static_cast<int>(result.ptr - out);
  // "inf" and "-inf" have no separator, so they are left as written.
  if (std::isfinite(value)) {
    out[length - 3] = decimal_separator;
  }
  return length;
}

namespace {

// Rounds half to even into a 64-bit magnitude; false when it does not fit or is not finite.
bool RoundToWhole(double value, bool& negative, std::uint64_t& magnitude) {
  if (!std::isfinite(value)) {
    return false;
  }
  const double rounded = std::nearbyint(value);  // default mode: to nearest, ties to even
  const double absolute = std::fabs(rounded);
  if (absolute >= 18446744073709551616.0) {  // 2^64
    return false;
  }
  negative = rounded < 0;
  magnitude = static_cast<std::uint64_t>(absolute);
  return true;
}

std::string WholeText(double value, int base) {
  bool negative = false;
  std::uint64_t magnitude = 0;
  if (!RoundToWhole(value, negative, magnitude)) {
    return "overflow";
  }
  // 24 chars hold the 20 decimal digits or 16 hex digits of any 64-bit magnitude.
  char buffer[24] = {};
  char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
  std::string text = negative ? "-" : "";
  // to_chars writes lower-case hex digits, so they are raised here: 255 in base 16 gives "ff",
  // which becomes "FF", and -255 gives "-FF".
  for (char* p = buffer; p != end; ++p) {
    text += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
  }
  return text;
}

}  // namespace

std::string ChannelValueText(int channel, double value, char decimal_separator) {
  // `channel` indexes ChannelTable directly, so it must be between 0 and kChannelCount - 1.
  switch (ChannelTable[channel].display) {
    case DisplayRule::kWholeNumber:
      return WholeText(value, 10);
    case DisplayRule::kHexadecimal:
      return WholeText(value, 16);
    case DisplayRule::kFailOk:
      return value != 0 ? "FAIL" : "OK";
    case DisplayRule::kDeployedStowed:
      return value != 0 ? "DEPLOYED" : "STOWED";
    case DisplayRule::kTwoDecimals:
      break;
  }
  // Only kTwoDecimals leaves the switch, so it is the only rule that reaches the formatting here.
  char buffer[kTwoDecimalsMaxChars];
  return std::string(buffer, FormatTwoDecimals(value, decimal_separator, buffer));
}

}  // namespace orlin
