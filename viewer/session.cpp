// SPDX-License-Identifier: MIT
#include "viewer/session.h"

#include <QDir>
#include <utility>

#include "viewer/day_file_lock.h"
#include "viewer/day_filter_command.h"
#include "viewer/file_names.h"
#include "viewer/open_command.h"

namespace orlin::viewer {

Session::Session(QString day_file_folder, QObject* parent, Limits limits)
    : QObject(parent), day_file_folder_(std::move(day_file_folder)), limits_(std::move(limits)) {
  setObjectName(QStringLiteral("Session"));
}

Session::~Session() = default;

// ---------------------------------------------------------------------------------------------
// Loading

bool Session::LoadLogFile(const QString& path) { return Load(path, LoadCause::kOpen); }

bool Session::Load(const QString& path, LoadCause cause) {
  cause_ = cause;
  LogPosition end;
  if (LoadLog(LocalPath(path), table_, *this, &end)) {
    table_source_ = TableSource{path, end};
    return true;
  }
  table_source_.reset();
  emit RecordsReplaced(LoadResult::kFailed, cause_);
  return false;
}

// Within the load, so that a listener that throws fails the load as an error of its own.
void Session::RefreshAfterLoad() { emit RecordsReplaced(LoadResult::kLoaded, cause_); }

// Days come from the log's own bytes, one character per byte.
void Session::AddDay(const std::string& day) {
  emit DayAdded(QString::fromLatin1(day.data(), static_cast<qsizetype>(day.size())));
}

void Session::ReportOpenError(std::string_view path, const LoadError& error) {
  QString text = PathFromLocal(OpenErrorMessage(path, error));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  emit OpenFailed(text);
}

bool Session::Open(const QStringList& chosen) {
  const bool was_following = StopFollowing(kFollowOffForOpenText);
  // Checked before anything changes, so the loaded log stays whole and counted.
  if (!FitsFileNameBuffer(chosen)) {
    return false;
  }
  // An empty answer is a cancelled dialog: the previous list is loaded again.
  if (!chosen.isEmpty()) {
    load_list_ = SortedLoadList(chosen);
  }
  LoadLogs(load_list_);
  if (was_following) {
    emit StatusChanged(kFollowOffForOpenText);  // after the paths the loads showed
  }
  return true;
}

void Session::LoadAllDays() {
  if (follow_.IsOn() || current_log_path_.isEmpty()) {
    return;
  }
  if (!load_list_.isEmpty() && load_list_.back() == current_log_path_) {
    LoadLogs(load_list_);
  } else {
    LoadLogs({current_log_path_});
  }
}

// Whole logs, so the day box says so before the first of them is drawn.
void Session::LoadLogs(const QStringList& logs) {
  day_shown_ = kAllDaysText;
  emit DayShownChanged(day_shown_);
  table_.RecordCount = 0;
  for (const QString& entry : logs) {
    current_log_path_ = entry;
    emit StatusChanged(entry);
    if (!entry.isEmpty()) {
      Load(entry, LoadCause::kOpen);
    }
  }
}

// The chosen day's lines of the current log go to the day file, which is loaded in its place,
// both under the day file's lock, so another viewer cannot swap its day in.
std::optional<QString> Session::LoadDay(const QString& day) {
  if (day == kAllDaysText) {
    LoadAllDays();
    return std::nullopt;
  }
  StopFollowing(kFollowOffForDayText);
  const QString day_file = DayFilePath(day_file_folder_);
  QDir().mkpath(day_file_folder_);  // a user's cache folder may not be there yet
  QString busy;
  const auto lock = LockDayFile(day_file, busy);
  if (!lock) {
    return DayNotSelectedText(day, busy);
  }
  if (std::optional<QString> failure = WriteDayFile(current_log_path_, day, day_file)) {
    return failure;
  }
  day_shown_ = day;
  table_.RecordCount = 0;
  Load(day_file, LoadCause::kDay);
  return std::nullopt;
}

// The files the records come from: the logs of the last open, and the day file while a day is
// shown.
QStringList Session::RecordSources() const {
  QStringList sources = load_list_;
  sources << current_log_path_;
  if (day_shown_ != kAllDaysText) {
    sources << DayFilePath(day_file_folder_);
  }
  return sources;
}

// ---------------------------------------------------------------------------------------------
// Following the log as it grows

void Session::StartFollowing() {
  if (current_log_path_.isEmpty()) {
    emit FollowingChanged(false, kNothingToFollowText);
    return;
  }
  if (!table_source_ || table_source_->path != current_log_path_) {
    day_shown_ = kAllDaysText;
    emit DayShownChanged(day_shown_);
    LogPosition end;
    if (!LoadFollowedLog(current_log_path_, end)) {
      emit FollowingChanged(false, kFollowLoadFailedText);
      return;
    }
  }
  follow_.Start(current_log_path_, table_source_->end);
  emit FollowingChanged(true, FollowingText(current_log_path_));
}

bool Session::StopFollowing(const QString& why) {
  const std::optional<LogPosition> end = follow_.Stop();
  if (!end) {
    return false;
  }
  if (table_source_) {
    table_source_->end = *end;
  }
  emit FollowingChanged(false, why);
  return true;
}

void Session::FollowEnded(const QString& why) {
  table_source_.reset();
  emit FollowingChanged(false, why);
}

// As Open loads one entry.
bool Session::LoadFollowedLog(const QString& path, LogPosition& end) {
  current_log_path_ = path;
  table_.RecordCount = 0;
  if (!Load(path, LoadCause::kFollow)) {
    return false;
  }
  end = table_source_->end;
  return true;
}

void Session::RecordsAdded(int first) { emit RecordsAppended(first); }

void Session::FollowStatus(const QString& text) { emit StatusChanged(text); }

}  // namespace orlin::viewer
