// SPDX-License-Identifier: MIT
#include "decoding/conversions.h"

#include <array>
#include <cmath>

namespace orlin {

// Each guarded conversion returns 0 for a raw count of exactly 0; here the formula would otherwise
// give its constant term, -278.636363636.
double IhuTemperature(double r) {
  if (r == 0) {
    return 0;
  }
  return -278.636363636 + 0.454545454545 * r;
}

double PanelVoltage(double r) {
  if (r == 0) {
    return 0;
  }
  return (r * 2.4 / 4096) * (6.54 / 2.42);
}

double AngularVelocity(double r) {
  if (r == 0) {
    return 0;
  }
  // Without the guard above, r = 0 would give -45.2119878696 rather than 0.
  return -45.2119878696 + 0.0222249396714 * r - 6.78364706936e-8 * std::pow(r, 2.0);
}

double PanelTemperature(double r) {
  if (r == 0) {
    return 0;
  }
  return 28045.1158752 - 24.1887246039 * r + 0.00696734023094 * std::pow(r, 2.0) -
         6.70415360886e-7 * std::pow(r, 3.0);
}

double BoardTemperature(double r) {
  if (r == 0) {
    return 0;
  }
  return -122.371196729 + 0.182859642652 * r - 8.24194637155e-5 * std::pow(r, 2.0) +
         1.3717119208e-8 * std::pow(r, 3.0);
}

double BatteryTemperature(double r) {
  if (r == 0) {
    return 0;
  }
  return -123.00251211 + 0.153213377802 * r - 5.75472478767e-5 * std::pow(r, 2.0) +
         7.97340173697e-9 * std::pow(r, 3.0);
}

double BatteryVoltage(double r) {
  if (r == 0) {
    return 0;
  }
  return -37.9270123833 + 0.0425702191232 * r - 1.49873070502e-5 * std::pow(r, 2.0) +
         1.8278885864e-9 * std::pow(r, 3.0);
}

double RssiDbm(double r) {
  if (r == 0) {
    return 0;
  }
  return 0.557474240617 - 0.529917606386 * r + 0.000713765607471 * std::pow(r, 2.0) -
         3.79418656133e-7 * std::pow(r, 3.0) + 7.30464117688e-11 * std::pow(r, 4.0);
}

// 12-bit two's complement, 8 fractional bits.
double SpinRate(double r) {
  // Counts above 2047 have the sign bit set and wrap down by 4096: 4095 gives -1/256 = -0.00390625
  // and 2048 gives -8, while 2047 stays at 7.99609375.
  if (r > 2047) {
    return (r - 4096) / 256;
  }
  return r / 256;
}

// No zero guard is needed because r = 0 already gives 0. For r = 4096: 4096*3/4096 = 3, /50 =
// 0.06, /0.2 = 0.3, times 1000 = 300.
double TxPaCurrent(double r) { return r * 3 / 4096 / 50 / 0.2 * 1000; }

// At r = 4096 this gives 3 / 0.003 = 1000, and r = 0 gives 0 without a guard.
double PsuCurrent(double r) { return r * 3 / 4096 / 0.003; }

double Convert(Conversion conversion, double raw) {
  switch (conversion) {
    case Conversion::kRaw:
      return raw;
    case Conversion::kIhuTemperature:
      return IhuTemperature(raw);
    case Conversion::kPanelVoltage:
      return PanelVoltage(raw);
    case Conversion::kAngularVelocity:
      return AngularVelocity(raw);
    case Conversion::kPanelTemperature:
      return PanelTemperature(raw);
    case Conversion::kBoardTemperature:
      return BoardTemperature(raw);
    case Conversion::kBatteryTemperature:
      return BatteryTemperature(raw);
    case Conversion::kBatteryVoltage:
      return BatteryVoltage(raw);
    case Conversion::kRssiDbm:
      return RssiDbm(raw);
    case Conversion::kSpinRate:
      return SpinRate(raw);
    case Conversion::kTxPaCurrent:
      return TxPaCurrent(raw);
    case Conversion::kPsuCurrent:
      return PsuCurrent(raw);
  }
  // Reached only by a value cast into Conversion that names none of the enumerators, which then
  // passes through unchanged, as kRaw would.
  return raw;
}

namespace {

using CountTables = std::array<std::array<double, kTabulatedRawLimit>, kConversionCount>;

// Fills 12 rows of 4096 results, each from Convert, so a lookup can never differ from evaluating
// the formula.
CountTables BuildCountTables() {
  CountTables table{};
  for (int c = 0; c < kConversionCount; ++c) {
    for (int raw = 0; raw < kTabulatedRawLimit; ++raw) {
      table[c][raw] = Convert(static_cast<Conversion>(c), static_cast<double>(raw));
    }
  }
  return table;
}

}  // namespace

const double* CountTable(Conversion conversion) {
  // A function-local static, so the table is built once, on the first call, and later calls only
  // index it.
  static const CountTables tables = BuildCountTables();
  return tables[static_cast<std::size_t>(conversion)].data();
}

double ConvertCount(Conversion conversion, int raw_count) {
  // Negative counts and counts from 4096 up fall through to the formula, so 5000 or -1 still
  // convert, only without the lookup.
  if (raw_count >= 0 && raw_count < kTabulatedRawLimit) {
    return CountTable(conversion)[raw_count];
  }
  return Convert(conversion, static_cast<double>(raw_count));
}

}  // namespace orlin
