// SPDX-License-Identifier: MIT
#include "viewer/window_placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

// The pictures live in this static library; a library's resources are registered only when
// someone asks for them, or the linker would drop them as unreferenced.
static void RegisterPictures() { Q_INIT_RESOURCE(viewer); }

namespace orlin::viewer {

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) {
    return;
  }
  window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                  screen->availableGeometry())
                  .topLeft());
}

namespace {

// `start` moved back as little as needed for `length` to end inside [low, high]; never below low.
int Fit(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length + 1));
}

}  // namespace

QRect PlaceBeside(const QRect& screen, const QRect& main, const QRect& keep, QSize size,
                  QSize minimum) {
  const int width = std::min(size.width(), screen.width());
  const int height = std::min(size.height(), screen.height());
  const int top = Fit(main.top(), height, screen.top(), screen.bottom());
  const int left = Fit(main.left(), width, screen.left(), screen.right());
  const int right_room = screen.right() - main.right();
  const int left_room = main.left() - screen.left();
  const int below_room = screen.bottom() - main.bottom();
  if (right_room >= size.width()) {
    return {main.right() + 1, top, size.width(), height};
  }
  if (left_room >= size.width()) {
    return {main.left() - size.width(), top, size.width(), height};
  }
  if (below_room >= minimum.height()) {
    return {left, main.bottom() + 1, width, std::min(height, below_room)};
  }
  if (std::max(right_room, left_room) >= minimum.width()) {
    return right_room >= left_room ? QRect(main.right() + 1, top, right_room, height)
                                   : QRect(screen.left(), top, left_room, height);
  }
  // Below `keep` where the screen leaves `minimum` height there; else as low as the screen lets.
  const int lowest = screen.bottom() + 1 - std::min(minimum.height(), screen.height());
  const int below_keep = std::clamp(keep.bottom() + 1, screen.top(), lowest);
  return {left, below_keep, width, std::min(height, screen.bottom() - below_keep + 1)};
}

QString PicturePath(const char* name) {
  static const bool registered = (RegisterPictures(), true);
  static_cast<void>(registered);
  return QStringLiteral(":/orlin/") + QLatin1String(name);
}

QIcon WindowIcon() { return QIcon(PicturePath("window_icon.png")); }

}  // namespace orlin::viewer
