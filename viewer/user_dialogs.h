// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace orlin::viewer {

// The modal questions and messages of the main window, behind one seam so that tests answer
// them without a user and without a blocking event loop.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // Full paths of the files the user chose, or an empty list when the dialog was cancelled.
  // The dialog starts in `folder`, or where the toolkit chooses when it is empty.
  [[nodiscard]] virtual QStringList AskOpenFileNames(QWidget* parent, const QString& filter,
                                                     const QString& folder) = 0;

  // A message box with an OK button; `text` is plain text, never markup.
  virtual void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                           const QString& text) = 0;
};

// The real dialogs: QFileDialog with the first filter preselected, and QMessageBox.
class QtUserDialogs final : public UserDialogs {
 public:
  [[nodiscard]] QStringList AskOpenFileNames(QWidget* parent, const QString& filter,
                                             const QString& folder) override;
  void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                   const QString& text) override;
};

}  // namespace orlin::viewer
