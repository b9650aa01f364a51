// SPDX-License-Identifier: MIT
// The decimal separator that the command-line programs share.
#pragma once

#include <clocale>

namespace orlin {

// The user's locale's decimal separator, as the viewer's export uses it.
inline char LocaleDecimalSeparator() {
  std::setlocale(LC_ALL, "");
  const char* point = std::localeconv()->decimal_point;
  std::setlocale(LC_ALL, "C");  // keep every other conversion locale-independent
  return (point != nullptr && point[0] != '\0') ? point[0] : '.';
}

}  // namespace orlin
