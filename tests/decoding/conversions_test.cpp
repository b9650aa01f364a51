// SPDX-License-Identifier: MIT
#include "decoding/conversions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace orlin {
namespace {

// ---- The 0 guard ------------------------------------------------------------------------------

TEST(Conversions, GuardedOnesMapZeroToZero) {
  // Eight conversions carry the guard. For each one, a count of exactly 0.0 must give 0.0, while
  // 1e-9 must give something else. That makes the guard an equality test on zero, not a
  // small-value threshold.
  for (auto f : {IhuTemperature, PanelVoltage, AngularVelocity, PanelTemperature, BoardTemperature,
                 BatteryTemperature, BatteryVoltage, RssiDbm}) {
    EXPECT_EQ(f(0.0), 0.0);
    EXPECT_NE(f(1e-9), 0.0) << "only exactly 0 is guarded";
  }
}

// These three have no guard. Their formulas still give exactly 0 at a zero count, which is why the
// plain equality checks hold.
TEST(Conversions, UnguardedOnesEvaluateAtZero) {
  EXPECT_EQ(SpinRate(0), 0.0);
  EXPECT_EQ(TxPaCurrent(0), 0.0);
  EXPECT_EQ(PsuCurrent(0), 0.0);
}

// ---- Reference values -------------------------------------------------------------------------

struct Reference {
  // A plain function pointer with a double-to-double signature, so any of the named conversions
  // can sit in one table.
  double (*conversion)(double);
  double raw;
  double expected;
  // A tolerance of 0 makes EXPECT_NEAR demand exact equality. The SpinRate rows use it to pin the
  // sign wrap: 2047 gives 2047/256 = 7.99609375, 2048 gives (2048 - 4096)/256 = -8, and 4095 gives
  // -1/256.
  double tolerance;
};

TEST(Conversions, MatchReferenceValues) {
  const Reference cases[] = {
      {AngularVelocity, 2048, 0.0202, 5e-5},
      {RssiDbm, 1000, -121.967, 5e-4},
      {PanelVoltage, 4095, 6.4844, 5e-5},
      {TxPaCurrent, 4096, 300, 1e-9},
      {PsuCurrent, 4096, 1000, 1e-9},
      {PanelTemperature, 3200, 18.59, 5e-3},
      {IhuTemperature, 700, -278.636363636 + 0.454545454545 * 700, 0},
      {SpinRate, 4095, -0.00390625, 0},
      {SpinRate, 2047, 7.99609375, 0},
      {SpinRate, 2048, -8, 0},
  };
  for (const Reference& c : cases) {
    EXPECT_NEAR(c.conversion(c.raw), c.expected, c.tolerance) << "raw " << c.raw;
  }
}

// ---- The count table --------------------------------------------------------------------------

TEST(ConvertCount, IsBitIdenticalToTheFormulaForEveryCount) {
  // Walks every Conversion value from 0 up to kConversionCount, and every count from two below 0
  // to two past kTabulatedRawLimit. The counts just outside the table must come out the same as
  // those inside it.
  for (int c = 0; c < kConversionCount; ++c) {
    const auto conversion = static_cast<Conversion>(c);
    for (int raw = -2; raw < kTabulatedRawLimit + 2; ++raw) {
      const double table = ConvertCount(conversion, raw);
      const double formula = Convert(conversion, raw);
      // The doubles are compared as bit patterns, so a NaN must match a NaN and -0.0 must match
      // -0.0; a plain == would hide both. ASSERT stops at the first mismatch instead of flooding
      // the log.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(table), std::bit_cast<std::uint64_t>(formula))
          << "conversion " << c << " raw " << raw;
    }
  }
}

}  // namespace
}  // namespace orlin
