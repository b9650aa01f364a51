// SPDX-License-Identifier: MIT
#include "decoding/number_parsing.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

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

// ---- Exact values ------------------------------------------------------------------------------

// The C library's reading in the "C" locale, whatever the process's locale is.
double CLocaleStrtod(const std::string& text) {
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  return ::strtod_l(text.c_str(), nullptr, c_locale);
}

TEST(NumericValue, IsTheCorrectlyRoundedDoubleOfNumbersOfAnyLength) {
  const std::string zeros(400, '0');
  const std::string digits = [] {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      text += static_cast<char>('1' + i % 9);
    }
    return text;
  }();
  const double inf = std::numeric_limits<double>::infinity();
  const double min_subnormal = std::numeric_limits<double>::denorm_min();
  const struct {
    std::string text;
    std::optional<double> expected;
  } cases[] = {
      // Past the range by the place of the first digit, not by the exponent's sign.
      {"0." + zeros + "1", 0.0},
      {digits + "e-10", inf},
      {"-" + digits + "e-10", -inf},
      {"1" + zeros + "e-390", 1e10},
      {"0." + zeros + "1e401", 1.0},
      {zeros + "12.5", 12.5},
      {"1e999999999999999999999", inf},
      {"1e-999999999999999999999", 0.0},
      {"0e999999999999999999999", 0.0},
      {"0." + zeros + "1e999999999999999999999", inf},
      {"1e999", inf},
      {"-1e999", -inf},
      {"1e-999", 0.0},
      // The edges of the range.
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1.7976931348623159e308", inf},
      {"2.4703282292062328e-324", min_subnormal},
      {"2.4703282292062327e-324", 0.0},
      {"0." + std::string(320, '0') + "4940656458412465", 4.940656458412465e-321},
      // 2^53 + 1 lies halfway between two doubles: the digits far behind it decide.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993." + std::string(700, '0') + "1", 9007199254740994.0},
      {"9007199254740992." + std::string(700, '9'), 9007199254740992.0},
      {"0.1" + std::string(800, '0'), 0.1},
      // Long mantissas with nothing simpler to compare with than the C library.
      {"-" + digits + "." + digits, std::nullopt},
      {digits + "." + digits + "e-700", std::nullopt},
      {"0." + zeros + digits + "e100", std::nullopt},
  };
  for (const auto& c : cases) {
    const double value = NumericValue(c.text);
    const std::string shown = c.text.substr(0, 30) + "... (" + std::to_string(c.text.size()) + ")";
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
              std::bit_cast<std::uint64_t>(CLocaleStrtod(c.text)))
        << shown;
    if (c.expected) {
      EXPECT_EQ(value, *c.expected) << shown;
    }
  }
}

}  // namespace
}  // namespace orlin
