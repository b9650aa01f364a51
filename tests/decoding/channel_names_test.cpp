// SPDX-License-Identifier: MIT
#include "decoding/channel_names.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace orlin {
namespace {

TEST(ChannelNamed, TakesANumberACaptionOrACaptionWithItsUnit) {
  const struct {
    const char* name;
    std::optional<int> expected;
  } cases[] = {
      {"0", 0},
      {"43", 43},
      {"09", 9},
      {"44", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"+9", std::nullopt},
      {" 9", std::nullopt},
      {"Panel +X Volts", 9},
      {"Panel +X Volts (V)", 9},  // as the chart's caption shows it
      {"panel +x VOLTS (v)", 9},
      {"IHU Diagnostic", 33},
      {"IHU Diagnostic ()", std::nullopt},  // a channel without a unit shows none
      {"Panel +X Volts (C)", std::nullopt},
      {"Panel +X Volts(V)", std::nullopt},
      {"Panel +X Volts ", std::nullopt},
      {"Panel X Volts", std::nullopt},
      {"Panel", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChannelNamed(c.name), c.expected) << '"' << c.name << '"';
  }
}

// Captions that differ only in letter case: the exact one is meant, another case names neither.
TEST(ChannelNamed, RefusesACaseThatFitsTwoCaptions) {
  const std::array<ChannelInfo, 3> table = {{
      {"Spin", "", 3, Conversion::kRaw, DisplayRule::kWholeNumber},
      {"SPIN", "rpm", 4, Conversion::kRaw, DisplayRule::kWholeNumber},
      {"RSSI", "dBm", 5, Conversion::kRaw, DisplayRule::kWholeNumber},
  }};
  EXPECT_EQ(ChannelNamed("Spin", table), 0);
  EXPECT_EQ(ChannelNamed("SPIN", table), 1);
  EXPECT_EQ(ChannelNamed("spin (RPM)", table), 1);
  EXPECT_EQ(ChannelNamed("spin", table), std::nullopt);
  EXPECT_EQ(ChannelNamed("rssi", table), 2);
  EXPECT_EQ(ChannelNamed("3", table), std::nullopt);
}

}  // namespace
}  // namespace orlin
