// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <limits>

#include "decoding/telemetry_record.h"

namespace orlin {
namespace {

struct TextCase {
  int channel;
  double value;
  char separator;
  const char* expected;
};

TEST(ChannelValueText, FollowsEachChannelsDisplayRule) {
  const double inf = std::numeric_limits<double>::infinity();
  const TextCase cases[] = {
      // Uptime: whole number, halves to even, every digit kept beyond 32 bits.
      {0, 2.5, '.', "2"},
      {0, 3.5, '.', "4"},
      {0, -2.5, '.', "-2"},
      {0, -7.6, '.', "-8"},
      {0, 1234567.0, ',', "1234567"},
      {0, 5e9, '.', "5000000000"},
      {0, 1e20, '.', "overflow"},
      {0, inf, '.', "overflow"},
      // Diagnostic word: upper-case hex, no leading zeros.
      {33, 255, '.', "FF"},
      {33, 0, '.', "0"},
      {33, 254.5, '.', "FE"},
      {33, -255, '.', "-FF"},
      {33, 4294967296.0, '.', "100000000"},
      {33, -inf, '.', "overflow"},
      // Status words.
      {34, 0, '.', "OK"},
      {41, 3, '.', "FAIL"},
      {40, -1, '.', "FAIL"},
      {42, 0, '.', "STOWED"},
      {43, 1, '.', "DEPLOYED"},
      // Two decimals: exact binary value, half to even, sign kept when rounding to zero.
      {1, 3.14159, '.', "3.14"},
      {1, 3.14159, ',', "3,14"},
      {1, 0.125, '.', "0.12"},
      {1, 0.375, '.', "0.38"},
      {1, 2.675, '.', "2.67"},
      {1, -0.0018, '.', "-0.00"},
      {1, -0.0, '.', "0.00"},
      {7, 5, ',', "5,00"},
      {32, -3, '.', "-3.00"},
      {15, 28045.1158752, '.', "28045.12"},
      {26, 1234567.891, '.', "1234567.89"},
      // Not finite: a NaN reads "nan" whatever its sign bit. An infinite count through a
      // polynomial is inf - inf, which the processor makes a NaN with the sign bit set.
      {1, inf, ',', "inf"},
      {1, -inf, ',', "-inf"},
      {15, Convert(Conversion::kPanelTemperature, inf), ',', "nan"},
      {1, -std::numeric_limits<double>::quiet_NaN(), '.', "nan"},
      {1, std::numeric_limits<double>::quiet_NaN(), '.', "nan"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ChannelValueText(c.channel, c.value, c.separator), c.expected)
        << "channel " << c.channel << " value " << c.value;
  }
}

TEST(ChannelTable, ChannelsWithoutAConversionOrUnitAreTheTabledOnes) {
  std::string units;
  std::string raw_channels;
  for (int c = 0; c < kChannelCount; ++c) {
    units += std::string(ChannelTable[c].unit) + "|";
    if (ChannelTable[c].conversion == Conversion::kRaw) {
      raw_channels += std::to_string(c) + " ";
    }
  }
  EXPECT_EQ(
      units,
      "|V|V|V|C|C|C|||V|V|V|V|V|V|C|C|C|C|C|C|C|rpm|mA|C|C|dBm|C|dps|dps|dps|C|mA||||||||||||");
  EXPECT_EQ(raw_channels, "0 7 33 34 35 36 37 38 39 40 41 42 43 ");
}

}  // namespace
}  // namespace orlin
