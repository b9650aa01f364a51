// SPDX-License-Identifier: MIT
#include "csv_command.h"

#include "decimal_separator.h"
#include "viewer_output.h"

namespace orlin::viewer {

CommandResult WriteCsvExport(const RecordTable& table, const QStringList& sources) {
  return FileWrittenResult(
      QString::fromLatin1(kCsvFileName), QStringLiteral("Write CSV File"),
      WriteCsvFile(kCsvFileName, table, DecimalSeparator(), ViewerOutput(sources)));
}

}  // namespace orlin::viewer
