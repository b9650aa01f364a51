// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace orlin {

// The system's default UI font at a point size of the design.
[[nodiscard]] QFont UiFont(double points, bool bold = false);

}  // namespace orlin
