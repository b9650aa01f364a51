// SPDX-License-Identifier: MIT
#include "number_parsing.h"

#include <charconv>
#include <limits>

namespace orlin {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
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
  double value = 0;
  const auto result =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Only the exponent's sign tells overflow from underflow here.
    const std::string_view number = text.substr(start, i - start);
    const auto e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace orlin
