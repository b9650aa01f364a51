// SPDX-License-Identifier: MIT
// The window's dialogs in a benchmark: the open dialog always gives the same answer (by default
// none, a cancel), and any message is a fault of the benchmark, which stops it.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

#include "viewer/user_dialogs.h"

namespace orlin::bench {

class BenchDialogs final : public orlin::viewer::UserDialogs {
 public:
  explicit BenchDialogs(QStringList answer = {}) : answer_(std::move(answer)) {}
  QStringList AskOpenFileNames(QWidget* /*parent*/, const QString& /*filter*/,
                               const QString& /*folder*/) override {
    return answer_;
  }
  void ShowMessage(QWidget* /*parent*/, QMessageBox::Icon /*icon*/, const QString& title,
                   const QString& text) override {
    qFatal("unexpected message \"%s\": %s", qPrintable(title), qPrintable(text));
  }

 private:
  QStringList answer_;
};

}  // namespace orlin::bench
