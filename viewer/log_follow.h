// SPDX-License-Identifier: MIT
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <string>

#include "decoding/log_follower.h"
#include "decoding/log_reader.h"
#include "decoding/telemetry_record.h"

namespace orlin::viewer {

// What the status line says while following, and why following stopped by itself.
[[nodiscard]] QString FollowingText(const QString& path);
[[nodiscard]] QString FollowWaitsText(const QString& path);
[[nodiscard]] QString FollowReadErrorText(const QString& path, const QString& error);
[[nodiscard]] QString FollowTableFullText(long line_number);
inline const QString kFollowOffText = QStringLiteral("following stopped");
inline const QString kFollowOffForDayText = QStringLiteral("following stopped: a day was chosen");
inline const QString kFollowOffForOpenText = QStringLiteral("following stopped: logs were opened");
inline const QString kFollowLoadFailedText =
    QStringLiteral("following stopped: the log could not be loaded");
inline const QString kNothingToFollowText = QStringLiteral("no log to follow: open one first");

// What following needs from the session whose table it fills.
class FollowOwner {
 public:
  virtual ~FollowOwner() = default;
  // The table got records from slot `first` up to its RecordCount, their days are in the day
  // list: whoever shows them shows them without disturbing what the user looks at.
  virtual void RecordsAdded(int first) = 0;
  // Loads `path` from its start, as the open command loads one log, making it the current log.
  // On success `end` says where the load stopped reading.
  virtual bool LoadFollowedLog(const QString& path, LogPosition& end) = 0;
  // For the status line: a line skipped, the log gone or unreadable, following again.
  virtual void FollowStatus(const QString& text) = 0;
  // Following stopped by itself; `why` is for the status line. The table may hold lines of
  // the log that following cannot go on from.
  virtual void FollowEnded(const QString& why) = 0;
};

// The work of the "Follow Log" command: follows one log as the receiver appends to it and puts
// each new line into the next slot of the session's table.
//
// It learns of growth from the file system's notifications on the log and its folder (a new
// receiver's log, a log replaced or back again), with a slow poll of the log for file systems
// that send none, and does nothing in between. The folder is read for the receiver's next log
// only when its notification comes. A notification only schedules a look for the next turn of
// the event loop, so a burst of writes is one look, and each look is one update of the window.
class LogFollow final : public QObject, private FollowSink {
  Q_OBJECT

 public:
  // The poll, for file systems whose changes raise no notification.
  static constexpr int kPollMilliseconds = 1000;

  // All three outlive this; `table` and `days` are the owner's own.
  LogFollow(FollowOwner& owner, RecordTable& table, DaySink& days, QObject* parent = nullptr);
  ~LogFollow() override;

  // Follows `path` from `from`: the table's records are its lines up to there.
  void Start(const QString& path, const LogPosition& from);
  // Stops following. Returns where the table's lines of the followed log end, or nothing when
  // it was not following.
  std::optional<LogPosition> Stop();
  [[nodiscard]] bool IsOn() const { return follower_.has_value(); }

 signals:
  // A look at the log is over and the window shows what it found.
  void Looked();

 private:
  // FollowSink
  void Line(std::string_view line, long number) override;
  void TooLongLine(long number) override;

  void LookSoon();
  void Look();
  void ShowLook(LogFollower::Change change, int first);
  void Reload(const QString& path);
  void End(const QString& why);
  void Watch();

  FollowOwner& owner_;
  RecordTable& table_;
  DaySink& days_;
  std::optional<LogFollower> follower_;
  QFileSystemWatcher watcher_;
  QTimer look_soon_;
  QTimer poll_;
  bool looking_ = false;
  LogFollower::Change last_change_ = LogFollower::Change::kNothing;

  // What the lines of one look left behind.
  std::string last_day_;
  QString line_problem_;
  long overflow_line_ = 0;  // the first line the full table had no slot for
};

}  // namespace orlin::viewer
