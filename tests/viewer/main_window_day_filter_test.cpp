// SPDX-License-Identifier: MIT
// Choosing a day in Combo1 of the real window: the chosen entry is clicked in the box's list.
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLockFile>
#include <QScrollBar>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/chart/qcustomplot_chart.h"

using orlin::viewer::testing::ChooseDay;
using orlin::viewer::testing::LineTimestamp;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteLog;
using orlin::viewer::testing::WriteText;

namespace {

const QDate kDay1(2018, 3, 3);
const QDate kDay2(2018, 3, 4);

// One CR LF line of 48 fields at `second` after 12:00:00 of `day`; the uptime names the line.
QByteArray Line(QDate day, int second, int uptime) {
  QByteArray line =
      QDateTime(day, QTime(12, 0, 0)).addSecs(second).toString("yyyyMMddHHmmss").toLatin1();
  line += ",A,7," + QByteArray::number(uptime) + ",x";
  for (int field = 5; field < 48; ++field) {
    line += ',' + QByteArray::number((uptime + field) % 4096);
  }
  return line + "\r\n";
}

// Two days, and a line of the first day again after the second's, as when a receiver's clock
// was set back.
const QList<QByteArray> kTwoDayLog = {
    Line(kDay1, 0, 100), Line(kDay1, 1, 101), Line(kDay1, 2, 102),
    Line(kDay2, 0, 200), Line(kDay2, 1, 201), Line(kDay1, 3, 103),
};

QByteArray Join(const QList<QByteArray>& lines) {
  QByteArray text;
  for (const QByteArray& line : lines) {
    text += line;
  }
  return text;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QList<double> Uptimes(WindowFixture& f) {
  QList<double> uptimes;
  for (int i = 0; i < f.window->Table().RecordCount; ++i) {
    uptimes << orlin::viewer::RecordAt(f.window->Table(), i).Values[0];
  }
  return uptimes;
}

QString FirstChartLabel(WindowFixture& f) {
  orlin::QCustomPlotChart* chart = f.window->Controls().MSChart1;
  chart->Flush();
  const QVector<QString> labels = chart->xAxis->tickVectorLabels();
  return labels.isEmpty() ? QString() : labels.first();
}

QString DayFile(WindowFixture& f) { return f.program_dir.filePath("temp.txt"); }

// What the user sees of the loaded records.
struct View {
  int record_count;
  QList<double> uptimes;
  QString counter;
  QString uptime_box;
  QString timestamp;
  QString time_span;
  QString first_chart_label;
  QString day_box;
  bool bar_enabled;

  bool operator==(const View&) const = default;
};

View ViewOf(WindowFixture& f) {
  auto& c = f.window->Controls();
  return {f.window->Table().RecordCount,
          Uptimes(f),
          c.Text2->text(),
          f.Value(0),
          c.Label1->text(),
          c.Label3->text(),
          FirstChartLabel(f),
          c.Combo1->currentText(),
          c.HScroll1->isEnabled()};
}

}  // namespace

class MainWindowDayFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void ChosenDayLoadsExactlyItsLines();
  void DayOnlyInAnEarlierFileShowsNoRecords();
  void DayFileGoesToAFolderMadeWhenMissing();
  void FailedFilterLeavesTheViewAlone_data();
  void FailedFilterLeavesTheViewAlone();
};

void MainWindowDayFilterTest::ChosenDayLoadsExactlyItsLines() {
  WindowFixture f;
  const QString log = f.LogPath("Orlinrttelemetry20180303.log");
  WriteText(log, Join(kTwoDayLog));
  f.Open({log});
  QCOMPARE(FirstChartLabel(f), "2018-03-03");

  ChooseDay(f, "2018-03-03");
  QCOMPARE(Uptimes(f), (QList<double>{100, 101, 102, 103}));
  // Each line as the log has it, CR included, and then CR LF.
  QCOMPARE(ReadAll(DayFile(f)),
           QByteArray(kTwoDayLog[0] + kTwoDayLog[1] + kTwoDayLog[2] + kTwoDayLog[5])
               .replace("\r\n", "\r\r\n"));
  QCOMPARE(f.window->CurrentLogPath(), log);
  QCOMPARE(f.window->Controls().Combo1->currentText(), "2018-03-03");
  QCOMPARE(f.window->Controls().Text2->text(), "#1 / 4");
  QCOMPARE(f.Value(0), "100");  // the record position 1 names
  QCOMPARE(f.window->Controls().Label3->text(),
           "time span: " + LineTimestamp(0, kDay1) + "->" + LineTimestamp(3, kDay1));
  QCOMPARE(FirstChartLabel(f), "12:00:00");  // one day: the time of day
  QCOMPARE(f.window->SelectedChannel(), 9);

  // Again: the log is read again, not the day file.
  const View first = ViewOf(f);
  ChooseDay(f, "2018-03-03");
  QCOMPARE(ViewOf(f), first);

  ChooseDay(f, "2018-03-04");
  QCOMPARE(Uptimes(f), (QList<double>{200, 201}));
  QCOMPARE(ReadAll(DayFile(f)),
           QByteArray(kTwoDayLog[3] + kTwoDayLog[4]).replace("\r\n", "\r\r\n"));
  QCOMPARE(f.window->CurrentLogPath(), log);
  QCOMPARE(f.window->Controls().Text4->text(), log);
  QVERIFY(f.dialogs->messages.isEmpty());

  // "all days", the first entry, loads the whole log again, and the labels are dates again.
  f.window->Controls().HScroll1->setValue(2);
  ChooseDay(f, "all days");
  QCOMPARE(f.window->Controls().Combo1->findText("all days"), 0);
  QCOMPARE(Uptimes(f), (QList<double>{100, 101, 102, 200, 201, 103}));
  QCOMPARE(f.window->Controls().Combo1->currentText(), "all days");
  QCOMPARE(FirstChartLabel(f), "2018-03-03");
  QCOMPARE(f.window->Controls().Text2->text(), "#2 / 6");
  QCOMPARE(f.Value(0), "101");
  QCOMPARE(f.window->SelectedChannel(), 9);

  // So does a new open after a day was chosen.
  ChooseDay(f, "2018-03-04");
  f.Open({log});
  QCOMPARE(f.window->Controls().Combo1->currentText(), "all days");
  QCOMPARE(FirstChartLabel(f), "2018-03-03");
  QCOMPARE(f.window->Table().RecordCount, 6);
  QVERIFY(f.dialogs->messages.isEmpty());
}

// An installed copy keeps the day file in the user's cache folder, which may not exist yet.
void MainWindowDayFilterTest::DayFileGoesToAFolderMadeWhenMissing() {
  QTemporaryDir home;
  const QString cache = home.filePath("cache/orlin-rt-viewer");
  orlin::viewer::FilePlaces places = orlin::viewer::FilePlacesIn(home.filePath("program"));
  places.day_file_folder = cache;
  WindowFixture f(places);
  const QString log = f.LogPath("Orlinrttelemetry20180303.log");
  WriteText(log, Join(kTwoDayLog));
  f.Open({log});

  ChooseDay(f, "2018-03-04");
  QVERIFY(f.dialogs->messages.isEmpty());
  QCOMPARE(Uptimes(f), (QList<double>{200, 201}));
  QCOMPARE(ReadAll(cache + "/temp.txt"),
           QByteArray(kTwoDayLog[3] + kTwoDayLog[4]).replace("\r\n", "\r\r\n"));
  QVERIFY(!QFile::exists(home.filePath("program")));
}

void MainWindowDayFilterTest::DayOnlyInAnEarlierFileShowsNoRecords() {
  WindowFixture f;
  const QString earlier = f.LogPath("a.log");
  const QString later = f.LogPath("b.log");
  WriteLog(earlier, 30, 1000, kDay1);
  WriteLog(later, 20, 2000, kDay2);
  f.Open({later, earlier});
  QCOMPARE(f.window->CurrentLogPath(), later);

  ChooseDay(f, "2018-03-03");

  auto& c = f.window->Controls();
  QCOMPARE(f.window->Table().RecordCount, 0);
  for (int channel = 0; channel < orlin::kChannelCount; ++channel) {
    QVERIFY(f.Value(channel).isEmpty());
  }
  QVERIFY(c.Label1->text().isEmpty());
  QCOMPARE(c.Text2->text(), "#0 / 0");
  QVERIFY(!c.HScroll1->isEnabled());
  QCOMPARE(c.Label3->text(), "time span: ");
  QCOMPARE(FirstChartLabel(f), QString());
  QCOMPARE(ReadAll(DayFile(f)), QByteArray());
  QCOMPARE(f.window->CurrentLogPath(), later);
  QVERIFY(f.dialogs->messages.isEmpty());

  // The later file's day still comes from it.
  ChooseDay(f, "2018-03-04");
  QCOMPARE(f.window->Table().RecordCount, 20);
  QVERIFY(c.HScroll1->isEnabled());

  // "all days" loads both files again, in their order: the later one stays, and every day is
  // listed once still.
  ChooseDay(f, "all days");
  QCOMPARE(f.window->Table().RecordCount, 20);
  QCOMPARE(f.Value(0), "2000");
  QCOMPARE(f.window->CurrentLogPath(), later);
  QCOMPARE(c.Combo1->count(), 3);
  QCOMPARE(c.Combo1->currentText(), "all days");
}

void MainWindowDayFilterTest::FailedFilterLeavesTheViewAlone_data() {
  QTest::addColumn<QString>("failure");
  QTest::addColumn<QString>("reason");  // after the file's path

  QTest::newRow("blank line in the log") << "blank"
                                         << " has a blank line, line 4, which holds no day.";
  QTest::newRow("log no longer readable") << "unreadable"
                                          << " cannot be read: it is a folder, not a file";
  QTest::newRow("log replaced by a FIFO, which must not block")
      << "fifo"
      << " cannot be read: it is not a regular file";
  QTest::newRow("a line too long to be a log line") << "long line"
                                                    << ": line 4 is longer than 1048576 bytes.";
  QTest::newRow("day file not writable") << "day file"
                                         << ": Is a directory";
  QTest::newRow("another viewer writes the day file")
      << "locked"
      << " is in use by another ORLIN RT Telemetry Decoder";
}

void MainWindowDayFilterTest::FailedFilterLeavesTheViewAlone() {
  QFETCH(QString, failure);
  QFETCH(QString, reason);

  WindowFixture f;
  const QString log = f.LogPath("a.log");
  WriteText(log, Join(kTwoDayLog));
  f.Open({log});
  f.window->Controls().HScroll1->setValue(5);
  const View before = ViewOf(f);

  QString named = log;
  QLockFile other_viewer(DayFile(f) + ".lock");
  if (failure == "blank") {
    WriteText(log, Join(kTwoDayLog.mid(0, 3)) + "\n" + Join(kTwoDayLog.mid(3)));
  } else if (failure == "unreadable") {
    QVERIFY(QFile::remove(log));
    QVERIFY(QDir().mkdir(log));
  } else if (failure == "locked") {
    named = DayFile(f);
    QVERIFY(other_viewer.tryLock(0));
  } else if (failure == "fifo") {
    QVERIFY(QFile::remove(log));
    QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
  } else if (failure == "long line") {
    WriteText(log, Join(kTwoDayLog.mid(0, 3)) + QByteArray(1048577, '7') + "\r\n" +
                       Join(kTwoDayLog.mid(3)));
  } else {
    named = DayFile(f);
    QVERIFY(QDir().mkdir(named));
  }
  ChooseDay(f, "2018-03-04");

  QCOMPARE(f.dialogs->messages.size(), 1);
  const auto& message = f.dialogs->messages.front();
  QCOMPARE(message.icon, QMessageBox::Critical);
  QCOMPARE(message.title, "Select Day");
  QVERIFY2(message.text.startsWith("2018-03-04 could not be selected.\n"),
           qPrintable(message.text));
  QVERIFY2(message.text.contains(named + reason), qPrintable(message.text));
  // Nothing loaded, and the day box reads as before, so the labels keep their form.
  QCOMPARE(ViewOf(f), before);
  QCOMPARE(f.window->CurrentLogPath(), log);
  // No day file, and nothing half-written beside it.
  const QStringList left = failure == "day file" ? QStringList{"temp.txt"}
                           : failure == "locked" ? QStringList{"temp.txt.lock"}
                                                 : QStringList{};
  QCOMPARE(QDir(f.program_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), left);
}

QTEST_MAIN(MainWindowDayFilterTest)
#include "main_window_day_filter_test.moc"
