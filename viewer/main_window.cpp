// SPDX-License-Identifier: MIT
#include "viewer/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cstdio>

#include "viewer/csv_command.h"
#include "viewer/day_file_lock.h"
#include "viewer/day_filter_command.h"
#include "decoding/decimal_separator.h"
#include "viewer/file_names.h"
#include "viewer/fitted_text.h"
#include "viewer/info_window.h"
#include "viewer/open_command.h"
#include "viewer/passes_window.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/settings.h"
#include "viewer/snapshot_command.h"
#include "viewer/tlm_command.h"
#include "viewer/twips.h"
#include "viewer/window_placement.h"

namespace orlin::viewer {

namespace {

// The slot the grid shows after every load: the tenth line.
constexpr int kRecordShownAfterLoad = 9;
// "Panel +X Volts", the channel selected after every load.
constexpr int kChannelSelectedAfterLoad = 9;

QString FromBytes(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QAction* AddCommand(QWidget* menu, const char* name, const QString& text) {
  auto* action = new QAction(text, menu);
  action->setObjectName(QLatin1String(name));
  menu->addAction(action);
  return action;
}

}  // namespace

MainWindow::MainWindow(FilePlaces places, std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      places_(std::move(places)),
      dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kMainWindowTitle);
  setWindowIcon(WindowIcon());

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Form1Client"));
  client_->setFixedSize(Twips(kForm1ClientWidthTwips), Twips(kForm1ClientHeightTwips));
  setCentralWidget(client_);
  // The window takes exactly the menu bar and the fixed client area; the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  controls_ = BuildForm1(client_);
  BuildMenus();
  connect(controls_.HScroll1, &QScrollBar::valueChanged, this, &MainWindow::HScroll1_Change);
  connect(controls_.Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
  connect(controls_.Option1Group, &QButtonGroup::idClicked, this, &MainWindow::Option1_Click);
  connect(controls_.Check1, &QCheckBox::clicked, this, &MainWindow::Check1_Click);
  // A choice of the user's only: AddDay fills the list without a word.
  connect(controls_.Combo1, &QComboBox::activated, this, &MainWindow::Combo1_Click);
  connect(controls_.MSChart1, &QCustomPlotChart::RecordClicked, this,
          &MainWindow::MSChart1_RecordClicked);

  InitChannelLabels(controls_);
  ApplySettings();
  SetUpPicture3();
}

MainWindow::~MainWindow() = default;

// The "&" marks each command's access key (Alt+F, then X for "Exit"); the texts read as written.
void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  connect(AddCommand(file, "MnuOpen", QStringLiteral("&Open RT Telemetry File")),
          &QAction::triggered, this, &MainWindow::MnuOpen_Click);
  follow_command_ = AddCommand(file, "MnuFollow", QStringLiteral("&Follow Log"));
  follow_command_->setCheckable(true);  // off at start
  // A click only: the window unchecks it without a word when following stops by itself.
  connect(follow_command_, &QAction::triggered, this, &MainWindow::MnuFollow_Click);
  connect(AddCommand(file, "MenuFileExit", QStringLiteral("E&xit")), &QAction::triggered, this,
          &MainWindow::MenuFileExit_Click);

  QMenu* tlm = menuBar()->addMenu(QStringLiteral("&TLM File"));
  tlm->setObjectName(QStringLiteral("MnuSettings"));
  connect(AddCommand(tlm, "WriteCSVFile", QStringLiteral("Write &CSV File")), &QAction::triggered,
          this, &MainWindow::WriteCSVFile_Click);
  connect(AddCommand(tlm, "WriteTLMFile", QStringLiteral("Write T&LM File")), &QAction::triggered,
          this, &MainWindow::WriteTLMFile_Click);
  connect(AddCommand(tlm, "MnuPasses", QStringLiteral("&Passes")), &QAction::triggered, this,
          &MainWindow::MnuPasses_Click);

  connect(AddCommand(menuBar(), "MnuInfo", QStringLiteral("&Info")), &QAction::triggered, this,
          &MainWindow::MnuInfo_Click);
}

void MainWindow::ApplySettings() {
  const TextLines text = ReadTextLines(LocalPath(places_.settings_file));
  if (!text.warning.empty()) {
    // The defaults apply and the window starts as usual; only a terminal hears of it.
    std::fprintf(stderr, "orlin-rt-viewer: warning: %s\n", text.warning.c_str());
  }
  const Settings settings = ParseSettings(text.lines, LocalPath(places_.default_image_folder));
  image_folder_ = PathFromLocal(settings.image_folder);
  controls_.Command1->setVisible(settings.show_snapshot_button);
}

void MainWindow::SetUpPicture3() {
  // Qt widgets keep their drawn image and measure in pixels anyway; what is left is to keep the
  // buffer out of sight and the size of the client area.
  controls_.Picture3->hide();
  controls_.Picture3->setGeometry(client_->rect());
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!centred_) {
    CentreOnScreen(*this);
    centred_ = true;
  }
  controls_.Picture3->setGeometry(client_->rect());
  QMainWindow::showEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Loading

void MainWindow::AddDay(const std::string& day) {
  QComboBox* combo = controls_.Combo1;
  const QString text = FromBytes(day);
  if (combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
    return;
  }
  // Adding to an empty list would make its first day the current one and replace "all days":
  // the text changes only when the user picks a day, and no one hears of this passing change.
  const QSignalBlocker quiet(combo);
  const QString shown = combo->currentText();
  const int current = combo->currentIndex();
  combo->addItem(text);
  if (combo->currentIndex() != current) {
    combo->setCurrentIndex(current);
    combo->setEditText(shown);
  }
}

void MainWindow::RefreshAfterLoad() {
  QScrollBar* bar = controls_.HScroll1;
  if (table_.RecordCount <= 0) {
    ShowNoRecords();
  } else {
    bar->setEnabled(true);
    ShowCounter(bar->value());
    bar->setMaximum(table_.RecordCount);  // a position above it moves down, via HScroll1_Change
  }
  ShowRecord(kRecordShownAfterLoad);
  Option1_Click(kChannelSelectedAfterLoad);
  RefreshPassesWindow();
}

void MainWindow::ReportOpenError(std::string_view path, const LoadError& error) {
  QString text = ReadablePath(PathFromLocal(OpenErrorMessage(path, error)));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  dialogs_->ShowMessage(this, QMessageBox::Critical, QStringLiteral("Open Error"), text);
}

bool MainWindow::LoadLogFile(const QString& path) {
  LogPosition end;
  if (LoadLog(LocalPath(path), table_, *this, &end)) {
    table_source_ = TableSource{path, end};
    return true;
  }
  table_source_.reset();
  ShowTableAfterFailedLoad();
  return false;
}

// A failed load has overwritten the first slots and counts only the lines it read, so the grid
// would otherwise go on showing the previous log under the new log's name.
void MainWindow::ShowTableAfterFailedLoad() {
  QScrollBar* bar = controls_.HScroll1;
  if (table_.RecordCount <= 0) {
    ShowNoRecords();
    ShowRecord(-1);
  } else {
    bar->setEnabled(true);
    bar->setMaximum(table_.RecordCount);
    HScroll1_Change(bar->value());
  }
  if (const int selected = controls_.Option1Group->checkedId(); selected >= 0) {
    Option1_Click(selected);
  }
  RefreshPassesWindow();
}

// ---------------------------------------------------------------------------------------------
// Grid and navigation

void MainWindow::ShowRecord(int index) {
  shown_record_ = table_.IsLoaded(index) ? index : -1;
  if (!table_.IsLoaded(index)) {
    for (QLineEdit* box : controls_.Text1) {
      box->clear();
    }
    controls_.Label1->clear();
    return;
  }
  const TelemetryRecord& record = RecordAt(table_, index);
  const char separator = LocaleDecimalSeparator();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    SetFittedText(controls_.Text1[static_cast<std::size_t>(channel)],
                  FromBytes(ChannelValueText(
                      channel, record.Values[static_cast<std::size_t>(channel)], separator)));
  }
  SetFittedText(controls_.Label1, FromBytes(record.Timestamp));
}

void MainWindow::HScroll1_Change(int position) {
  ShowCounter(position);
  ShowRecord(position - 1);
}

void MainWindow::ShowCounter(int position) {
  SetFittedText(controls_.Text2, QStringLiteral("#%1 / %2").arg(position).arg(table_.RecordCount));
}

// The scroll range cannot end below its minimum of 1, so with no records the bar rests disabled.
void MainWindow::ShowNoRecords() {
  controls_.HScroll1->setEnabled(false);
  SetFittedText(controls_.Text2, QStringLiteral("#0 / 0"));
}

// The line shows paths, which may hold bytes kept from a name that is not UTF-8.
void MainWindow::ShowStatus(const QString& text) {
  SetFittedText(controls_.Text4, ReadablePath(text), /*show_end=*/true);
}

// ---------------------------------------------------------------------------------------------
// Channel selection and chart

void MainWindow::Option1_Click(int index) { chart_panel_.Select(index); }

void MainWindow::Check1_Click() { chart_panel_.Draw(chart_panel_.SelectedChannel()); }

// A click on a record moves the scroll bar there, so the grid and the counter follow as after
// any move of it. After a load the grid shows the tenth line wherever the bar stands, so a
// click on the record the bar already stands on must still bring that record into the grid.
void MainWindow::MSChart1_RecordClicked(int index) {
  QScrollBar* bar = controls_.HScroll1;
  if (bar->value() == index + 1) {
    HScroll1_Change(index + 1);
  } else {
    bar->setValue(index + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Day filter

// The chosen day's lines of the current log go to temp.txt, which is loaded in its place, both
// under the day file's lock, so another viewer cannot swap its day in. When that copy fails, or
// another viewer keeps the lock, nothing is loaded, and the box shows again the text that belongs
// to the records still shown, so their labels keep their form.
void MainWindow::Combo1_Click() {
  StopFollowing(kFollowOffForDayText);
  QComboBox* combo = controls_.Combo1;
  const QString day = combo->currentText();
  const QString day_file = DayFilePath(places_.day_file_folder);
  QDir().mkpath(places_.day_file_folder);  // a user's cache folder may not be there yet
  QString busy;
  const auto lock = LockDayFile(day_file, busy);
  const std::optional<QString> failure =
      lock ? WriteDayFile(current_log_path_, day, day_file)
           : std::optional<QString>(DayNotSelectedText(day, busy));
  if (failure) {
    combo->setEditText(day_shown_);
    dialogs_->ShowMessage(this, QMessageBox::Critical, kSelectDayTitle, ReadablePath(*failure));
    return;
  }
  day_shown_ = day;
  table_.RecordCount = 0;
  LoadLogFile(day_file);
}

// ---------------------------------------------------------------------------------------------
// Menu commands

void MainWindow::MnuOpen_Click() { OpenLogs(dialogs_->AskOpenFileNames(this, kOpenFileFilter)); }

void MainWindow::OpenLogs(const QStringList& chosen) {
  const bool was_following = StopFollowing(kFollowOffForOpenText);
  LoadChosenLogs(chosen);
  if (was_following) {
    ShowStatus(kFollowOffForOpenText);  // after the paths the loads showed
  }
}

void MainWindow::LoadChosenLogs(const QStringList& chosen) {
  // An empty answer is a cancelled dialog: the previous list is loaded again.
  if (!chosen.isEmpty()) {
    if (!FitsFileNameBuffer(chosen)) {
      // Nothing has changed yet, so the loaded log stays whole and counted.
      dialogs_->ShowMessage(this, QMessageBox::NoIcon, kApplicationTitle, kTooManyFilesText);
      return;
    }
    load_list_ = SortedLoadList(chosen);
  }
  table_.RecordCount = 0;
  for (const QString& entry : load_list_) {
    current_log_path_ = entry;
    ShowStatus(entry);
    if (!entry.isEmpty()) {
      LoadLogFile(entry);
    }
  }
}

void MainWindow::MenuFileExit_Click() { QCoreApplication::exit(0); }

// ---------------------------------------------------------------------------------------------
// Following the log as it grows

void MainWindow::MnuFollow_Click(bool on) {
  if (!on) {
    StopFollowing(kFollowOffText);
  } else if (const std::optional<QString> failure = StartFollowing()) {
    follow_command_->setChecked(false);
    ShowStatus(*failure);
  }
}

// Goes on from the end of the current log's load, or loads it whole first when the table holds
// something else of it: a day, or the lines before a failure.
std::optional<QString> MainWindow::StartFollowing() {
  if (current_log_path_.isEmpty()) {
    return kNothingToFollowText;
  }
  if (!table_source_ || table_source_->path != current_log_path_) {
    day_shown_ = kAllDaysText;
    controls_.Combo1->setEditText(kAllDaysText);
    LogPosition end;
    if (!LoadFollowedLog(current_log_path_, end)) {
      return kFollowLoadFailedText;
    }
  }
  follow_.Start(current_log_path_, table_source_->end);
  ShowStatus(FollowingText(current_log_path_));
  return std::nullopt;
}

bool MainWindow::StopFollowing(const QString& why) {
  const std::optional<LogPosition> end = follow_.Stop();
  if (!end) {
    return false;
  }
  if (table_source_) {
    table_source_->end = *end;
  }
  follow_command_->setChecked(false);
  ShowStatus(why);
  return true;
}

void MainWindow::FollowEnded(const QString& why) {
  table_source_.reset();
  follow_command_->setChecked(false);
  ShowStatus(why);
}

// As the open command loads one entry.
bool MainWindow::LoadFollowedLog(const QString& path, LogPosition& end) {
  current_log_path_ = path;
  table_.RecordCount = 0;
  if (!LoadLogFile(path)) {
    return false;
  }
  end = table_source_->end;
  return true;
}

void MainWindow::ShowFollowStatus(const QString& text) { ShowStatus(text); }

// A user reading the last record reads on in the newest, and so does a grid that showed no
// record; one reading elsewhere stays there.
void MainWindow::ShowAddedRecords(int first) {
  QScrollBar* bar = controls_.HScroll1;
  const bool live = shown_record_ < 0 || shown_record_ == first - 1;
  bar->setEnabled(true);
  bar->setMaximum(table_.RecordCount);  // a position above it moves down, via HScroll1_Change
  if (!live) {
    ShowCounter(bar->value());
  } else if (bar->value() != table_.RecordCount) {
    bar->setValue(table_.RecordCount);
  } else {
    HScroll1_Change(bar->value());
  }
  chart_panel_.DrawAdded(first);
  RefreshPassesWindow();
}

void MainWindow::WriteCSVFile_Click() { Report(WriteCsvExport(table_, RecordSources())); }

void MainWindow::WriteTLMFile_Click() {
  Report(WriteTlmReport(controls_, current_log_path_, RecordSources()));
}

void MainWindow::Command1_Click() {
  if (image_folder_ == places_.default_image_folder) {
    QDir().mkpath(image_folder_);  // a user's pictures folder may not be there yet
  }
  Report(TakeSnapshot(controls_, *client_, image_folder_, current_log_path_, RecordSources()));
}

// The files the records shown come from, which no output may replace: the logs of the last
// open, and the day file while a day is shown.
QStringList MainWindow::RecordSources() const {
  QStringList sources = load_list_;
  sources << current_log_path_;
  if (day_shown_ != kAllDaysText) {
    sources << DayFilePath(places_.day_file_folder);
  }
  return sources;
}

void MainWindow::Report(const CommandResult& result) {
  if (result.status) {
    ShowStatus(*result.status);
  }
  if (result.message) {
    dialogs_->ShowMessage(this, result.message->icon, result.message->title,
                          ReadablePath(result.message->text));
  }
}

void MainWindow::MnuInfo_Click() {
  if (info_window_ == nullptr) {
    info_window_ = new InfoWindow(this);
  }
  info_window_->show();
  info_window_->raise();
  info_window_->activateWindow();
}

void MainWindow::MnuPasses_Click() {
  PassesWindow* window = passes_window_.data();
  if (window == nullptr) {
    window = new PassesWindow(table_, this);
    passes_window_ = window;
    connect(window, &PassesWindow::PassChosen, this, &MainWindow::PassesWindow_PassChosen);
    connect(window, &PassesWindow::RecordChosen, this, &MainWindow::MSChart1_RecordClicked);
  } else if (!window->isVisible()) {
    window->Refresh();  // a closed window heard of no load
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void MainWindow::RefreshPassesWindow() {
  if (PassesWindow* window = passes_window_.data(); window != nullptr && window->isVisible()) {
    window->Refresh();
  }
}

// The grid goes to the pass's first record, as a click on it in the chart would move it.
void MainWindow::PassesWindow_PassChosen(int first, int last) {
  MSChart1_RecordClicked(first);
  controls_.MSChart1->ShowRecords(first, last);
}

}  // namespace orlin::viewer
