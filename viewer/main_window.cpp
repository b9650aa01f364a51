// SPDX-License-Identifier: MIT
#include "viewer/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cstdio>
#include <optional>

#include "decoding/decimal_separator.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/chart_window/chart_window.h"
#include "viewer/csv_command.h"
#include "viewer/day_filter_command.h"
#include "viewer/file_names.h"
#include "viewer/fitted_text.h"
#include "viewer/info_window.h"
#include "viewer/limit_marks.h"
#include "viewer/open_command.h"
#include "viewer/passes_window.h"
#include "viewer/settings.h"
#include "viewer/snapshot_command.h"
#include "viewer/tlm_command.h"
#include "viewer/twips.h"
#include "viewer/window_placement.h"

namespace orlin::viewer {

namespace {

// "Panel +X Volts", the channel selected after every load.
constexpr int kChannelSelectedAfterLoad = 9;

QString FromBytes(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QAction* AddCommand(QWidget* menu, const char* name, const QString& text,
                    const QKeySequence& shortcut = {}) {
  auto* action = new QAction(text, menu);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(shortcut);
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
  setWindowIcon(WindowIcon());

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Form1Client"));
  client_->setFixedSize(Twips(kForm1ClientWidthTwips), Twips(kForm1ClientHeightTwips));
  setCentralWidget(client_);
  // The window takes exactly the menu bar and the fixed client area; the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  controls_ = BuildForm1(client_);
  BuildMenus();
  ListenToSession();
  chart_panel_ = std::make_unique<ChartPanel>(controls_, session_);
  connect(controls_.HScroll1, &QScrollBar::valueChanged, this, &MainWindow::HScroll1_Change);
  connect(controls_.Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
  connect(controls_.Option1Group, &QButtonGroup::idClicked, this, &MainWindow::Option1_Click);
  connect(controls_.Check1, &QCheckBox::clicked, this, &MainWindow::Check1_Click);
  // A choice of the user's only: Session_DayAdded fills the list without a word.
  connect(controls_.Combo1, &QComboBox::activated, this, &MainWindow::Combo1_Click);
  connect(controls_.MSChart1, &QCustomPlotChart::RecordClicked, this,
          &MainWindow::MSChart1_RecordClicked);

  InitChannelLabels(controls_);
  // After the units, which its signs follow.
  limit_marks_ = std::make_unique<LimitMarks>(controls_, session_.ChannelLimitsInForce());
  ApplySettings();
  SetUpPicture3();
}

MainWindow::~MainWindow() = default;

// The "&" marks each command's access key (Alt+F, then X for "Exit"); the texts read as written.
// The shortcuts are the usual ones where there is one (open, exit, save for the CSV file); all
// hold Ctrl, so no plain key of the grid, the scroll bar or the day box is taken, and Ctrl+G
// stays free.
void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  connect(AddCommand(file, "MnuOpen", QStringLiteral("&Open RT Telemetry File"),
                     QKeySequence(Qt::CTRL | Qt::Key_O)),
          &QAction::triggered, this, &MainWindow::MnuOpen_Click);
  QAction* station_logs =
      AddCommand(file, "MnuOpenStationLogs", QStringLiteral("Open &Station Logs..."));
  connect(station_logs, &QAction::triggered, this, &MainWindow::MnuOpenStationLogs_Click);
  connect(&station_logs_merge_, &StationLogsMerge::ReadyChanged, station_logs,
          &QAction::setEnabled);
  connect(&station_logs_merge_, &StationLogsMerge::Finished, this, &MainWindow::StationLogs_Merged);
  follow_command_ = AddCommand(file, "MnuFollow", QStringLiteral("&Follow Log"),
                               QKeySequence(Qt::CTRL | Qt::Key_F));
  follow_command_->setCheckable(true);  // off at start
  // A click only: the window unchecks it without a word when following stops by itself.
  connect(follow_command_, &QAction::triggered, this, &MainWindow::MnuFollow_Click);
  connect(
      AddCommand(file, "MenuFileExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
      &QAction::triggered, this, &MainWindow::MenuFileExit_Click);

  QMenu* tlm = menuBar()->addMenu(QStringLiteral("&TLM File"));
  tlm->setObjectName(QStringLiteral("MnuSettings"));
  connect(AddCommand(tlm, "WriteCSVFile", QStringLiteral("Write &CSV File"),
                     QKeySequence(Qt::CTRL | Qt::Key_S)),
          &QAction::triggered, this, &MainWindow::WriteCSVFile_Click);
  connect(AddCommand(tlm, "WriteTLMFile", QStringLiteral("Write T&LM File"),
                     QKeySequence(Qt::CTRL | Qt::Key_T)),
          &QAction::triggered, this, &MainWindow::WriteTLMFile_Click);
  connect(
      AddCommand(tlm, "MnuPasses", QStringLiteral("&Passes"), QKeySequence(Qt::CTRL | Qt::Key_P)),
      &QAction::triggered, this, &MainWindow::MnuPasses_Click);
  connect(AddCommand(tlm, "MnuChartWindow", QStringLiteral("C&hart Window"),
                     QKeySequence(Qt::CTRL | Qt::Key_G)),
          &QAction::triggered, this, &MainWindow::MnuChartWindow_Click);

  connect(AddCommand(menuBar(), "MnuInfo", QStringLiteral("&Info"), QKeySequence(Qt::Key_F1)),
          &QAction::triggered, this, &MainWindow::MnuInfo_Click);
}

void MainWindow::ListenToSession() {
  connect(&session_, &Session::RecordsReplaced, this, &MainWindow::Session_RecordsReplaced);
  connect(&session_, &Session::RecordsAppended, this, &MainWindow::Session_RecordsAppended);
  connect(&session_, &Session::DayAdded, this, &MainWindow::Session_DayAdded);
  connect(&session_, &Session::DayShownChanged, controls_.Combo1, &QComboBox::setEditText);
  connect(&session_, &Session::FollowingChanged, this, &MainWindow::Session_FollowingChanged);
  connect(&session_, &Session::StatusChanged, this, &MainWindow::ShowStatus);
  connect(&session_, &Session::OpenFailed, this, &MainWindow::Session_OpenFailed);
}

void MainWindow::ApplySettings() {
  const std::string file = LocalPath(places_.settings_file);
  const TextLines text = ReadTextLines(file);
  // The defaults apply and the window starts as usual; only a terminal hears of it.
  if (!text.warning.empty()) {
    static_cast<void>(std::fprintf(stderr, "orlin-rt-viewer: warning: %s\n", text.warning.c_str()));
  }
  const Settings settings = ParseSettings(text.lines, LocalPath(places_.default_image_folder));
  for (const std::string& warning : settings.warnings) {
    static_cast<void>(
        std::fprintf(stderr, "orlin-rt-viewer: warning: %s: %s\n", file.c_str(), warning.c_str()));
  }
  image_folder_ = PathFromLocal(settings.image_folder);
  controls_.Command1->setVisible(settings.show_snapshot_button);
  call_sign_ = QString::fromLatin1(settings.call_sign);
  setWindowTitle(MainWindowTitle(call_sign_));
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

// A load shows its records from where the scroll bar stands. An open or a day selects channel 9
// anew; following keeps the user's channel (as a failed load does), and "B" is never reset.
void MainWindow::Session_RecordsReplaced(Session::LoadResult result, Session::LoadCause cause) {
  ShowLoadedRecords();
  int channel = controls_.Option1Group->checkedId();
  if (result == Session::LoadResult::kLoaded &&
      (cause != Session::LoadCause::kFollow || channel < 0)) {
    channel = kChannelSelectedAfterLoad;
  }
  if (channel >= 0) {
    Option1_Click(channel);
  }
}

// After "all days", so adding a day never makes it the current entry; the box's text changes
// only when the user picks an entry or a load says so.
void MainWindow::Session_DayAdded(const QString& day) {
  QComboBox* combo = controls_.Combo1;
  if (combo->findText(day, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    const QSignalBlocker quiet(combo);
    combo->addItem(day);
  }
}

void MainWindow::Session_OpenFailed(const QString& message) {
  dialogs_->ShowMessage(this, QMessageBox::Critical, QStringLiteral("Open Error"),
                        ReadablePath(message));
}

// Position p shows record p - 1 after every load as after every move, so the counter, the grid,
// Label1 and the report always name the same record. The position stays unless the new maximum
// is below it. A failed load has overwritten the first slots and counts only the lines it read,
// so the grid shows what the table now holds, never the previous log under the new log's name.
void MainWindow::ShowLoadedRecords() {
  QScrollBar* bar = controls_.HScroll1;
  if (Table().RecordCount <= 0) {
    ShowNoRecords();
    ShowRecord(-1);
    return;
  }
  bar->setEnabled(true);
  {
    const QSignalBlocker quiet(bar);  // one update below, not one for a clamped position too
    bar->setMaximum(Table().RecordCount);
  }
  HScroll1_Change(bar->value());
}

// ---------------------------------------------------------------------------------------------
// Grid and navigation

void MainWindow::ShowRecord(int index) {
  shown_record_ = Table().IsLoaded(index) ? index : -1;
  if (!Table().IsLoaded(index)) {
    for (QLineEdit* box : controls_.Text1) {
      box->clear();
    }
    controls_.Label1->clear();
    limit_marks_->Show(nullptr);
    return;
  }
  const TelemetryRecord& record = RecordAt(Table(), index);
  const char separator = LocaleDecimalSeparator();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    SetFittedText(controls_.Text1[static_cast<std::size_t>(channel)],
                  FromBytes(ChannelValueText(
                      channel, record.Values[static_cast<std::size_t>(channel)], separator)));
  }
  SetFittedText(controls_.Label1, FromBytes(record.Timestamp));
  limit_marks_->Show(&record);
}

void MainWindow::HScroll1_Change(int position) {
  ShowCounter(position);
  ShowRecord(position - 1);
}

void MainWindow::ShowCounter(int position) {
  SetFittedText(controls_.Text2, QStringLiteral("#%1 / %2").arg(position).arg(Table().RecordCount));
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

void MainWindow::Option1_Click(int index) { chart_panel_->Select(index); }

void MainWindow::Check1_Click() { chart_panel_->Draw(chart_panel_->SelectedChannel()); }

// A click on a record moves the scroll bar there, so the grid and the counter follow as after
// any move of it; one on the record the bar already stands on shows it again all the same.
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

// When the day cannot be loaded, nothing is, and the box shows again the text that belongs to
// the records still shown, so their labels keep their form.
void MainWindow::Combo1_Click() {
  if (const std::optional<QString> failure = session_.LoadDay(controls_.Combo1->currentText())) {
    controls_.Combo1->setEditText(session_.DayShown());
    dialogs_->ShowMessage(this, QMessageBox::Critical, kSelectDayTitle, ReadablePath(*failure));
  }
}

// ---------------------------------------------------------------------------------------------
// Menu commands

void MainWindow::MnuOpen_Click() {
  OpenLogs(dialogs_->AskOpenFileNames(this, kOpenFileFilter, preferences_.OpenFolder()));
}

// The next dialog starts where the logs came from, also in the next run.
void MainWindow::OpenLogs(const QStringList& chosen) {
  if (!session_.Open(chosen)) {
    dialogs_->ShowMessage(this, QMessageBox::NoIcon, kApplicationTitle, kTooManyFilesText);
  } else if (!chosen.isEmpty()) {
    preferences_.RememberOpenFolder(CurrentLogPath());
  }
}

void MainWindow::MnuOpenStationLogs_Click() {
  if (station_logs_merge_.Start(
          dialogs_->AskOpenFileNames(this, kOpenFileFilter, preferences_.OpenFolder()))) {
    ShowStatus(QStringLiteral("Merging the station logs..."));
  }
}

// The merged log opens as any chosen log; the status line then tells what the merge did.
void MainWindow::StationLogs_Merged(const StationMergeOutcome& outcome) {
  if (!outcome.merged_path.isEmpty()) {
    OpenLogs({outcome.merged_path});
  }
  Report(outcome.result);
}

void MainWindow::MenuFileExit_Click() { QCoreApplication::exit(0); }

// ---------------------------------------------------------------------------------------------
// Following the log as it grows

void MainWindow::MnuFollow_Click(bool on) {
  if (on) {
    session_.StartFollowing();
  } else {
    session_.StopFollowing(kFollowOffText);
  }
}

// Whatever turned following on or off, or failed to, the command's check mark says where it is
// now, set without a word.
void MainWindow::Session_FollowingChanged(bool on, const QString& status) {
  follow_command_->setChecked(on);
  ShowStatus(status);
}

// A user reading the last record reads on in the newest, and so does a grid that showed no
// record; one reading elsewhere stays there. The chart panel draws the new records itself.
void MainWindow::Session_RecordsAppended(int first) {
  QScrollBar* bar = controls_.HScroll1;
  const int count = Table().RecordCount;
  const bool live = shown_record_ < 0 || shown_record_ == first - 1;
  bar->setEnabled(true);
  bar->setMaximum(count);  // a position above it moves down, via HScroll1_Change
  if (!live) {
    ShowCounter(bar->value());
  } else if (bar->value() != count) {
    bar->setValue(count);
  } else {
    HScroll1_Change(bar->value());
  }
}

void MainWindow::WriteCSVFile_Click() { Report(WriteCsvExport(Table(), session_.RecordSources())); }

void MainWindow::WriteTLMFile_Click() {
  Report(WriteTlmReport(controls_, CurrentLogPath(), session_.RecordSources(), call_sign_));
}

void MainWindow::Command1_Click() {
  if (image_folder_ == places_.default_image_folder) {
    QDir().mkpath(image_folder_);  // a user's pictures folder may not be there yet
  }
  Report(TakeSnapshot(controls_, *client_, image_folder_, CurrentLogPath(),
                      session_.RecordSources(),
                      [this](const QString& status) { ShowStatus(status); }));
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
    info_window_ = new InfoWindow(call_sign_, this);
  }
  info_window_->show();
  info_window_->raise();
  info_window_->activateWindow();
}

void MainWindow::MnuPasses_Click() {
  PassesWindow* window = passes_window_.data();
  if (window == nullptr) {
    window = new PassesWindow(session_, this, controls_.Frame1);
    passes_window_ = window;
    connect(window, &PassesWindow::PassChosen, this, &MainWindow::PassesWindow_PassChosen);
    connect(window, &PassesWindow::RecordChosen, this, &MainWindow::MSChart1_RecordClicked);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void MainWindow::MnuChartWindow_Click() {
  if (chart_window_ == nullptr) {
    chart_window_ = new ChartWindow(session_, SelectedChannel(), this);
    connect(chart_window_, &ChartWindow::RecordChosen, this, &MainWindow::MSChart1_RecordClicked);
  }
  chart_window_->show();
  chart_window_->raise();
  chart_window_->activateWindow();
}

// The grid goes to the pass's first record, as a click on it in the chart would move it.
void MainWindow::PassesWindow_PassChosen(int first, int last) {
  MSChart1_RecordClicked(first);
  controls_.MSChart1->ShowRecords(first, last);
}

}  // namespace orlin::viewer
