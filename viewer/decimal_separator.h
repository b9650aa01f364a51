// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>

namespace orlin::viewer {

// The locale's decimal separator for the "0.00" texts of the grid and the CSV file. Those texts
// are single bytes, so a separator outside ASCII (the Arabic one, for example) falls back to ".".
[[nodiscard]] inline char DecimalSeparator(const QLocale& locale = QLocale()) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point.front().unicode() > 0x20 && point.front().unicode() < 0x7F) {
    return static_cast<char>(point.front().unicode());
  }
  return '.';
}

}  // namespace orlin::viewer
