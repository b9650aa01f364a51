// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

class QWidget;

namespace orlin::viewer {

// Puts a top-level window in the middle of the available area of its screen.
void CentreOnScreen(QWidget& window);

// The icon both windows carry.
[[nodiscard]] QIcon WindowIcon();

// Path of a picture compiled into the program (":/orlin/" and its name).
[[nodiscard]] QString PicturePath(const char* name);

}  // namespace orlin::viewer
