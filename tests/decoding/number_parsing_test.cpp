// SPDX-License-Identifier: MIT
#include "number_parsing.h"

#include <gtest/gtest.h>

#include <limits>

namespace orlin {
namespace {

TEST(NumericValue, TakesTheLongestLeadingDecimalNumber) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"12", 12},
      {" 12", 12},
      {"\t8", 8},
      {"+7", 7},
      {"-4.25", -4.25},
      {"1e3", 1000},
      {"1E3", 1000},
      {"2.5e-1", 0.25},
      {"1e", 1},
      {"1e+", 1},
      {"1e-x", 1},
      {"12abc", 12},
      {"abc", 0},
      {"3.5", 3.5},
      {"12\r", 12},
      {".5", 0.5},
      {"5.", 5},
      {"0012", 12},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {".", 0},
      {"1.2.3", 1.2},
      {"12 34", 12},
      // Text that does not begin with a decimal number, although a general float parser
      // would take it.
      {"inf", 0},
      {"nan", 0},
      {"0x1A", 0},
      {"infinity", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumericValue(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(NumericValue, MagnitudesBeyondTheDoubleRangeSaturate) {
  EXPECT_EQ(NumericValue("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumericValue("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumericValue("1e-999"), 0.0);
}

}  // namespace
}  // namespace orlin
