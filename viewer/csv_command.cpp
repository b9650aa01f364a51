// SPDX-License-Identifier: MIT
#include "csv_command.h"

#include "decimal_separator.h"

namespace orlin::viewer {

CommandResult WriteCsvExport(const RecordTable& table) {
  const QString name = QString::fromLatin1(kCsvFileName);
  if (const auto failure = WriteCsvFile(kCsvFileName, table, DecimalSeparator())) {
    return {name + QStringLiteral(" has not been written"),
            CommandResult::Message{QMessageBox::Critical, QStringLiteral("Write CSV File"),
                                   name + QStringLiteral(" could not be written.\n") +
                                       QString::fromLocal8Bit(*failure)}};
  }
  return {name + QStringLiteral(" has been written"), std::nullopt};
}

}  // namespace orlin::viewer
