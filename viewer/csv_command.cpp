// SPDX-License-Identifier: MIT
#include "csv_command.h"

#include "decimal_separator.h"

namespace orlin::viewer {

CommandResult WriteCsvExport(const RecordTable& table) {
  return FileWrittenResult(QString::fromLatin1(kCsvFileName), QStringLiteral("Write CSV File"),
                           WriteCsvFile(kCsvFileName, table, DecimalSeparator()));
}

}  // namespace orlin::viewer
