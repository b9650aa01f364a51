// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

namespace orlin::viewer {

// What a command leaves for the user: the status line's new text (none: the line keeps its
// text) and, when something went wrong, one message box.
struct CommandResult {
  struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
  };
  std::optional<QString> status;
  std::optional<Message> message;
};

}  // namespace orlin::viewer
