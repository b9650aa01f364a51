// SPDX-License-Identifier: MIT
#include <QLocale>
#include <QTest>

#include "viewer_test_support.h"

using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteLog;

namespace {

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

 private:
  QString previous_dir_;
  std::unique_ptr<QTemporaryDir> work_dir_;
};

void MainWindowCsvTest::init() {
  previous_dir_ = QDir::currentPath();
  work_dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(QDir::setCurrent(work_dir_->path()));
}

void MainWindowCsvTest::cleanup() {
  QLocale::setDefault(QLocale::c());
  QDir::setCurrent(previous_dir_);
  work_dir_.reset();
}

void MainWindowCsvTest::WritesTheLoadedRecordsAndSaysSo() {
  WindowFixture f;
  WriteLog(f.LogPath("a.log"), 3, 5000);
  f.Open({f.LogPath("a.log")});
  f.Trigger("WriteCSVFile");

  const QList<QByteArray> lines = CsvLines(work_dir_->filePath("all_orlin_rt.csv"));
  QCOMPARE(lines.size(), 4);
  QVERIFY(lines[0].startsWith("UTC;Uptime;Batt A Volts;Batt B Volts;"));
  QVERIFY(lines[0].endsWith("RX Antenna;TX Antenna;\r"));
  QVERIFY(lines[1].startsWith("2018-03-03 12:00:00;5000.00;"));
  QVERIFY(lines[3].startsWith("2018-03-03 12:00:02;5002.00;"));
  QCOMPARE(f.window->Controls().Text4->text(), "all_orlin_rt.csv has been written");
  QVERIFY(f.dialogs->messages.isEmpty());
}

void MainWindowCsvTest::UsesTheLocaleDecimalSeparator() {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  WindowFixture f;
  WriteLog(f.LogPath("a.log"), 1, 5000);
  f.Open({f.LogPath("a.log")});
  f.Trigger("WriteCSVFile");

  const QList<QByteArray> lines = CsvLines(work_dir_->filePath("all_orlin_rt.csv"));
  QCOMPARE(lines.size(), 2);
  QVERIFY(lines[1].startsWith("2018-03-03 12:00:00;5000,00;"));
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
  QVERIFY(QFileInfo(work_dir_->filePath("all_orlin_rt.csv")).isDir());
  QCOMPARE(QDir(work_dir_->path()).entryList(QDir::Files), QStringList());  // no leftovers

  // Still running: the next command works.
  QVERIFY(QDir(work_dir_->path()).rmdir("all_orlin_rt.csv"));
  f.Trigger("WriteCSVFile");
  QCOMPARE(f.window->Controls().Text4->text(), "all_orlin_rt.csv has been written");
}

QTEST_MAIN(MainWindowCsvTest)
#include "main_window_csv_test.moc"
