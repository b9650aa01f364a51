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
#include <optional>

#include "viewer/csv_command.h"
#include "viewer/day_filter_command.h"
#include "decoding/decimal_separator.h"
#include "viewer/file_names.h"
#include "viewer/fitted_text.h"
#include "viewer/info_window.h"
#include "viewer/open_command.h"
#include "viewer/passes_window.h"
#include "viewer/chart_window/chart_window.h"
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
  QAction* chart_window = AddCommand(tlm, "MnuChartWindow", QStringLiteral("C&hart Window"));
  chart_window->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(chart_window, &QAction::triggered, this, &MainWindow::MnuChartWindow_Click);

  connect(AddCommand(menuBar(), "MnuInfo", QStringLiteral("&Info")), &QAction::triggered, this,
          &MainWindow::MnuInfo_Click);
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

void MainWindow::Session_RecordsReplaced(Session::LoadResult result) {
  if (result == Session::LoadResult::kLoaded) {
    RefreshAfterLoad();
  } else {
    ShowTableAfterFailedLoad();
  }
}

void MainWindow::Session_DayAdded(const QString& day) {
  QComboBox* combo = controls_.Combo1;
  if (combo->findText(day, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
    return;
  }
  // Adding to an empty list would make its first day the current one and replace "all days":
  // the text changes only when the user picks a day, and no one hears of this passing change.
  const QSignalBlocker quiet(combo);
  const QString shown = combo->currentText();
  const int current = combo->currentIndex();
  combo->addItem(day);
  if (combo->currentIndex() != current) {
    combo->setCurrentIndex(current);
    combo->setEditText(shown);
  }
}

void MainWindow::RefreshAfterLoad() {
  QScrollBar* bar = controls_.HScroll1;
  if (Table().RecordCount <= 0) {
    ShowNoRecords();
  } else {
    bar->setEnabled(true);
    ShowCounter(bar->value());
    bar->setMaximum(Table().RecordCount);  // a position above it moves down, via HScroll1_Change
  }
  ShowRecord(kRecordShownAfterLoad);
  Option1_Click(kChannelSelectedAfterLoad);
}

void MainWindow::Session_OpenFailed(const QString& message) {
  dialogs_->ShowMessage(this, QMessageBox::Critical, QStringLiteral("Open Error"),
                        ReadablePath(message));
}

// A failed load has overwritten the first slots and counts only the lines it read, so the grid
// would otherwise go on showing the previous log under the new log's name.
void MainWindow::ShowTableAfterFailedLoad() {
  QScrollBar* bar = controls_.HScroll1;
  if (Table().RecordCount <= 0) {
    ShowNoRecords();
    ShowRecord(-1);
  } else {
    bar->setEnabled(true);
    bar->setMaximum(Table().RecordCount);
    HScroll1_Change(bar->value());
  }
  if (const int selected = controls_.Option1Group->checkedId(); selected >= 0) {
    Option1_Click(selected);
  }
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

void MainWindow::MnuOpen_Click() { OpenLogs(dialogs_->AskOpenFileNames(this, kOpenFileFilter)); }

void MainWindow::OpenLogs(const QStringList& chosen) {
  if (!session_.Open(chosen)) {
    dialogs_->ShowMessage(this, QMessageBox::NoIcon, kApplicationTitle, kTooManyFilesText);
  }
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
  Report(WriteTlmReport(controls_, CurrentLogPath(), session_.RecordSources()));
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
    info_window_ = new InfoWindow(this);
  }
  info_window_->show();
  info_window_->raise();
  info_window_->activateWindow();
}

void MainWindow::MnuPasses_Click() {
  PassesWindow* window = passes_window_.data();
  if (window == nullptr) {
    window = new PassesWindow(session_, this);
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
