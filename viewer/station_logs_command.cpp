// SPDX-License-Identifier: MIT
#include "viewer/station_logs_command.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "merging/station_merge.h"
#include "viewer/file_names.h"
#include "viewer/open_command.h"

namespace orlin::viewer {

namespace {

// The reason the merged log may not go where `path` names, if any. AtomicFile would follow a
// link and write a device in place; neither is a log this command wrote before.
std::optional<std::string> ForeignFileAt(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
    return std::nullopt;  // nothing there, or the write will say what is wrong
  }
  return path +
         ": is not a plain file (a link, a folder, a device or a FIFO), so it is left as "
         "it is; rename or remove it to merge these logs";
}

QString Counted(long count, const char* one, const char* many) {
  return QLocale(QLocale::English).toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') +
         QLatin1String(count == 1 ? one : many);
}

}  // namespace

StationMergeOutcome MergeChosenStationLogs(const QStringList& chosen) {
  StationMergeOutcome outcome;
  if (chosen.isEmpty()) {
    return outcome;
  }
  std::vector<StationLog> logs;
  for (const QString& path : chosen) {
    const std::string local = LocalPath(path);
    logs.push_back({StationOfPath(local), local, std::nullopt});
  }
  const std::string output = MergedLogPath(logs.front().path);
  const QString shown_name = QFileInfo(PathFromLocal(output)).fileName();

  MergeOptions options;
  options.program = "orlin-rt-viewer";
  std::ostringstream messages;
  MergeResult merged;
  if (auto foreign = ForeignFileAt(output)) {
    merged.error = *foreign;
  } else {
    merged = MergeStationLogs(logs, output, options, &messages);
  }
  // Warnings about lines out of time order have no box of their own; a terminal hears of them.
  if (const std::string text = messages.str(); !text.empty()) {
    static_cast<void>(std::fputs(text.c_str(), stderr));
  }
  if (!merged.ok()) {
    outcome.result.status = shown_name + QStringLiteral(" has not been written");
    outcome.result.message =
        CommandResult::Message{QMessageBox::Critical, kStationLogsTitle,
                               QStringLiteral("The station logs could not be merged into %1.\n%2")
                                   .arg(shown_name, PathFromLocal(merged.error))};
    return outcome;
  }
  outcome.merged_path = PathFromLocal(output);
  // The status line shows the end of a text too long for it, so the counts come last, short.
  outcome.result.status =
      QStringLiteral("Merged into %1: %2 of %3")
          .arg(shown_name, Counted(merged.report.total.lines, "frame", "frames"),
               Counted(static_cast<long>(merged.report.stations.size()), "station", "stations"));
  return outcome;
}

StationLogsMerge::StationLogsMerge(QObject* parent) : QObject(parent) {}

StationLogsMerge::~StationLogsMerge() {
  if (thread_ != nullptr) {
    thread_->wait();
    delete thread_;
    QApplication::restoreOverrideCursor();
  }
}

bool StationLogsMerge::Start(const QStringList& chosen) {
  if (Running() || chosen.isEmpty()) {
    return false;
  }
  const QStringList logs = SortedLoadList(chosen);
  thread_ = QThread::create([this, logs] { outcome_ = MergeChosenStationLogs(logs); });
  // Emitted on the merge's thread, so queued to this object's.
  connect(thread_, &QThread::finished, this, &StationLogsMerge::ThreadFinished);
  QApplication::setOverrideCursor(Qt::BusyCursor);  // the window still answers meanwhile
  emit ReadyChanged(false);
  thread_->start();
  return true;
}

void StationLogsMerge::ThreadFinished() {
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  QApplication::restoreOverrideCursor();
  const StationMergeOutcome outcome = std::move(outcome_);
  outcome_ = {};
  emit ReadyChanged(true);
  emit Finished(outcome);
}

}  // namespace orlin::viewer
