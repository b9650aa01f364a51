// SPDX-License-Identifier: MIT
#include "viewer/window_placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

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

QString PicturePath(const char* name) {
  static const bool registered = (RegisterPictures(), true);
  static_cast<void>(registered);
  return QStringLiteral(":/orlin/") + QLatin1String(name);
}

QIcon WindowIcon() { return QIcon(PicturePath("window_icon.png")); }

}  // namespace orlin::viewer
