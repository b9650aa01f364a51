// SPDX-License-Identifier: MIT
#include "viewer/chart/ui_font.h"

#include <QApplication>

namespace orlin {

// Starts from the application's font, so its family and other settings stay, and changes only the
// size and weight.
QFont UiFont(double points, bool bold) {
  QFont font = QApplication::font();
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace orlin
