// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace orlin::viewer {

inline const QString kOutOfMemoryTitle = QStringLiteral("Out of Memory");
inline const QString kOutOfMemoryText = QStringLiteral(
    "There was not enough memory to finish the command. The program goes on running; close "
    "other programs or open a smaller log, then try again.");

// The viewer's application object. Qt's event loop is not exception-safe, so a std::bad_alloc
// that leaves a user's command would end the program with an abort; it is caught here, where
// every event is delivered, and ends in a message instead.
class ViewerApplication final : public QApplication {
 public:
  // `tell_user` shows the message; by default a critical message box over the active window.
  ViewerApplication(int& argc, char** argv, std::function<void()> tell_user = {});

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::function<void()> tell_user_;
};

}  // namespace orlin::viewer
