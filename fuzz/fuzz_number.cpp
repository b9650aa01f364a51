// SPDX-License-Identifier: MIT
// NumericValue against the C library: the leading decimal number of any text must read to the
// same double, bit for bit, as strtod makes of that number alone. The number is found here by
// the grammar of number_parsing.h with a scanner of our own, so strtod's wider grammar (hex,
// "inf", "nan", other blanks) never comes into play. The process never calls setlocale, so
// strtod reads "." as the separator.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "decoding/number_parsing.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading number of `text` by the documented grammar, blanks before it left out; empty
// when the text does not begin with one.
std::string_view LeadingNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) {
    return {};
  }
  const std::size_t start = i;
  const auto skip_digits = [&](std::size_t from) {
    while (from < text.size() && IsDigit(text[from])) {
      ++from;
    }
    return from;
  };
  if (text[i] == '+' || text[i] == '-') {
    ++i;
  }
  const std::size_t int_end = skip_digits(i);
  bool has_digits = int_end > i;
  i = int_end;
  if (i < text.size() && text[i] == '.') {
    const std::size_t frac_end = skip_digits(i + 1);
    if (has_digits || frac_end > i + 1) {
      has_digits = true;
      i = frac_end;
    }
  }
  if (!has_digits) {
    return {};
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      ++j;
    }
    const std::size_t exp_end = skip_digits(j);
    if (exp_end > j) {
      i = exp_end;
    }
  }
  return text.substr(start, i - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string number(LeadingNumber(text));  // NUL-terminated for strtod
  char* end = nullptr;
  const double expected = number.empty() ? 0.0 : std::strtod(number.c_str(), &end);
  FUZZ_CHECK(number.empty() || end == number.c_str() + number.size());

  const double got = orlin::NumericValue(text);
  const bool same = std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected);
  if (!same) {
    (void)std::fprintf(stderr, "number \"%s\": NumericValue %.17g, strtod %.17g\n", number.c_str(),
                       got, expected);
  }
  FUZZ_CHECK(same);
  return 0;
}
