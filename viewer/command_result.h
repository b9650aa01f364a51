// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>
#include <string>

#include "viewer/file_names.h"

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

// The outcome of a command that writes one file: "... has been written", or on `failure` a
// critical box titled `title` with the reason, and "... has not been written".
[[nodiscard]] inline CommandResult FileWrittenResult(const QString& shown_path,
                                                     const QString& title,
                                                     const std::optional<std::string>& failure) {
  if (failure) {
    return {shown_path + QStringLiteral(" has not been written"),
            CommandResult::Message{
                QMessageBox::Critical, title,
                shown_path + QStringLiteral(" could not be written.\n") + PathFromLocal(*failure)}};
  }
  return {shown_path + QStringLiteral(" has been written"), std::nullopt};
}

}  // namespace orlin::viewer
