// SPDX-License-Identifier: MIT
#include "viewer/day_filter_command.h"

#include <QDir>
#include <string>

#include "outputs/atomic_file.h"
#include "decoding/day_filter.h"
#include "viewer/file_names.h"
#include "decoding/line_decoding.h"
#include "viewer/viewer_output.h"

namespace orlin::viewer {

QString DayNotSelectedText(const QString& day, const QString& reason) {
  return day + QStringLiteral(" could not be selected.\n") + reason +
         QStringLiteral("\nThe records shown have not changed.");
}

QString DayFilePath(const QString& program_folder) {
  return QDir(program_folder).filePath(QLatin1String(kDayFileName));
}

std::optional<QString> WriteDayFile(const QString& log_path, const QString& day,
                                    const QString& day_file_path) {
  // Only a refused log stops here; a log that is merely missing passes on and reads as empty
  // below.
  const InputFile log(LocalPath(log_path), /*regular_only=*/true);
  if (log.status() == InputFile::Status::kRefused) {
    return DayNotSelectedText(
        day, log_path + QStringLiteral(" cannot be read: ") + PathFromLocal(log.reason()));
  }
  // The log is named among the output's sources, so a day file that would be the log itself is
  // refused, and nothing replaces the old day file before Commit.
  AtomicFile day_file(LocalPath(day_file_path), ViewerOutput({log_path}));
  if (const auto failure = day_file.Open()) {
    return DayNotSelectedText(
        day, QStringLiteral("The day file could not be written: ") + PathFromLocal(*failure));
  }
  // Any status but open, such as a missing log, gives an empty reader.
  LineReader lines = log.status() == InputFile::Status::kOpen ? LineReader(log.fd())
                                                              : LineReader(std::string_view());
  // Days come from the log's own bytes, one character per byte, as the list shows them.
  const QByteArray day_bytes = day.toLatin1();
  // Each line of the day goes to the day file as it is read, and stop and line report how reading
  // ended.
  const DaySelection selection = SelectDayLines(
      lines, std::string_view(day_bytes.constData(), static_cast<std::size_t>(day_bytes.size())),
      [&day_file](std::string_view bytes) { return day_file.Write(bytes); });
  // A blank line, an overlong line or a read error returns before Commit and leaves the previous
  // day file, while a failed write falls through so that Commit names its reason.
  switch (selection.stop) {
    case DaySelection::Stop::kBlankLine:
      return DayNotSelectedText(
          day, log_path + QStringLiteral(" has a blank line, line %1, which holds no day.")
                              .arg(selection.line));
    case DaySelection::Stop::kLongLine:
      return DayNotSelectedText(day, log_path + QStringLiteral(": ") +
                                         QString::fromStdString(LongLineText(selection.line)) +
                                         QLatin1Char('.'));
    case DaySelection::Stop::kReadError:
      return DayNotSelectedText(
          day, log_path + QStringLiteral(" cannot be read: ") + PathFromLocal(selection.reason));
    case DaySelection::Stop::kWriteFailed:  // Commit names the reason
    case DaySelection::Stop::kEnd:
      break;
  }
  // Commit is reached on a clean end or after a failed write, and its failure text is what the
  // user sees.
  if (const auto failure = day_file.Commit()) {
    return DayNotSelectedText(
        day, QStringLiteral("The day file could not be written: ") + PathFromLocal(*failure));
  }
  // No message means the day file is ready for the caller to load.
  return std::nullopt;
}

}  // namespace orlin::viewer
