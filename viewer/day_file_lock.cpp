// SPDX-License-Identifier: MIT
#include "viewer/day_file_lock.h"

#include <QDir>

namespace orlin::viewer {

std::unique_ptr<QLockFile> LockDayFile(const QString& day_file_path, QString& reason, int wait_ms) {
  // The lock file sits beside the day file, so viewers started from one program folder contend for
  // the same lock.
  const QString lock_path = day_file_path + QStringLiteral(".lock");
  auto lock = std::make_unique<QLockFile>(lock_path);
  // The caller holds the day file for as long as it keeps the returned lock.
  if (lock->tryLock(wait_ms)) {
    return lock;
  }
  const QString shown = QDir::toNativeSeparators(day_file_path);
  // Every case sets reason before null is returned, and NoError and UnknownError share the plain
  // text.
  switch (lock->error()) {
    case QLockFile::LockFailedError:
      // Another viewer still held the lock for the whole wait.
      reason = shown + QStringLiteral(
                           " is in use by another ORLIN RT Telemetry Decoder running from the same "
                           "folder. Choose the day again in a moment.");
      break;
    case QLockFile::PermissionError:
      reason = QStringLiteral("The lock file ") + QDir::toNativeSeparators(lock_path) +
               QStringLiteral(" cannot be created: permission denied.");
      break;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
      reason = QStringLiteral("The lock file ") + QDir::toNativeSeparators(lock_path) +
               QStringLiteral(" cannot be created.");
      break;
  }
  return nullptr;
}

}  // namespace orlin::viewer
