// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QRect>
#include <QSize>

class QWidget;

namespace orlin::viewer {

// Puts a top-level window in the middle of the available area of its screen.
void CentreOnScreen(QWidget& window);

// Where a window whose frame is `size` opens beside the main window, whose frame is `main`, on
// the available area `screen`, never over `keep` (the part of the main window the user reads,
// the grid), in this order of choice:
//  1. right of the main window, else left of it, where the screen has room for the whole width;
//  2. below it, where the screen has room for `minimum` height, as high as the room allows;
//  3. beside it on the side with more room, narrowed to that room, where that is at least
//     `minimum` width;
//  4. over the main window below `keep`, as wide and high as the screen allows.
// The result lies on the screen, shifted along the main window's edge where it must.
[[nodiscard]] QRect PlaceBeside(const QRect& screen, const QRect& main, const QRect& keep,
                                QSize size, QSize minimum);

// The icon both windows carry.
[[nodiscard]] QIcon WindowIcon();

// Path of a picture compiled into the program (":/orlin/" and its name).
[[nodiscard]] QString PicturePath(const char* name);

}  // namespace orlin::viewer
