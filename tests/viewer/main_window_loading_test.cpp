// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/file_names.h"
#include "viewer/file_places.h"
#include "viewer/open_command.h"

using orlin::viewer::ArgumentPaths;
using orlin::viewer::PathFromBytes;
using orlin::viewer::testing::LineTimestamp;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteLog;
using orlin::viewer::testing::WriteText;

namespace {

QString Counter(WindowFixture& f) { return f.window->Controls().Text2->text(); }
QString Timestamp(WindowFixture& f) { return f.window->Controls().Label1->text(); }
QScrollBar* Bar(WindowFixture& f) { return f.window->Controls().HScroll1; }

bool GridIsEmpty(WindowFixture& f) {
  for (int channel = 0; channel < orlin::kChannelCount; ++channel) {
    if (!f.Value(channel).isEmpty()) {
      return false;
    }
  }
  return f.window->Controls().Label1->text().isEmpty();
}

// Station "a" heard frames 0 to 29 of a pass, station "b" frames 10 to 39, each log in the folder
// named for its station; the paths of the two logs.
QStringList WriteStationLogs(WindowFixture& f) {
  QStringList logs{f.LogPath("a/rt.log"), f.LogPath("b/rt.log")};
  [&] {
    QVERIFY(QDir().mkpath(f.LogPath("a")));
    QVERIFY(QDir().mkpath(f.LogPath("b")));
    WriteLog(logs[0], 30, 5000);
    WriteText(logs[1], orlin::viewer::testing::LogLines(10, 30, 5000));
  }();
  return logs;
}

void OpenStationLogs(WindowFixture& f, const QStringList& chosen) {
  f.dialogs->open_answers.append(chosen);
  f.Trigger("MnuOpenStationLogs");
}

}  // namespace

class MainWindowLoadingTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstLoadShowsTheFirstLine();
  void ScrollBarStepsThroughTheRecords_data();
  void ScrollBarStepsThroughTheRecords();
  void ShorterLogPullsThePositionDown();
  void LogOfFewerThanTenLinesShowsNoStaleValues();
  void EmptyLogShowsAnEmptyGrid();
  void SeveralFilesLoadInSortedOrder();
  void CancelReloadsThePreviousFiles();
  void CancelBeforeAnyOpenLoadsNothing();
  void FailingLogIsReported_data();
  void FailingLogIsReported();
  void FailedLoadShowsNoneOfThePreviousLog();
  void TooManyFilesLeaveTheLoadedLogAlone();
  void LogsGivenAtStartLoadAsIfChosen_data();
  void LogsGivenAtStartLoadAsIfChosen();
  void OpenDialogStartsInTheLastFolder();
  void StationLogsOpenAsOneMergedLog();
  void FailedStationMergeOpensNothing_data();
  void FailedStationMergeOpensNothing();
};

// The counter, the grid and Label1 name the same record: position 1, the first line.
void MainWindowLoadingTest::FirstLoadShowsTheFirstLine() {
  WindowFixture f;
  const QString path = f.LogPath("Orlinrttelemetry20180303.log");
  WriteLog(path, 120, 5000);
  f.Open({path});

  QCOMPARE(f.dialogs->last_filter,
           "Log Files (Orlinrttelemetry*.log);;Text Files (*.txt);;All Files (*)");
  QCOMPARE(Counter(f), "#1 / 120");
  QVERIFY(Bar(f)->isEnabled());
  QCOMPARE(Bar(f)->maximum(), 120);
  QCOMPARE(f.Value(0), "5000");
  QCOMPARE(Timestamp(f), LineTimestamp(0));
  const orlin::TelemetryRecord& first = orlin::viewer::RecordAt(f.window->Table(), 0);
  for (int channel = 1; channel < orlin::kChannelCount; ++channel) {
    QCOMPARE(f.Value(channel), QString::fromStdString(orlin::ChannelValueText(
                                   channel, first.Values[static_cast<std::size_t>(channel)], '.')));
  }
  QVERIFY(f.window->Controls().Option1[9]->isChecked());
  QCOMPARE(f.window->Controls().Text4->text(), path);
  QCOMPARE(f.window->CurrentLogPath(), path);
  QCOMPARE(f.window->Controls().Combo1->count(), 2);
  QCOMPARE(f.window->Controls().Combo1->itemText(0), "all days");
  QCOMPARE(f.window->Controls().Combo1->itemText(1), "2018-03-03");
  QCOMPARE(f.window->Controls().Combo1->currentText(), "all days");
  QVERIFY(f.dialogs->messages.isEmpty());
}

void MainWindowLoadingTest::ScrollBarStepsThroughTheRecords_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("counter");
  QTest::addColumn<int>("line");

  QTest::newRow("first") << 1 << "#1 / 120" << 0;
  QTest::newRow("middle") << 57 << "#57 / 120" << 56;
  QTest::newRow("last") << 120 << "#120 / 120" << 119;
}

void MainWindowLoadingTest::ScrollBarStepsThroughTheRecords() {
  QFETCH(int, position);
  QFETCH(QString, counter);
  QFETCH(int, line);

  WindowFixture f;
  const QString path = f.LogPath("a.log");
  WriteLog(path, 120, 5000);
  f.Open({path});
  Bar(f)->setValue(60);  // away first, so every row is a real change
  Bar(f)->setValue(position);
  QCOMPARE(Counter(f), counter);
  QCOMPARE(f.Value(0), QString::number(5000 + line));
  QCOMPARE(Timestamp(f), LineTimestamp(line));
}

void MainWindowLoadingTest::ShorterLogPullsThePositionDown() {
  WindowFixture f;
  WriteLog(f.LogPath("long.log"), 120, 5000);
  WriteLog(f.LogPath("short.log"), 50, 7000);
  f.Open({f.LogPath("long.log")});
  Bar(f)->setValue(80);
  QCOMPARE(Counter(f), "#80 / 120");

  f.Open({f.LogPath("short.log")});
  QCOMPARE(Bar(f)->value(), 50);
  QCOMPARE(Bar(f)->maximum(), 50);
  QCOMPARE(Counter(f), "#50 / 50");
  QCOMPARE(f.Value(0), "7049");  // the record the position names
  QCOMPARE(Timestamp(f), LineTimestamp(49));

  // A longer log again keeps the position, and shows its record.
  f.Open({f.LogPath("long.log")});
  QCOMPARE(Counter(f), "#50 / 120");
  QCOMPARE(f.Value(0), "5049");
}

void MainWindowLoadingTest::LogOfFewerThanTenLinesShowsNoStaleValues() {
  WindowFixture f;
  WriteLog(f.LogPath("long.log"), 120, 5000);
  WriteLog(f.LogPath("five.log"), 5, 7000);
  f.Open({f.LogPath("long.log")});
  Bar(f)->setValue(3);
  f.Open({f.LogPath("five.log")});

  // Slot 9 still holds the long log's tenth line, which is no line of this log; the grid shows
  // the third line, where the bar stands.
  QCOMPARE(orlin::viewer::RecordAt(f.window->Table(), 9).Timestamp, LineTimestamp(9).toStdString());
  QCOMPARE(f.Value(0), "7002");
  QCOMPARE(Timestamp(f), LineTimestamp(2));
  QCOMPARE(Counter(f), "#3 / 5");
  QCOMPARE(Bar(f)->maximum(), 5);

  Bar(f)->setValue(5);
  QCOMPARE(f.Value(0), "7004");
  QCOMPARE(Counter(f), "#5 / 5");
}

void MainWindowLoadingTest::EmptyLogShowsAnEmptyGrid() {
  WindowFixture f;
  WriteLog(f.LogPath("long.log"), 120, 5000);
  WriteText(f.LogPath("empty.log"), "");
  f.Open({f.LogPath("long.log")});
  Bar(f)->setValue(30);
  f.Open({f.LogPath("empty.log")});

  QCOMPARE(f.window->Table().RecordCount, 0);
  QVERIFY(GridIsEmpty(f));
  QCOMPARE(Counter(f), "#0 / 0");
  QVERIFY(!Bar(f)->isEnabled());
  QVERIFY(f.dialogs->messages.isEmpty());

  // The next log takes the bar up again where it stood.
  f.Open({f.LogPath("long.log")});
  QVERIFY(Bar(f)->isEnabled());
  QCOMPARE(Counter(f), "#30 / 120");
}

void MainWindowLoadingTest::SeveralFilesLoadInSortedOrder() {
  WindowFixture f;
  const QString a = f.LogPath("a.log");
  const QString b = f.LogPath("b.log");
  WriteLog(a, 40, 1000, QDate(2018, 3, 3));
  WriteLog(b, 30, 2000, QDate(2018, 3, 4));
  f.Open({b, a});

  QCOMPARE(f.window->LoadList(), (QStringList{a, b}));
  QCOMPARE(f.window->CurrentLogPath(), b);
  QCOMPARE(f.window->Controls().Text4->text(), b);
  QCOMPARE(f.window->Table().RecordCount, 30);
  QCOMPARE(Counter(f), "#1 / 30");
  QCOMPARE(f.Value(0), "2000");
  // The day list gathers the days of both, after "all days".
  QCOMPARE(f.window->Controls().Combo1->count(), 3);
  QCOMPARE(f.window->Controls().Combo1->itemText(1), "2018-03-03");
  QCOMPARE(f.window->Controls().Combo1->itemText(2), "2018-03-04");
}

void MainWindowLoadingTest::CancelReloadsThePreviousFiles() {
  WindowFixture f;
  const QString path = f.LogPath("a.log");
  WriteLog(path, 120, 5000);
  f.Open({path});
  QTest::mouseClick(f.window->Controls().Option1[20], Qt::LeftButton);
  QVERIFY(f.window->Controls().Option1[20]->isChecked());
  Bar(f)->setValue(30);
  QCOMPARE(f.Value(0), "5029");

  WriteLog(path, 100, 6000);  // the file changed on disk meanwhile
  f.Open({});

  QCOMPARE(f.window->LoadList(), QStringList{path});
  QCOMPARE(f.window->Table().RecordCount, 100);
  QCOMPARE(Counter(f), "#30 / 100");
  QCOMPARE(f.Value(0), "6029");
  QVERIFY(f.window->Controls().Option1[9]->isChecked());
  QCOMPARE(f.window->Controls().Combo1->count(), 2);  // no second copy of the day
}

void MainWindowLoadingTest::CancelBeforeAnyOpenLoadsNothing() {
  WindowFixture f;
  f.Open({});
  QCOMPARE(f.window->Table().RecordCount, 0);
  QVERIFY(f.window->CurrentLogPath().isEmpty());
  QVERIFY(!Bar(f)->isEnabled());
  QVERIFY(GridIsEmpty(f));
  QVERIFY(f.dialogs->messages.isEmpty());
}

void MainWindowLoadingTest::FailingLogIsReported_data() {
  QTest::addColumn<QString>("kind");        // what the bad log is
  QTest::addColumn<QByteArray>("content");  // its lines, for a file
  QTest::addColumn<QString>("error");

  const QByteArray line = "20180303120000" + QByteArray(",1").repeated(47) + "\r\n";
  QTest::newRow("short third line") << "file" << QByteArray(line + line + "20180303120002,1,2\r\n")
                                    << "Error # 2\nline 3 has 3 fields; 48 are needed";
  QTest::newRow("empty line") << "file" << QByteArray("\r\n")
                              << "Error # 2\nline 1 has 1 field; 48 are needed";
  QTest::newRow("a line over the longest accepted")
      << "file" << QByteArray(line + QByteArray(1048577, '7') + "\r\n")
      << "Error # 5\nline 2 is longer than 1048576 bytes";
  QTest::newRow("unreadable") << "folder" << QByteArray()
                              << "Error # 1\nthe file cannot be read: it is a folder, not a file";
  // Neither may block the window: a FIFO waits for a writer, a device never ends.
  QTest::newRow("a FIFO") << "fifo" << QByteArray()
                          << "Error # 1\nthe file cannot be read: it is not a regular file";
  QTest::newRow("a device") << "device" << QByteArray()
                            << "Error # 1\nthe file cannot be read: it is not a regular file";
  // 10 GiB that take no disk: a full table of lines, then a hole of zeros; only the lines before
  // the hole and the first MiB of it are read.
  QTest::newRow("a huge log") << "huge" << line.repeated(orlin::kRecordSlots)
                              << "Error # 3\nline 10002 is one too many: a log holds 10001 lines "
                                 "at most";
}

void MainWindowLoadingTest::FailingLogIsReported() {
  QFETCH(QString, kind);
  QFETCH(QByteArray, content);
  QFETCH(QString, error);

  WindowFixture f;
  QString bad = f.LogPath("a_bad.log");
  if (kind == "folder") {
    QVERIFY(QDir().mkdir(bad));
  } else if (kind == "fifo") {
    QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
  } else if (kind == "device") {
    bad = "/dev/zero";
  } else {
    WriteText(bad, content);
    if (kind == "huge") {
      QVERIFY(QFile::resize(bad, qint64{10} << 30));
    }
  }
  const QString good = f.LogPath("b_good.log");
  WriteLog(good, 20, 3000);
  f.Open({good, bad});

  QCOMPARE(f.dialogs->messages.size(), 1);
  const auto& message = f.dialogs->messages.front();
  QCOMPARE(message.icon, QMessageBox::Critical);
  QCOMPARE(message.title, "Open Error");
  QCOMPARE(message.text, "The following error with " + bad + " occured: \n" + error);
  // The window goes on: the next entry still loads.
  QCOMPARE(f.window->CurrentLogPath(), good);
  QCOMPARE(Counter(f), "#1 / 20");
  QCOMPARE(f.Value(0), "3000");
}

void MainWindowLoadingTest::FailedLoadShowsNoneOfThePreviousLog() {
  WindowFixture f;
  const QString good = f.LogPath("good.log");
  const QString bad = f.LogPath("bad.log");
  WriteLog(good, 120, 5000);
  QByteArray text;
  {
    WriteLog(bad, 2, 8000);
    QFile file(bad);
    QVERIFY(file.open(QIODevice::ReadOnly));
    text = file.readAll() + "20180303120002,short\r\n";
  }
  WriteText(bad, text);
  f.Open({good});
  Bar(f)->setValue(40);
  f.Open({bad});

  QCOMPARE(f.dialogs->messages.size(), 1);
  // The two lines read before the failure are what the table now counts, and all the window
  // shows: the grid no longer holds line 40 of the previous log.
  QCOMPARE(f.window->Table().RecordCount, 2);
  QCOMPARE(Counter(f), "#2 / 2");
  QCOMPARE(f.Value(0), "8001");
  Bar(f)->setValue(1);
  QCOMPARE(f.Value(0), "8000");

  // Nothing of an unreadable log is counted: an empty grid and a resting bar.
  const QString folder = f.LogPath("folder.log");
  QVERIFY(QDir().mkdir(folder));
  f.Open({folder});
  QCOMPARE(f.window->Table().RecordCount, 0);
  QVERIFY(GridIsEmpty(f));
  QCOMPARE(Counter(f), "#0 / 0");
  QVERIFY(!Bar(f)->isEnabled());
}

void MainWindowLoadingTest::TooManyFilesLeaveTheLoadedLogAlone() {
  WindowFixture f;
  const QString path = f.LogPath("a.log");
  WriteLog(path, 120, 5000);
  f.Open({path});
  Bar(f)->setValue(12);

  QStringList chosen;
  for (int i = 0; i < 200; ++i) {
    chosen << f.LogPath(QString("Orlinrttelemetry%1.log").arg(i, 160, 10, QChar('0')));
  }
  QVERIFY(!orlin::viewer::FitsFileNameBuffer(chosen));
  f.Open(chosen);

  QCOMPARE(f.dialogs->messages.size(), 1);
  const auto& message = f.dialogs->messages.front();
  QCOMPARE(message.icon, QMessageBox::NoIcon);
  QCOMPARE(message.title, "Orlin RT Telemetry Decoder");
  QCOMPARE(message.text, QString::fromUtf8("Es wurden zu viele Dateien ausgewählt!"));
  QCOMPARE(f.window->LoadList(), QStringList{path});
  QCOMPARE(f.window->Table().RecordCount, 120);
  QCOMPARE(Counter(f), "#12 / 120");
  QCOMPARE(f.Value(0), "5011");
}

// The viewer's command line hands its logs to OpenLogs; the result must be the open dialog's.
void MainWindowLoadingTest::LogsGivenAtStartLoadAsIfChosen_data() {
  QTest::addColumn<QByteArrayList>("given");  // arguments naming files in the logs folder, which
                                              // is the current one; zmissing.log is never written
  QTest::addColumn<QByteArrayList>("list2");  // the load order, by the files' names
  QTest::addColumn<QString>("uptime");        // channel 0 of the first line of the last log
  QTest::addColumn<QString>("status");        // how the status line ends

  QTest::newRow("one log") << QByteArrayList{"b.log"} << QByteArrayList{"b.log"} << "2000"
                           << "/b.log";
  QTest::newRow("several, sorted before loading")
      << QByteArrayList{"c.log", "a.log", "b.log"} << QByteArrayList{"a.log", "b.log", "c.log"}
      << "3000"
      << "/c.log";
  // A path that names no file reads as an empty log, so the window ends up empty.
  QTest::newRow("a missing one, loaded last")
      << QByteArrayList{"zmissing.log", "a.log"} << QByteArrayList{"a.log", "zmissing.log"} << ""
      << "/zmissing.log";
  // Qt would read the Latin-1 byte as U+FFFD, a name of no file: an empty window, no message.
  QTest::newRow("a name that is not UTF-8")
      << QByteArrayList{"caf\xe9.log"} << QByteArrayList{"caf\xe9.log"} << "4000"
      << QString::fromUtf8("/caf\u00e9.log");
}

void MainWindowLoadingTest::LogsGivenAtStartLoadAsIfChosen() {
  QFETCH(QByteArrayList, given);
  QFETCH(QByteArrayList, list2);
  QFETCH(QString, uptime);
  QFETCH(QString, status);

  QTemporaryDir logs;
  const QByteArray folder = QFile::encodeName(logs.path());
  auto in_logs = [&folder](const QByteArrayList& names) {
    QStringList paths;
    for (const QByteArray& name : names) {
      paths << PathFromBytes(folder + '/' + name);
    }
    return paths;
  };
  WriteLog(logs.filePath("a.log"), 40, 1000, QDate(2018, 3, 3));
  WriteLog(logs.filePath("b.log"), 30, 2000, QDate(2018, 3, 4));
  WriteLog(logs.filePath("c.log"), 20, 3000, QDate(2018, 3, 5));
  // Written and removed by the system's own bytes, which QFile and QTemporaryDir cannot name.
  const struct Latin1Log {
    QByteArray path;
    // A file left behind only keeps the temporary folder from going; a destructor cannot report.
    ~Latin1Log() { (void)std::remove(path.constData()); }
  } latin1{folder + "/caf\xe9.log"};
  {
    const QByteArray text = orlin::viewer::testing::LogLines(0, 25, 4000);
    std::FILE* file = std::fopen(latin1.path.constData(), "wb");
    QVERIFY(file != nullptr);
    QCOMPARE(std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), file),
             static_cast<std::size_t>(text.size()));
    QCOMPARE(std::fclose(file), 0);
  }
  // The program's arguments, and what Qt's parser makes of them after its decoding.
  QList<QByteArray> arguments{"orlin-rt-viewer"};
  QStringList positional;
  for (const QByteArray& argument : given) {
    arguments << argument;
    positional << QFile::decodeName(argument);
  }

  WindowFixture at_start;
  at_start.window->OpenLogs(ArgumentPaths(positional, arguments, folder));
  QCOMPARE(at_start.window->LoadList(), in_logs(list2));
  QCOMPARE(at_start.window->CurrentLogPath(), in_logs(list2).back());
  QCOMPARE(at_start.Value(0), uptime);
  const QString shown = at_start.window->Controls().Text4->text();
  QVERIFY2(shown.endsWith(status), qPrintable(shown));
  QVERIFY(at_start.dialogs->messages.isEmpty());

  WindowFixture chosen;
  chosen.Open(in_logs(given));
  QCOMPARE(at_start.window->Table().RecordCount, chosen.window->Table().RecordCount);
  QCOMPARE(Counter(at_start), Counter(chosen));
  QCOMPARE(Timestamp(at_start), Timestamp(chosen));
  QCOMPARE(Bar(at_start)->isEnabled(), Bar(chosen)->isEnabled());
  QCOMPARE(at_start.window->Controls().Combo1->count(), chosen.window->Controls().Combo1->count());
  QCOMPARE(at_start.dialogs->messages.size(), chosen.dialogs->messages.size());
}

// Remembered for the next run in the preferences file of the user's configuration folder (a
// temporary one here); conf.ini is never written.
void MainWindowLoadingTest::OpenDialogStartsInTheLastFolder() {
  QTemporaryDir program;
  QTemporaryDir config;
  orlin::viewer::FilePlaces places = orlin::viewer::FilePlacesIn(program.path());
  places.preferences_file = config.filePath("orlin-rt-viewer.conf");
  QTemporaryDir logs;
  const QString log = logs.filePath("pass/a.log");
  QVERIFY(QDir().mkpath(logs.filePath("pass")));
  WriteLog(log, 12, 1000);
  {
    WindowFixture first_run(places);
    first_run.Open({});
    QCOMPARE(first_run.dialogs->last_folder, QString());  // nothing remembered yet
    first_run.Open({log});
    first_run.Open({});
    QCOMPARE(first_run.dialogs->last_folder, logs.filePath("pass"));
  }
  WindowFixture next_run(places);
  next_run.Open({});
  QCOMPARE(next_run.dialogs->last_folder, logs.filePath("pass"));
  QVERIFY(QFile::exists(places.preferences_file));
  QVERIFY(!QFile::exists(places.settings_file));

  // A folder that is gone leaves the dialog to start where it likes.
  QVERIFY(QDir(logs.filePath("pass")).removeRecursively());
  next_run.Open({});
  QCOMPARE(next_run.dialogs->last_folder, QString());

  // A window over a program folder alone remembers nothing, and writes nothing there.
  WindowFixture test_window(program.path());
  QVERIFY(QDir().mkpath(logs.filePath("pass")));
  WriteLog(log, 12, 1000);
  test_window.Open({log});
  test_window.Open({});
  QCOMPARE(test_window.dialogs->last_folder, QString());
  QCOMPARE(QDir(program.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The merge runs beside the window; once done, its log is open as any chosen log.
void MainWindowLoadingTest::StationLogsOpenAsOneMergedLog() {
  WindowFixture f;
  const QStringList logs = WriteStationLogs(f);
  OpenStationLogs(f, {logs[1], logs[0]});

  const QString merged = f.LogPath("a/rt_merged.log");
  QTRY_COMPARE(f.window->CurrentLogPath(), merged);
  QVERIFY(f.window->findChild<QAction*>("MnuOpenStationLogs")->isEnabled());
  QCOMPARE(f.window->LoadList(), QStringList{merged});
  QCOMPARE(f.window->Controls().Text4->text(),
           "Merged into rt_merged.log: 40 frames of 2 stations");
  QCOMPARE(f.window->Table().RecordCount, 40);
  for (int i = 0; i < 40; ++i) {
    QCOMPARE(orlin::viewer::RecordAt(f.window->Table(), i).Timestamp,
             LineTimestamp(i).toStdString());
  }
  QCOMPARE(Counter(f), "#1 / 40");
  QCOMPARE(f.Value(0), "5000");
  QVERIFY(f.dialogs->messages.isEmpty());

  // Merging again replaces the earlier merged log, which is no station's log.
  OpenStationLogs(f, logs);
  QTRY_COMPARE(f.window->Controls().Text4->text(),
               "Merged into rt_merged.log: 40 frames of 2 stations");
  QVERIFY(f.dialogs->messages.isEmpty());
}

void MainWindowLoadingTest::FailedStationMergeOpensNothing_data() {
  QTest::addColumn<QString>("kind");   // what is wrong
  QTest::addColumn<QString>("error");  // how the box's reason begins, after the logs' folder

  QTest::newRow("a bad line") << "bad line"
                              << "/b/rt.log:31: line 31 has 3 fields";
  QTest::newRow("the merged log is one of the logs")
      << "input"
      << "/a/rt_merged.log is the same file as the input";
  // A link or a FIFO there is the user's, and a FIFO would hold the merge forever.
  QTest::newRow("a link where the merged log goes") << "link"
                                                    << "/a/rt_merged.log: is not a plain file";
  QTest::newRow("a FIFO where the merged log goes") << "fifo"
                                                    << "/a/rt_merged.log: is not a plain file";
}

void MainWindowLoadingTest::FailedStationMergeOpensNothing() {
  QFETCH(QString, kind);
  QFETCH(QString, error);

  WindowFixture f;
  QStringList logs = WriteStationLogs(f);
  const QString merged = f.LogPath("a/rt_merged.log");
  const QString other = f.LogPath("other.log");
  WriteLog(other, 12, 9000);
  if (kind == "bad line") {
    orlin::viewer::testing::AppendText(logs[1], "20180303130000,1,2\r\n");
  } else if (kind == "input") {
    WriteLog(merged, 5, 7000);
    logs << merged;
  } else if (kind == "link") {
    QVERIFY(QFile::link(other, merged));
  } else {
    QCOMPARE(::mkfifo(QFile::encodeName(merged).constData(), 0600), 0);
  }
  f.Open({other});
  OpenStationLogs(f, logs);

  QTRY_COMPARE(f.dialogs->messages.size(), 1);
  const auto& message = f.dialogs->messages.front();
  QCOMPARE(message.icon, QMessageBox::Critical);
  QCOMPARE(message.title, "Open Station Logs");
  const QString reason =
      "The station logs could not be merged into rt_merged.log.\n" + f.logs_dir.path() + error;
  QVERIFY2(message.text.startsWith(reason), qPrintable(message.text));
  QCOMPARE(f.window->Controls().Text4->text(), "rt_merged.log has not been written");
  // The log shown stays, whole, and so does whatever had the merged log's name.
  QCOMPARE(f.window->CurrentLogPath(), other);
  QCOMPARE(f.window->Table().RecordCount, 12);
  QCOMPARE(f.Value(0), "9000");
  if (kind == "link") {
    QVERIFY(QFileInfo(merged).isSymLink());
    QCOMPARE(QFileInfo(other).size(), orlin::viewer::testing::LogLines(0, 12, 9000).size());
  } else if (kind == "bad line") {
    QVERIFY(!QFileInfo::exists(merged));
  }
}

QTEST_MAIN(MainWindowLoadingTest)
#include "main_window_loading_test.moc"
