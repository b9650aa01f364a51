// SPDX-License-Identifier: MIT
#include "viewer/user_dialogs.h"

#include <QFileDialog>

namespace orlin::viewer {

QStringList QtUserDialogs::AskOpenFileNames(QWidget* parent, const QString& filter,
                                            const QString& folder) {
  // section keeps the text before the first ";;", so "Logs (*.log);;All (*)" preselects "Logs
  // (*.log)"; a filter without ";;" is preselected whole.
  QString selected_filter = filter.section(QStringLiteral(";;"), 0, 0);
  return QFileDialog::getOpenFileNames(parent, QString(), folder, filter, &selected_filter);
}

void QtUserDialogs::ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  // A path may hold "<" or "&"; rich-text guessing would swallow them.
  box.setTextFormat(Qt::PlainText);
  // exec blocks in a local event loop until the user closes the box.
  box.exec();
}

}  // namespace orlin::viewer
