// SPDX-License-Identifier: MIT
#include "viewer/viewer_application.h"

#include <QMessageBox>
#include <new>

namespace orlin::viewer {

ViewerApplication::ViewerApplication(int& argc, char** argv, std::function<void()> tell_user)
    : QApplication(argc, argv), tell_user_(std::move(tell_user)) {
  if (!tell_user_) {
    // An empty function is replaced here, so notify calls tell_user_ without a check.
    tell_user_ = [] {
      QMessageBox::critical(QApplication::activeWindow(), kOutOfMemoryTitle, kOutOfMemoryText);
    };
  }
}

bool ViewerApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    tell_user_();
    // False reports the event as unhandled, and the event loop goes on with the next event.
    return false;
  }
}

}  // namespace orlin::viewer
