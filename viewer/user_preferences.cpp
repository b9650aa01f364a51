// SPDX-License-Identifier: MIT
#include "viewer/user_preferences.h"

#include <QFileInfo>
#include <QSettings>

namespace orlin::viewer {

namespace {

const QString kOpenFolderKey = QStringLiteral("OpenDialog/folder");

}  // namespace

QString UserPreferences::OpenFolder() const {
  if (file_.isEmpty()) {
    return {};
  }
  // A fresh QSettings on each call reads the file anew, so a folder stored since the last call is
  // seen.
  const QString folder = QSettings(file_, QSettings::IniFormat).value(kOpenFolderKey).toString();
  // A folder that was removed or replaced by a file since gives empty, so the dialog starts where
  // the toolkit chooses.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void UserPreferences::RememberOpenFolder(const QString& log) const {
  if (file_.isEmpty() || log.isEmpty()) {
    return;
  }
  QSettings settings(file_, QSettings::IniFormat);
  // The absolute folder is stored, so a relative log path names the same folder from another
  // working directory.
  settings.setValue(kOpenFolderKey, QFileInfo(log).absolutePath());
}

}  // namespace orlin::viewer
