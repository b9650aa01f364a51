// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/chart_panel.h"
#include "viewer/command_result.h"
#include "viewer/decoding_core.h"
#include "viewer/file_places.h"
#include "viewer/form_layout.h"
#include "viewer/log_follow.h"
#include "viewer/user_dialogs.h"

class QAction;

namespace orlin::viewer {

class InfoWindow;
class PassesWindow;

inline const QString kMainWindowTitle = QStringLiteral("ORLIN RT Telemetry Decoder  (N0CALL)");

// Form1: the grid of the 44 channels, the chart frame, the bottom bar and the menus. It owns the
// record table of the run and is the log reader's observer: the reader fills the table and the
// day list, then asks the window to show the result. While "Follow Log" is on, its LogFollow
// appends to the table and asks the window to show what it added.
class MainWindow final : public QMainWindow, public LoadObserver, private FollowedWindow {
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

  // LoadObserver
  void AddDay(const std::string& day) override;
  void RefreshAfterLoad() override;
  void ReportOpenError(std::string_view path, const LoadError& error) override;

  // Loads one log into the table (LoadLog); after a failed load the window shows what the table
  // now holds instead of the previous log. Returns whether the load succeeded.
  bool LoadLogFile(const QString& path);

  // The open command once the logs are chosen, in the dialog or on the command line: sorted
  // into List2 and loaded one after the other. Nothing chosen loads List2 again.
  void OpenLogs(const QStringList& chosen);

  // Fills the grid and Label1 from slot `index`; a slot that holds no line of the current load
  // leaves them empty.
  void ShowRecord(int index);

  // The selection handling of the channel option buttons: a click on one, and every load,
  // which selects channel 9.
  void Option1_Click(int index);

  [[nodiscard]] const RecordTable& Table() const { return table_; }
  [[nodiscard]] const QString& CurrentLogPath() const { return current_log_path_; }
  // List2: the paths of the last successful open dialog, in load order.
  [[nodiscard]] const QStringList& LoadList() const { return load_list_; }
  [[nodiscard]] const QString& ImageFolder() const { return image_folder_; }
  [[nodiscard]] int SelectedChannel() const { return chart_panel_.SelectedChannel(); }
  [[nodiscard]] Form1Controls& Controls() { return controls_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void ApplySettings();
  void SetUpPicture3();

  void MnuOpen_Click();
  void MnuFollow_Click(bool on);
  void MenuFileExit_Click();
  void WriteCSVFile_Click();
  void WriteTLMFile_Click();
  void Command1_Click();
  void MnuInfo_Click();
  void MnuPasses_Click();
  void PassesWindow_PassChosen(int first, int last);
  // The passes window, when it is open, summarizes the records the table now holds.
  void RefreshPassesWindow();
  void HScroll1_Change(int position);
  void Check1_Click();
  void Combo1_Click();
  void MSChart1_RecordClicked(int index);

  // FollowedWindow
  void ShowAddedRecords(int first) override;
  bool LoadFollowedLog(const QString& path, LogPosition& end) override;
  void ShowFollowStatus(const QString& text) override;
  void FollowEnded(const QString& why) override;

  [[nodiscard]] std::optional<QString> StartFollowing();
  // Turns following off with `why` in the status line; false when it was off.
  bool StopFollowing(const QString& why);
  void LoadChosenLogs(const QStringList& chosen);

  void ShowCounter(int position);
  void ShowNoRecords();
  void ShowStatus(const QString& text);
  void Report(const CommandResult& result);
  void ShowTableAfterFailedLoad();
  [[nodiscard]] QStringList RecordSources() const;

  FilePlaces places_;
  std::unique_ptr<UserDialogs> dialogs_;
  RecordTable table_;
  QString current_log_path_;
  // The log whose lines the table holds from its start, and where they end: what following
  // can go on from without loading it again. Nothing after a failed load.
  struct TableSource {
    QString path;
    LogPosition end;
  };
  std::optional<TableSource> table_source_;
  // The slot the grid shows, -1 for none.
  int shown_record_ = -1;
  QStringList load_list_;
  QString image_folder_;
  Form1Controls controls_;
  ChartPanel chart_panel_{controls_, table_};
  // Combo1's text for the records shown: "all days", or the day last loaded by the day filter.
  QString day_shown_ = kAllDaysText;
  QWidget* client_ = nullptr;
  QPointer<InfoWindow> info_window_;
  QPointer<PassesWindow> passes_window_;
  QAction* follow_command_ = nullptr;
  // A child, so tests find it, and a member, so it goes before the table it fills.
  LogFollow follow_{*this, table_, static_cast<LoadObserver&>(*this), this};
  bool centred_ = false;
};

}  // namespace orlin::viewer
