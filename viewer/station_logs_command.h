// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "viewer/command_result.h"

class QThread;

namespace orlin::viewer {

inline const QString kStationLogsTitle = QStringLiteral("Open Station Logs");

// What a merge of station logs leaves: the merged log to open (none when it was not written),
// the status line's text for after that open, or the error box.
struct StationMergeOutcome {
  QString merged_path;
  CommandResult result;
};

// "Open Station Logs...": `chosen`, in load order, each of the station its folder is named for,
// merged into one log beside the first (MergedLogPath), complete or not at all. A bad line or an
// unreadable log stops it, naming the file and line. An existing file of the merged log's name
// is replaced only when it is a plain file and none of the logs: a link or a device there is
// something the user made, not an earlier merge.
[[nodiscard]] StationMergeOutcome MergeChosenStationLogs(const QStringList& chosen);

// Runs MergeChosenStationLogs on a thread of its own, so that a long merge leaves the window
// answering, and hands the outcome back on the thread that started it. One merge at a time.
class StationLogsMerge final : public QObject {
  Q_OBJECT

 public:
  explicit StationLogsMerge(QObject* parent = nullptr);
  // Waits for a merge under way: it cannot be cut short without leaving its output unsure.
  ~StationLogsMerge() override;
  StationLogsMerge(const StationLogsMerge&) = delete;
  StationLogsMerge& operator=(const StationLogsMerge&) = delete;

  // Starts merging `chosen` (sorted into load order); false, doing nothing, while another merge
  // runs or when nothing was chosen.
  bool Start(const QStringList& chosen);
  [[nodiscard]] bool Running() const { return thread_ != nullptr; }

 signals:
  // A merge started (false) or ended (true).
  void ReadyChanged(bool ready);
  void Finished(const orlin::viewer::StationMergeOutcome& outcome);

 private:
  void ThreadFinished();

  QThread* thread_ = nullptr;
  StationMergeOutcome outcome_;  // written by the thread, read once it has finished
};

}  // namespace orlin::viewer
