// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace orlin::viewer {

// How long a day choice waits for another viewer's write and load of the day file to end.
inline constexpr int kDayFileLockWaitMs = 1000;

// Two viewers started from one program folder share its day file. Whoever writes it holds the
// lock file beside it until the day is loaded, so neither viewer loads the other's day under
// its own log's name. A lock left behind by a viewer that ended without releasing it is taken
// over, since its process is gone. Null, with `reason` for the user, when another viewer still
// holds the lock after `wait_ms`, or the lock file cannot be made.
[[nodiscard]] std::unique_ptr<QLockFile> LockDayFile(const QString& day_file_path, QString& reason,
                                                     int wait_ms = kDayFileLockWaitMs);

}  // namespace orlin::viewer
