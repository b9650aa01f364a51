// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "viewer/chart_panel.h"
#include "viewer/command_result.h"
#include "viewer/decoding_core.h"
#include "viewer/file_places.h"
#include "viewer/form_layout.h"
#include "viewer/limits_source.h"
#include "viewer/session.h"
#include "viewer/station_logs_command.h"
#include "viewer/user_dialogs.h"
#include "viewer/user_preferences.h"

class QAction;

namespace orlin::viewer {

class ChartWindow;
class InfoWindow;
class LimitMarks;
class PassesWindow;

// The caption: the program's name, two blanks and the station's call sign in parentheses.
[[nodiscard]] inline QString MainWindowTitle(const QString& call_sign) {
  return QStringLiteral("ORLIN RT Telemetry Decoder  (%1)").arg(call_sign);
}

// Form1: the grid of the 44 channels, the chart frame, the bottom bar and the menus. It shows
// the records of its session, which loads them and follows the log, and redraws itself at the
// session's word; each menu command is handed to the session or to the command that does it.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // `places` name conf.ini, the day file's folder and the default picture folder: those of the
  // executable's folder in the program, of a temporary one in tests.
  MainWindow(FilePlaces places, std::unique_ptr<UserDialogs> dialogs, QWidget* parent = nullptr);
  // All of them in `program_folder`.
  MainWindow(const QString& program_folder, std::unique_ptr<UserDialogs> dialogs,
             QWidget* parent = nullptr)
      : MainWindow(FilePlacesIn(program_folder), std::move(dialogs), parent) {}
  ~MainWindow() override;

  // Loads one log into the table (Session::LoadLogFile); after a failed load the window shows
  // what the table now holds instead of the previous log. Returns whether the load succeeded.
  bool LoadLogFile(const QString& path) { return session_.LoadLogFile(path); }

  // The open command once the logs are chosen, in the dialog or on the command line: sorted
  // into List2 and loaded one after the other. Nothing chosen loads List2 again.
  void OpenLogs(const QStringList& chosen);

  // Fills the grid and Label1 from slot `index`; a slot that holds no line of the current load
  // leaves them empty.
  void ShowRecord(int index);

  // The selection handling of the channel option buttons: a click on one, and every load,
  // which selects channel 9.
  void Option1_Click(int index);

  [[nodiscard]] const RecordTable& Table() const { return session_.Table(); }
  [[nodiscard]] const QString& CurrentLogPath() const { return session_.CurrentLogPath(); }
  // List2: the paths of the last successful open dialog, in load order.
  [[nodiscard]] const QStringList& LoadList() const { return session_.LoadList(); }
  [[nodiscard]] const QString& ImageFolder() const { return image_folder_; }
  // conf.ini's CALLSIGN, or the default.
  [[nodiscard]] const QString& CallSign() const { return call_sign_; }
  [[nodiscard]] int SelectedChannel() const { return chart_panel_->SelectedChannel(); }
  [[nodiscard]] Form1Controls& Controls() { return controls_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void ListenToSession();
  void ApplySettings();
  void SetUpPicture3();

  void MnuOpen_Click();
  void MnuOpenStationLogs_Click();
  void StationLogs_Merged(const StationMergeOutcome& outcome);
  void MnuFollow_Click(bool on);
  void MenuFileExit_Click();
  void WriteCSVFile_Click();
  void WriteTLMFile_Click();
  void Command1_Click();
  void MnuInfo_Click();
  void MnuPasses_Click();
  void PassesWindow_PassChosen(int first, int last);
  void MnuChartWindow_Click();
  void HScroll1_Change(int position);
  void Check1_Click();
  void Combo1_Click();
  void MSChart1_RecordClicked(int index);

  void Session_RecordsReplaced(Session::LoadResult result, Session::LoadCause cause);
  void Session_RecordsAppended(int first);
  void Session_DayAdded(const QString& day);
  void Session_FollowingChanged(bool on, const QString& status);
  void Session_OpenFailed(const QString& message);

  void ShowLoadedRecords();
  void ShowCounter(int position);
  void ShowNoRecords();
  void ShowStatus(const QString& text);
  void Report(const CommandResult& result);

  FilePlaces places_;
  std::unique_ptr<UserDialogs> dialogs_;
  UserPreferences preferences_{places_.preferences_file};
  // A child, so tests find its follower, and a member, so it outlives the panel that listens.
  Session session_{places_.day_file_folder, this, ReadViewerLimits(places_.limits_files)};
  // The slot the grid shows, -1 for none.
  int shown_record_ = -1;
  QString image_folder_;
  QString call_sign_;
  Form1Controls controls_;
  // Made once the controls are, and after the window listens to the session, so that the grid
  // shows added records before the chart draws them.
  std::unique_ptr<ChartPanel> chart_panel_;
  std::unique_ptr<LimitMarks> limit_marks_;
  QWidget* client_ = nullptr;
  QPointer<InfoWindow> info_window_;
  QPointer<PassesWindow> passes_window_;
  QPointer<ChartWindow> chart_window_;
  // Waits, as the window goes, for a merge under way, whose result then goes nowhere.
  StationLogsMerge station_logs_merge_;
  QAction* follow_command_ = nullptr;
  bool centred_ = false;
};

}  // namespace orlin::viewer
