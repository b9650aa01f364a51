// SPDX-License-Identifier: MIT
#include "day_filter_command.h"

#include <QDir>
#include <QFile>
#include <string>

#include "atomic_file.h"
#include "day_filter.h"
#include "log_reader.h"
#include "viewer_output.h"

namespace orlin::viewer {

namespace {

QString FromLocal(const std::string& text) { return QString::fromLocal8Bit(text); }

QString Failure(const QString& day, const QString& reason) {
  return day + QStringLiteral(" could not be selected.\n") + reason +
         QStringLiteral("\nThe records shown have not changed.");
}

}  // namespace

QString DayFilePath(const QString& program_folder) {
  return QDir(program_folder).filePath(QLatin1String(kDayFileName));
}

std::optional<QString> WriteDayFile(const QString& log_path, const QString& day,
                                    const QString& day_file_path) {
  std::string log_text;
  std::string reason;
  if (ReadWholeFile(QFile::encodeName(log_path).toStdString(), log_text, reason) ==
      ReadStatus::kUnreadable) {
    return Failure(day, log_path + QStringLiteral(" cannot be read: ") + FromLocal(reason));
  }
  // Days come from the log's own bytes, one character per byte, as the list shows them.
  const QByteArray day_bytes = day.toLatin1();
  const DaySelection selection = SelectDayLines(
      log_text,
      std::string_view(day_bytes.constData(), static_cast<std::size_t>(day_bytes.size())));
  if (selection.blank_line > 0) {
    return Failure(day, log_path + QStringLiteral(" has a blank line, line %1, which holds no day.")
                                       .arg(selection.blank_line));
  }
  if (const auto failure = WriteFileAtomically(QFile::encodeName(day_file_path).toStdString(),
                                               selection.lines, ViewerOutput({log_path}))) {
    return Failure(day,
                   QStringLiteral("The day file could not be written: ") + FromLocal(*failure));
  }
  return std::nullopt;
}

}  // namespace orlin::viewer
