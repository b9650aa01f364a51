// SPDX-License-Identifier: MIT
#include "viewer/csv_command.h"

#include "decoding/decimal_separator.h"
#include "viewer/viewer_output.h"

namespace orlin::viewer {

// WriteCsvFile yields a failure reason or nothing, and FileWrittenResult turns that into the
// status text and, on failure, a critical box naming the reason.
CommandResult WriteCsvExport(const RecordTable& table, const QStringList& sources) {
  return FileWrittenResult(
      QString::fromLatin1(kCsvFileName), QStringLiteral("Write CSV File"),
      WriteCsvFile(kCsvFileName, table, LocaleDecimalSeparator(), ViewerOutput(sources)));
}

}  // namespace orlin::viewer
