// SPDX-License-Identifier: MIT
#include "viewer/log_follow.h"

#include <QFileInfo>
#include <utility>

#include "decoding/log_reader.h"
#include "decoding/record_stream.h"
#include "viewer/file_names.h"

namespace orlin::viewer {

namespace {

QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString FollowingText(const QString& path) { return QStringLiteral("following ") + path; }

QString FollowWaitsText(const QString& path) {
  return path + QStringLiteral(" is gone; following waits for it");
}

QString FollowReadErrorText(const QString& path, const QString& error) {
  return path + QStringLiteral(" cannot be read (") + error +
         QStringLiteral("); following tries again");
}

QString FollowTableFullText(long line_number) {
  return QStringLiteral("following stopped at line %1: a log holds %2 lines at most")
      .arg(line_number)
      .arg(kRecordSlots);
}

LogFollow::LogFollow(FollowOwner& owner, RecordTable& table, DaySink& days, QObject* parent)
    : QObject(parent), owner_(owner), table_(table), days_(days) {
  setObjectName(QStringLiteral("LogFollow"));
  look_soon_.setSingleShot(true);
  look_soon_.setInterval(0);
  connect(&look_soon_, &QTimer::timeout, this, &LogFollow::Look);
  poll_.setInterval(kPollMilliseconds);
  poll_.setTimerType(Qt::VeryCoarseTimer);  // wakes the program no more often than it must
  connect(&poll_, &QTimer::timeout, this, &LogFollow::Look);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LogFollow::LookSoon);
  // Only the folder's word sends the follower to read it: a poll that read a folder of
  // thousands of logs every second would cost more than all the rest of following.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (follower_) {
      follower_->FolderChanged();
    }
    LookSoon();
  });
}

LogFollow::~LogFollow() = default;

void LogFollow::Start(const QString& path, const LogPosition& from) {
  follower_.emplace(LocalPath(path), from);
  last_day_.clear();
  last_change_ = LogFollower::Change::kNothing;
  Watch();
  poll_.start();
  LookSoon();  // what was appended since the table was filled
}

std::optional<LogPosition> LogFollow::Stop() {
  if (!follower_) {
    return std::nullopt;
  }
  const LogPosition end = follower_->position();
  follower_.reset();
  look_soon_.stop();
  poll_.stop();
  if (const QStringList watched = watcher_.files() + watcher_.directories(); !watched.isEmpty()) {
    watcher_.removePaths(watched);
  }
  return end;
}

void LogFollow::LookSoon() {
  if (follower_ && !look_soon_.isActive()) {
    look_soon_.start();
  }
}

void LogFollow::Look() {
  // A failed reload shows a message box, whose event loop runs the timers meanwhile.
  if (!follower_ || looking_) {
    return;
  }
  looking_ = true;
  const int first = table_.RecordCount;
  line_problem_.clear();
  overflow_line_ = 0;
  const LogFollower::Change change = follower_->Look(*this);
  ShowLook(change, first);
  looking_ = false;
  if (follower_ && change != LogFollower::Change::kNothing) {
    last_change_ = change;
    Watch();
  }
  emit Looked();
}

void LogFollow::ShowLook(LogFollower::Change change, int first) {
  const auto path = [this] { return PathFromLocal(follower_->path()); };
  switch (change) {
    case LogFollower::Change::kNothing:
      return;
    case LogFollower::Change::kAppended:
      if (table_.RecordCount > first) {
        owner_.RecordsAdded(first);
      }
      if (!line_problem_.isEmpty()) {
        owner_.FollowStatus(line_problem_);
      }
      if (overflow_line_ > 0) {
        End(FollowTableFullText(overflow_line_));
        return;
      }
      LookSoon();  // a burst longer than one look reads on
      return;
    case LogFollower::Change::kRestarted:
    case LogFollower::Change::kNextFile:
      Reload(path());
      return;
    case LogFollower::Change::kMissing:
      if (last_change_ != change) {  // once, not at every poll
        owner_.FollowStatus(FollowWaitsText(path()));
      }
      return;
    case LogFollower::Change::kReadError:
      if (last_change_ != change) {
        owner_.FollowStatus(FollowReadErrorText(path(), Latin1(follower_->error())));
      }
      return;
  }
}

// The log shrank, another file took its name, or the receiver went on in a newer log: one load
// of it from its start, and on from where the load stopped.
void LogFollow::Reload(const QString& path) {
  LogPosition end;
  if (!owner_.LoadFollowedLog(path, end)) {
    End(kFollowLoadFailedText);
    return;
  }
  follower_->Restart(end);
  last_day_.clear();
  owner_.FollowStatus(FollowingText(path));
  LookSoon();
}

void LogFollow::End(const QString& why) {
  Stop();
  owner_.FollowEnded(why);
}

// A file's watch ends with the file, so a log that was replaced or came back, and a newer log,
// get one of their own; the folder's watch tells of those.
void LogFollow::Watch() {
  const QString path = PathFromLocal(follower_->path());
  const QString folder = QFileInfo(path).absolutePath();
  if (watcher_.directories() != QStringList{folder}) {
    if (!watcher_.directories().isEmpty()) {
      watcher_.removePaths(watcher_.directories());
    }
    watcher_.addPath(folder);
  }
  const bool renewed = last_change_ == LogFollower::Change::kRestarted ||
                       last_change_ == LogFollower::Change::kNextFile;
  if (renewed || watcher_.files() != QStringList{path}) {
    if (!watcher_.files().isEmpty()) {
      watcher_.removePaths(watcher_.files());
    }
    if (QFileInfo::exists(path)) {
      watcher_.addPath(path);
    }
  }
}

void LogFollow::Line(std::string_view line, long number) {
  if (overflow_line_ > 0) {
    return;
  }
  // Into the next slot as a load puts a line, but a bad line only shows in the status line:
  // following goes on past it.
  TableRecords records(table_, table_.RecordCount, days_, last_day_);
  RecordStream stream(StreamOptions{}, records);
  stream.Line(follower_->path(), line, number);
  table_.RecordCount = records.end();
  if (stream.stop().reason == StreamStop::Reason::kNoRoom) {
    overflow_line_ = number;
  } else if (stream.stopped()) {
    line_problem_ = Latin1(stream.stop().text);
  }
}

void LogFollow::TooLongLine(long number) {
  if (overflow_line_ > 0) {
    return;
  }
  TableRecords records(table_, table_.RecordCount, days_, last_day_);
  RecordStream stream(StreamOptions{}, records);
  stream.TooLongLine(follower_->path(), number);
  if (stream.stop().reason == StreamStop::Reason::kNoRoom) {
    overflow_line_ = number;
  } else {
    line_problem_ = Latin1(stream.stop().text);
  }
}

}  // namespace orlin::viewer
