// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

#include "decoding/limits.h"
#include "viewer/decoding_core.h"
#include "viewer/form_layout.h"
#include "viewer/log_follow.h"

namespace orlin::viewer {

// The records the viewer shows and where they come from: the record table, the logs of the last
// open, the current log, the day shown, and following. Every window that shows the records
// listens to its signals and redraws itself; it shows nothing itself.
//
// The table is filled in place, so a listener reads it as it is when a signal comes: after
// RecordsReplaced slots 0 to RecordCount - 1 hold the load's lines, after RecordsAppended(first)
// slots `first` on are new.
class Session final : public QObject, private LoadObserver, private FollowOwner {
  Q_OBJECT

 public:
  enum class LoadResult {
    kLoaded,
    // The table holds the lines before the failure, none of the previous log, and the open error
    // has been reported.
    kFailed,
  };
  // What loaded the records, so that a window knows what of its view goes on.
  enum class LoadCause {
    kOpen,    // the open command, the logs given at start, or all days chosen again
    kDay,     // a day chosen
    kFollow,  // following loaded its log again or went on in the receiver's next log
  };

  // `day_file_folder` holds the day file; it is made when a day is chosen, if missing. `limits`
  // are those every window marks the records by, read once at start.
  explicit Session(QString day_file_folder, QObject* parent = nullptr, Limits limits = {});
  ~Session() override;

  // Loads one log into the table from its first slot (LoadLog); a file that cannot be read
  // leaves the count as it was. Returns whether the load succeeded.
  bool LoadLogFile(const QString& path);

  // The logs chosen in the open dialog or on the command line, sorted into the load list and
  // loaded one after the other, each one the current log in turn. Nothing chosen loads the list
  // again. Stops following first. Returns false, having loaded nothing, when the names are more
  // than the open dialog can return (FitsFileNameBuffer).
  [[nodiscard]] bool Open(const QStringList& chosen);

  // Loads the lines of `day` in the current log in place of the records, through the day file.
  // Stops following first. On failure nothing is loaded and the text says why, for the user.
  // "all days" loads the logs of the last open again instead (LoadAllDays).
  [[nodiscard]] std::optional<QString> LoadDay(const QString& day);

  // The logs of the last open loaded again, in their order, as a cancelled open dialog loads
  // them; when following went on to the receiver's next log, that log alone, which is what the
  // table held. Nothing while following, which shows all days already, nor before any open.
  void LoadAllDays();

  // Follows the current log from the end of its load, or loads it whole first when the table
  // holds something else of it: a day, or the lines before a failure.
  void StartFollowing();
  // Turns following off with `why` for the status line; false when it was off.
  bool StopFollowing(const QString& why);

  [[nodiscard]] const RecordTable& Table() const { return table_; }
  [[nodiscard]] const Limits& ChannelLimitsInForce() const { return limits_; }
  [[nodiscard]] const QString& CurrentLogPath() const { return current_log_path_; }
  // The paths of the last open that named any, in load order.
  [[nodiscard]] const QStringList& LoadList() const { return load_list_; }
  // "all days", or the day last loaded by LoadDay.
  [[nodiscard]] const QString& DayShown() const { return day_shown_; }
  // The files the records come from, which no output may replace: the logs of the last open,
  // the current log, and the day file while a day is shown.
  [[nodiscard]] QStringList RecordSources() const;

 signals:
  // After every load, successful or not: the table holds other records than before.
  void RecordsReplaced(Session::LoadResult result, Session::LoadCause cause);
  // Following added records from slot `first` up to RecordCount; their days came first.
  void RecordsAppended(int first);
  // A load or following met a day the list may not hold yet, as the log's own bytes.
  void DayAdded(const QString& day);
  // The session went back to all days (an open, following), before the load that shows them.
  void DayShownChanged(const QString& day);
  // Following is now on or off, or failed to start; `status` is for the status line.
  void FollowingChanged(bool on, const QString& status);
  // For the status line: the log now loading, or what following met.
  void StatusChanged(const QString& text);
  // A load failed; `message` is the text of the "Open Error" box.
  void OpenFailed(const QString& message);

 private:
  // LoadObserver
  void AddDay(const std::string& day) override;
  void RefreshAfterLoad() override;
  void ReportOpenError(std::string_view path, const LoadError& error) override;

  // FollowOwner
  void RecordsAdded(int first) override;
  bool LoadFollowedLog(const QString& path, LogPosition& end) override;
  void FollowStatus(const QString& text) override;
  void FollowEnded(const QString& why) override;

  bool Load(const QString& path, LoadCause cause);
  // Each of `logs` loaded in turn, each the current log while it loads, all days shown.
  void LoadLogs(const QStringList& logs);

  QString day_file_folder_;
  const Limits limits_;
  RecordTable table_;
  QString current_log_path_;
  // The log whose lines the table holds from its start, and where they end: what following
  // can go on from without loading it again. Nothing after a failed load.
  struct TableSource {
    QString path;
    LogPosition end;
  };
  std::optional<TableSource> table_source_;
  QStringList load_list_;
  QString day_shown_ = kAllDaysText;
  LoadCause cause_ = LoadCause::kOpen;  // of the load under way
  // A child, so tests find it, and a member, so it goes before the table it fills.
  LogFollow follow_{*this, table_, static_cast<LoadObserver&>(*this), this};
};

}  // namespace orlin::viewer
