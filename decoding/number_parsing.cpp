// SPDX-License-Identifier: MIT
#include "decoding/number_parsing.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace orlin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// m such that a well-formed unsigned number lies in [10^(m-1), 10^m): the place of its first
// non-zero digit plus its exponent. The exponent saturates, as no mantissa that fits in memory
// brings 10^12 back into the double range. An all-zero mantissa gives the exponent alone.
std::int64_t DecimalMagnitude(std::string_view number) {
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  std::int64_t magnitude = 0;
  if (first != std::string_view::npos) {
    magnitude = first < point ? static_cast<std::int64_t>(point - first)
                              : -static_cast<std::int64_t>(first - point - 1);
  }
  if (e == std::string_view::npos) {
    return magnitude;
  }
  constexpr std::int64_t kSaturated = 1'000'000'000'000;
  std::size_t i = e + 1;
  const bool negative = number[i] == '-';
  if (number[i] == '+' || number[i] == '-') {
    ++i;
  }
  std::int64_t exponent = 0;
  for (; i < number.size() && exponent < kSaturated; ++i) {
    exponent = exponent * 10 + (number[i] - '0');
  }
  return negative ? magnitude - exponent : magnitude + exponent;
}

}  // namespace

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;  // from_chars takes no '+', so the sign is applied by hand
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) {
    ++i;
    ++digits;
  }
  if (i < n && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < n && IsDigit(text[j])) {
      ++j;
      ++digits;
    }
    if (digits > 0) {
      i = j;
    }
  }
  if (digits == 0) {
    return 0;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      ++j;
    }
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) {
        ++j;
      }
      i = j;
    }
  }
  // libstdc++'s from_chars rounds correctly however long the mantissa or the exponent (the
  // tests hold it to strtod), but leaves the value alone when the result is out of range.
  double value = 0;
  const std::string_view number = text.substr(start, i - start);
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range is either past DBL_MAX (about 1.8e308, magnitude 309 and up) or below half
    // the smallest subnormal (about 2.5e-324, magnitude -323 and down): the sign tells which.
    value = DecimalMagnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace orlin
