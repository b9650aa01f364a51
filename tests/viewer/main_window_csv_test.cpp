// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QComboBox>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "viewer/day_filter_command.h"
#include "tests/support/user_locale.h"
#include "tests/viewer/viewer_test_support.h"

using orlin::testing::UserLocale;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteLog;

namespace {

// Gives back the bytes "(missing)" when the file cannot be opened, so a before-and-after
// comparison of a source still has a value on both sides instead of stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Splits on LF only, so each line keeps any CR it ends with, and the header check below can look
// for "\r". The empty piece after the final LF is dropped, so a header and three records give 4. A
// file that cannot be opened gives an empty list, which makes the size checks fail.
QList<QByteArray> CsvLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

}  // namespace

// The export lands in the current working directory, so every test runs in a temporary one.
class MainWindowCsvTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void WritesTheLoadedRecordsAndSaysSo();
  void UsesTheLocaleDecimalSeparator();
  void FailureIsShownAndTheWindowCarriesOn();
  void NeverReplacesWhatTheRecordsComeFromNorWaitsForAReader_data();
  void NeverReplacesWhatTheRecordsComeFromNorWaitsForAReader();

 private:
  // Holds the working directory from before the test, which cleanup returns to.
  QString previous_dir_;
  std::unique_ptr<QTemporaryDir> work_dir_;
};

// Runs before every test function and every data row, so each one exports into its own fresh
// temporary directory.
void MainWindowCsvTest::init() {
  previous_dir_ = QDir::currentPath();
  work_dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(QDir::setCurrent(work_dir_->path()));
}

// Goes back to the earlier directory before the temporary one is destroyed, so the process does
// not go on in a removed working directory.
void MainWindowCsvTest::cleanup() {
  QDir::setCurrent(previous_dir_);
  work_dir_.reset();
}

void MainWindowCsvTest::WritesTheLoadedRecordsAndSaysSo() {
  WindowFixture f;
  // Three lines whose uptime starts at 5000 and rises by one a line, one second apart. The export
  // holds the header and then "5000.00" through "5002.00".
  WriteLog(f.LogPath("a.log"), 3, 5000);
  f.Open({f.LogPath("a.log")});
  f.Trigger("WriteCSVFile");

  const QList<QByteArray> lines = CsvLines(work_dir_->filePath("all_orlin_rt.csv"));
  QCOMPARE(lines.size(), 4);
  QVERIFY(lines[0].startsWith("UTC;Uptime;Batt A Volts;Batt B Volts;"));
  QVERIFY(lines[0].endsWith("RX Antenna;TX Antenna;\r"));
  QVERIFY(lines[1].startsWith("2018-03-03 12:00:00;5000.00;"));
  QVERIFY(lines[3].startsWith("2018-03-03 12:00:02;5002.00;"));
  // Success is shown in the status line Text4 and raises no dialog.
  QCOMPARE(f.window->Controls().Text4->text(), "all_orlin_rt.csv has been written");
  QVERIFY(f.dialogs->messages.isEmpty());
}

void MainWindowCsvTest::UsesTheLocaleDecimalSeparator() {
  // The comma locale stays in force for this whole test, so the uptime 5000 is written as
  // "5000,00".
  const UserLocale user(orlin::testing::kCommaLocale);
  WindowFixture f;
  WriteLog(f.LogPath("a.log"), 1, 5000);
  f.Open({f.LogPath("a.log")});
  f.Trigger("WriteCSVFile");

  const QList<QByteArray> lines = CsvLines(work_dir_->filePath("all_orlin_rt.csv"));
  QCOMPARE(lines.size(), 2);
  QVERIFY(lines[1].startsWith("2018-03-03 12:00:00;5000,00;"));
  // No '.' anywhere on the record line, so no number falls back to a dot separator.
  QVERIFY(!lines[1].contains('.'));
}

void MainWindowCsvTest::FailureIsShownAndTheWindowCarriesOn() {
  WindowFixture f;
  WriteLog(f.LogPath("a.log"), 3, 5000);
  f.Open({f.LogPath("a.log")});
  // A folder of the export's name cannot be replaced by a file.
  QVERIFY(QDir(work_dir_->path()).mkdir("all_orlin_rt.csv"));
  f.Trigger("WriteCSVFile");

  QCOMPARE(f.dialogs->messages.size(), 1);
  const auto& message = f.dialogs->messages.front();
  QCOMPARE(message.icon, QMessageBox::Critical);
  QVERIFY2(message.text.startsWith("all_orlin_rt.csv could not be written."),
           qPrintable(message.text));
  QVERIFY(message.text.contains("all_orlin_rt.csv:"));  // the reason names the file
  QCOMPARE(f.window->Controls().Text4->text(), "all_orlin_rt.csv has not been written");
  // The folder that blocked the export is still there as it was.
  QVERIFY(QFileInfo(work_dir_->filePath("all_orlin_rt.csv")).isDir());
  QCOMPARE(QDir(work_dir_->path()).entryList(QDir::Files), QStringList());  // no leftovers

  // Still running: the next command works.
  QVERIFY(QDir(work_dir_->path()).rmdir("all_orlin_rt.csv"));
  // Once the folder is gone, the same command writes the file, so the failure left no state that
  // blocks later exports.
  f.Trigger("WriteCSVFile");
  QCOMPARE(f.window->Controls().Text4->text(), "all_orlin_rt.csv has been written");
}

// Each row makes the export's path something the export must not write through: the loaded log
// itself, a symbolic link to the day file the window reads, or a FIFO with no reader.
void MainWindowCsvTest::NeverReplacesWhatTheRecordsComeFromNorWaitsForAReader_data() {
  QTest::addColumn<QString>("export_name_is");
  QTest::newRow("the loaded log") << "the log";
  QTest::newRow("a link to the day file shown") << "the day file";
  QTest::newRow("a FIFO nobody reads") << "a FIFO";
}

void MainWindowCsvTest::NeverReplacesWhatTheRecordsComeFromNorWaitsForAReader() {
  QFETCH(QString, export_name_is);
  WindowFixture f;
  const QString csv = work_dir_->filePath("all_orlin_rt.csv");
  // In the "the log" row the log is written at the export's own path, so writing the export would
  // overwrite its input.
  const QString log = export_name_is == "the log" ? csv : f.LogPath("a.log");
  WriteLog(log, 3, 5000);
  f.Open({log});
  QString expected_reason;
  QString source = log;
  if (export_name_is == "the day file") {
    QComboBox* combo = f.window->Controls().Combo1;
    const int day = combo->findText("2018-03-03");
    QVERIFY(day >= 0);
    combo->setCurrentIndex(day);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
    // signal is sent by hand to load the day.
    emit combo->activated(day);
    QCOMPARE(f.window->Table().RecordCount, 3);
    // The window now reads the day file, so the link at the export's path names that file.
    source = orlin::viewer::DayFilePath(f.program_dir.path());
    QVERIFY(QFile::link(source, csv));
  }
  if (export_name_is == "a FIFO") {
    QCOMPARE(::mkfifo(QFile::encodeName(csv).constData(), 0644), 0);
    // ENXIO is the error POSIX gives a non-blocking open for writing of a FIFO that has no reader.
    // The message is expected to carry its text.
    expected_reason = "all_orlin_rt.csv: " + QString::fromLocal8Bit(std::strerror(ENXIO));
  } else {
    expected_reason = "all_orlin_rt.csv is the same file as the input " + source;
  }
  // Taken before the export, to show afterwards that the source's contents did not change.
  const QByteArray source_bytes = ReadAll(source);

  f.Trigger("WriteCSVFile");  // returns at once: a FIFO without a reader does not hold it up

  QCOMPARE(f.dialogs->messages.size(), 1);
  QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
  QVERIFY2(f.dialogs->messages[0].text.contains(expected_reason),
           qPrintable(f.dialogs->messages[0].text));
  QCOMPARE(f.window->Controls().Text4->text(), "all_orlin_rt.csv has not been written");
  QCOMPARE(ReadAll(source), source_bytes);
  if (export_name_is == "a FIFO") {
    struct stat status {};
    // lstat checks the path itself, so this shows the FIFO was left in place and not replaced by a
    // regular file.
    QCOMPARE(::lstat(QFile::encodeName(csv).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
  }
}

QTEST_MAIN(MainWindowCsvTest)
#include "main_window_csv_test.moc"
