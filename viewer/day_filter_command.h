// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace orlin::viewer {

// Title of the message box of a day that could not be selected.
inline const QString kSelectDayTitle = QStringLiteral("Select Day");

// The text of a "Select Day" box: the day, why it could not be selected, and that the records
// shown are the same as before.
[[nodiscard]] QString DayNotSelectedText(const QString& day, const QString& reason);

// "temp.txt" in the program folder: the file a chosen day's lines are copied to and loaded from.
[[nodiscard]] QString DayFilePath(const QString& program_folder);

// Copies the lines of `day` from the log at `log_path` (read in pieces; a missing log reads as an
// empty one) into a new file at `day_file_path`, each line unchanged and followed by CR LF.
// The caller loads that file next. On failure nothing is loaded, so the records shown stay
// what they are, and the previous day file is left as it was; the returned message names the
// file and the reason for the user: a log that cannot be read or is not a regular file, a blank
// line in it (it has no field to take a day from), a line longer than kMaxLineBytes, or a day
// file that cannot be written or is the log itself.
[[nodiscard]] std::optional<QString> WriteDayFile(const QString& log_path, const QString& day,
                                                  const QString& day_file_path);

}  // namespace orlin::viewer
