// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orlin {

// Raw counts: the numeric value of a log field, as a double. The satellite's ADCs are 12 bit, so
// nearly every raw count is a whole number 0..4095, but the reader accepts any decimal number.
//
// The calibration polynomials are evaluated exactly as the ground segment published them: the
// decimal constants as written, strictly left to right, each coefficient times a general
// std::pow. The build turns off floating-point contraction for this library so that no compiler
// fuses a product into an FMA and changes the last bit.
//
// The 0 guard: eight conversions map a raw count of exactly 0 to 0 without evaluating the
// formula. A zero count means "sensor off / not sampled", not a temperature of 28045 C.
enum class Conversion : std::uint8_t {
  kRaw,  // stored unchanged
  kIhuTemperature,
  kPanelVoltage,
  kAngularVelocity,
  kPanelTemperature,
  kBoardTemperature,
  kBatteryTemperature,
  kBatteryVoltage,
  kRssiDbm,
  kSpinRate,
  kTxPaCurrent,
  kPsuCurrent,
};
inline constexpr int kConversionCount = 12;

[[nodiscard]] double IhuTemperature(double r);
[[nodiscard]] double PanelVoltage(double r);
[[nodiscard]] double AngularVelocity(double r);
[[nodiscard]] double PanelTemperature(double r);
[[nodiscard]] double BoardTemperature(double r);
[[nodiscard]] double BatteryTemperature(double r);
[[nodiscard]] double BatteryVoltage(double r);
[[nodiscard]] double RssiDbm(double r);
[[nodiscard]] double SpinRate(double r);
[[nodiscard]] double TxPaCurrent(double r);
[[nodiscard]] double PsuCurrent(double r);

// Evaluates the formula of `conversion` for any raw value.
[[nodiscard]] double Convert(Conversion conversion, double raw);

// Raw counts 0..kTabulatedRawLimit-1 are looked up in a table filled once by Convert(), so the
// result is bit-identical to evaluating the formula, at the cost of one load.
inline constexpr int kTabulatedRawLimit = 4096;
[[nodiscard]] double ConvertCount(Conversion conversion, int raw_count);
// The table behind ConvertCount: kTabulatedRawLimit results of one conversion, for hot loops.
[[nodiscard]] const double* CountTable(Conversion conversion);

}  // namespace orlin
