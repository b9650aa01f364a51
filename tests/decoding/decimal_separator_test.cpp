// SPDX-License-Identifier: MIT
#include "decoding/decimal_separator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/support/user_locale.h"

namespace orlin {
namespace {

using testing::UserLocale;

// Only a decimal point of exactly one byte is used. A multi-byte point, such as the two-byte UTF-8
// one, falls back to '.' rather than to its first byte, and so does an empty string.
TEST(DecimalSeparatorFor, TakesAOneBytePointElseThePoint) {
  const struct {
    const char* point;
    char expected;
  } cases[] = {
      {".", '.'},
      {",", ','},
      {"\xD9\xAB", '.'},  // U+066B, not its first byte
      {"", '.'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalSeparatorFor(c.point), c.expected) << c.point;
  }
}

TEST(LocaleDecimalSeparator, ReadsTheUsersLocaleAndLeavesTheProcesssOwn) {
  const struct {
    const char* locale;
    char expected;
  } cases[] = {
      {testing::kCommaLocale, ','},
      {testing::kTwoBytePointLocale, '.'},
      {"C", '.'},
      {"xx_NOWHERE.UTF-8", '.'},  // one the C library cannot load
  };
  // The name is copied into a std::string because later setlocale calls may overwrite the buffer
  // it returns. Each case then checks that reading the user's locale left the process locale
  // unchanged.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const auto& c : cases) {
    const UserLocale user(c.locale);
    EXPECT_EQ(LocaleDecimalSeparator(), c.expected) << c.locale;
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before) << c.locale;
  }
}

}  // namespace
}  // namespace orlin
