// SPDX-License-Identifier: MIT
#include "decoding/decimal_separator.h"

#include <clocale>
#include <string>

namespace orlin {

char DecimalSeparatorFor(std::string_view decimal_point) {
  return decimal_point.size() == 1 ? decimal_point.front() : '.';
}

char LocaleDecimalSeparator() {
  // The name setlocale returns is overwritten by its next call.
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  char separator = '.';
  // A locale the C library cannot load gives ".", as the "C" locale would.
  if (std::setlocale(LC_ALL, "") != nullptr) {
    const char* point = std::localeconv()->decimal_point;
    separator = DecimalSeparatorFor(point != nullptr ? point : "");
  }
  static_cast<void>(std::setlocale(LC_ALL, previous.c_str()));  // a name it gave back
  return separator;
}

}  // namespace orlin
