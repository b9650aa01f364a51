// SPDX-License-Identifier: MIT
// The "Passes" window over the loaded records: its rows, and what a double-click moves.
#include "viewer/passes_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/log_follow.h"
#include "viewer/window_placement.h"

using orlin::QCustomPlotChart;
using orlin::viewer::LogFollow;
using orlin::viewer::PassesWindow;
using orlin::viewer::testing::AppendText;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteText;

namespace {

const QDateTime kStart(QDate(2018, 3, 3), QTime(12, 0, 0));

// A log line at `seconds` after 12:00:00 with the uptime given and Exp 1 Failure reading FAIL
// when `failed`; both antennas deployed, every other field 0.
QByteArray Line(int seconds, int uptime, bool failed = false) {
  QByteArray text = kStart.addSecs(seconds).toString("yyyyMMddHHmmss").toLatin1();
  text += ",A,7," + QByteArray::number(uptime) + ",x";
  for (int field = 5; field < 48; ++field) {
    const bool on = (field == 38 && failed) || field == 46 || field == 47;
    text += on ? ",1" : ",0";
  }
  return text + "\r\n";
}

// Pass 1: 30 frames from 12:00:00, uptime 100 on. Pass 2: 15 frames from 13:00:00 after a
// reboot (uptime 5 on), Exp 1 Failure going to FAIL at its eleventh frame (record 40).
QByteArray TwoPasses() {
  QByteArray text;
  for (int i = 0; i < 30; ++i) {
    text += Line(i, 100 + i);
  }
  for (int i = 0; i < 15; ++i) {
    text += Line(3600 + i, 5 + i, i >= 10);
  }
  return text;
}

// A program folder holding `limits` as its limits.ini, unless they are empty; a base of the
// fixture, so that it is there before the window looks for it.
struct LimitsFolder {
  explicit LimitsFolder(const QByteArray& limits) {
    if (!limits.isEmpty()) {
      WriteText(QDir(folder.path()).filePath("limits.ini"), limits);
    }
  }
  QTemporaryDir folder;
};

struct PassesFixture : LimitsFolder, WindowFixture {
  explicit PassesFixture(const QByteArray& limits = {})
      : LimitsFolder(limits), WindowFixture(folder.path()) {
    WriteText(log, TwoPasses());
    Open({log});
    Trigger("MnuPasses");
    passes = window->findChild<PassesWindow*>();
  }

  [[nodiscard]] QStringList Row(const QTableView* view, int row) const {
    QStringList fields;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
      fields << view->model()->index(row, column).data().toString();
    }
    return fields;
  }
  [[nodiscard]] QString Counter() const { return window->Controls().Text2->text(); }
  static void DoubleClick(QTableView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    // The view takes a double-click only on the row a press chose, and QTest's sends none first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }

  QString log = LogPath("Orlinrttelemetry20180303.log");
  PassesWindow* passes = nullptr;
};

}  // namespace

class PassesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsThePassesAndEventsOfTheLoadedLog();
  void DoubleClickMovesTheGridAndZoomsTheChart();
  void FollowsANewLoadAndTheLiveView();
  void ShownAgainItSummarizesWhatWasLoadedMeanwhile();
  void CopiesTheSelectedRowsWithTheHeader();
  void LimitsOfLimitsIniAddEventsAndACount();
  void OpensBesideBelowOrOverTheChart_data();
  void OpensBesideBelowOrOverTheChart();
};

void PassesWindowTest::ListsThePassesAndEventsOfTheLoadedLog() {
  PassesFixture f;
  QVERIFY(f.passes != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(f.passes));
  QCOMPARE(f.passes->windowModality(), Qt::NonModal);
  QVERIFY(f.window->isEnabled());

  const QTableView* passes = f.passes->PassTable();
  QCOMPARE(passes->model()->rowCount(), 2);
  QCOMPARE(f.passes->PassHeading()->text(), "Passes (2)");
  QCOMPARE(passes->model()->headerData(0, Qt::Horizontal).toString(), "Pass");
  QCOMPARE(passes->model()->headerData(11, Qt::Horizontal).toString(), "Uptime End");
  // The units in the headers.
  QCOMPARE(passes->model()->headerData(3, Qt::Horizontal).toString(), "Duration (s)");
  QCOMPARE(passes->model()->headerData(5, Qt::Horizontal).toString(), "Min RSSI (dBm)");
  QCOMPARE(passes->model()->headerData(6, Qt::Horizontal).toString(), "Max RSSI (dBm)");
  QCOMPARE(passes->model()->headerData(7, Qt::Horizontal).toString(), "Min Batt (V)");
  QCOMPARE(passes->model()->headerData(8, Qt::Horizontal).toString(),
           QString::fromUtf8("Max Temp (\u00B0C)"));
  QCOMPARE(f.Row(passes, 0).mid(0, 5),
           (QStringList{"1", "2018-03-03 12:00:00", "2018-03-03 12:00:29", "29", "30"}));
  QCOMPARE(f.Row(passes, 0).mid(10, 2), (QStringList{"100.00", "129.00"}));
  QCOMPARE(f.Row(passes, 1).mid(0, 5),
           (QStringList{"2", "2018-03-03 13:00:00", "2018-03-03 13:00:14", "14", "15"}));
  QCOMPARE(f.Row(passes, 1).mid(10, 2), (QStringList{"5.00", "19.00"}));
  // Without limits no count claims that every frame was green.
  QCOMPARE(passes->model()->headerData(12, Qt::Horizontal).toString(), "Frames Outside Limits");
  QCOMPARE(f.Row(passes, 1).at(12), "");

  const QTableView* events = f.passes->EventTable();
  QCOMPARE(f.passes->EventHeading()->text(), "Events (2)");
  QVERIFY(events->isVisible());
  QVERIFY(!f.passes->findChild<QLabel*>("NoEvents")->isVisible());
  // The events take what their rows need, the passes the rest.
  QCOMPARE(events->verticalScrollBar()->maximum(), 0);
  QVERIFY(events->height() < passes->height());
  // Where the window has its own size, every column of the passes fits.
  f.passes->resize(f.passes->sizeHint());
  QApplication::processEvents();
  QCOMPARE(passes->horizontalScrollBar()->maximum(), 0);

  // Beside, below, or at worst over the chart: never over the grid, which ends above the chart.
  const QWidget* chart_frame = f.window->Controls().Frame1;
  const QRect grid(
      f.window->frameGeometry().topLeft(),
      QPoint(f.window->frameGeometry().right(), chart_frame->mapToGlobal(QPoint(0, 0)).y() - 1));
  QVERIFY(!f.passes->frameGeometry().intersects(grid));
  QCOMPARE(events->model()->rowCount(), 2);
  QCOMPARE(f.Row(events, 0), (QStringList{"2018-03-03 13:00:00", "reboot", "Uptime", "129", "5"}));
  QCOMPARE(f.Row(events, 1),
           (QStringList{"2018-03-03 13:00:10", "change", "Exp 1 Failure", "OK", "FAIL"}));

  // Chosen again, the command brings the same window forward.
  f.passes->close();
  f.Trigger("MnuPasses");
  QCOMPARE(f.window->findChildren<PassesWindow*>().size(), 1);
  QVERIFY(f.passes->isVisible());
}

void PassesWindowTest::DoubleClickMovesTheGridAndZoomsTheChart() {
  PassesFixture f;
  QVERIFY(QTest::qWaitForWindowExposed(f.passes));
  QTableView* passes = f.passes->PassTable();
  const QCustomPlotChart* chart = f.window->Controls().MSChart1;

  PassesFixture::DoubleClick(passes, 1);
  QCOMPARE(f.Counter(), "#31 / 45");
  QCOMPARE(f.window->Controls().Text1[0]->text(), "5");
  QCOMPARE(chart->xAxis->range(), QCPRange(29.5, 44.5));

  PassesFixture::DoubleClick(passes, 0);
  QCOMPARE(f.Counter(), "#1 / 45");
  QCOMPARE(chart->xAxis->range(), QCPRange(-0.5, 29.5));

  PassesFixture::DoubleClick(f.passes->EventTable(), 1);
  QCOMPARE(f.Counter(), "#41 / 45");

  // Uptime Start sorts as numbers, 5.00 before 100.00, and the first row is then pass 2.
  passes->sortByColumn(10, Qt::AscendingOrder);
  QCOMPARE(f.Row(passes, 0).front(), "2");
  QCOMPARE(f.Row(passes, 1).front(), "1");
  PassesFixture::DoubleClick(passes, 0);
  QCOMPARE(f.Counter(), "#31 / 45");
  passes->sortByColumn(4, Qt::DescendingOrder);  // Frames: 30, 15
  QCOMPARE(f.Row(passes, 0).front(), "1");
}

void PassesWindowTest::FollowsANewLoadAndTheLiveView() {
  PassesFixture f;
  QTableView* passes = f.passes->PassTable();
  passes->sortByColumn(0, Qt::DescendingOrder);

  const QString other = f.LogPath("Orlinrttelemetry20180304.log");
  WriteText(other, Line(0, 700) + Line(1, 701) + Line(2, 702));
  f.Open({other});
  QCOMPARE(passes->model()->rowCount(), 1);
  QCOMPARE(f.Row(passes, 0).mid(0, 5),
           (QStringList{"1", "2018-03-03 12:00:00", "2018-03-03 12:00:02", "2", "3"}));
  QCOMPARE(f.passes->EventTable()->model()->rowCount(), 0);
  QCOMPARE(f.passes->PassHeading()->text(), "Passes (1)");
  QCOMPARE(f.passes->EventHeading()->text(), "Events (0)");
  QVERIFY(f.passes->findChild<QLabel*>("NoEvents")->isVisible());
  QVERIFY(!f.passes->EventTable()->isVisible());

  // Frames appended while following make a pass of their own, listed in the order chosen.
  auto* follow = f.window->findChild<LogFollow*>();
  QSignalSpy looked(follow, &LogFollow::Looked);
  f.Trigger("MnuFollow");
  QVERIFY(looked.wait());
  AppendText(other, Line(7200, 7900) + Line(7201, 7901));
  QVERIFY(looked.wait());
  QCOMPARE(passes->model()->rowCount(), 2);
  QCOMPARE(f.Row(passes, 0).mid(0, 5),
           (QStringList{"2", "2018-03-03 14:00:00", "2018-03-03 14:00:01", "1", "2"}));
  QCOMPARE(f.passes->PassHeading()->text(), "Passes (2)");
}

void PassesWindowTest::ShownAgainItSummarizesWhatWasLoadedMeanwhile() {
  PassesFixture f;
  f.passes->close();
  const QString other = f.LogPath("Orlinrttelemetry20180304.log");
  WriteText(other, Line(0, 700) + Line(1, 701) + Line(2, 702));
  f.Open({other});
  QCOMPARE(f.passes->PassTable()->model()->rowCount(), 2);  // closed, it works for no one

  f.Trigger("MnuPasses");
  QCOMPARE(f.passes->PassTable()->model()->rowCount(), 1);
  QCOMPARE(f.Row(f.passes->PassTable(), 0).mid(0, 5),
           (QStringList{"1", "2018-03-03 12:00:00", "2018-03-03 12:00:02", "2", "3"}));
}

void PassesWindowTest::CopiesTheSelectedRowsWithTheHeader() {
  PassesFixture f;
  QVERIFY(QTest::qWaitForWindowActive(f.passes));
  QTableView* events = f.passes->EventTable();
  events->setFocus();
  events->selectAll();
  QTest::keyClick(events, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(),
           "UTC\tEvent\tChannel\tFrom\tTo\n"
           "2018-03-03 13:00:00\treboot\tUptime\t129\t5\n"
           "2018-03-03 13:00:10\tchange\tExp 1 Failure\tOK\tFAIL\n");

  // The rows as shown, sorted, whatever order they were selected in.
  QTableView* passes = f.passes->PassTable();
  passes->setFocus();
  passes->sortByColumn(0, Qt::DescendingOrder);
  passes->selectRow(1);
  passes->selectionModel()->select(passes->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(passes, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  QCOMPARE(lines.size(), 4);  // the header, two rows and the end of the last line
  QVERIFY(lines[0].startsWith("Pass\tStart\tEnd\tDuration (s)\tFrames\t"));
  QVERIFY(lines[1].startsWith("2\t2018-03-03 13:00:00\t"));
  QVERIFY(lines[2].startsWith("1\t2018-03-03 12:00:00\t"));
}

// The frames: a screen's available area, the main window, and its grid, the top 270 pixels of
// it; the Passes window wants 1000 x 560 and no less than 480 x 300.
void PassesWindowTest::LimitsOfLimitsIniAddEventsAndACount() {
  PassesFixture f("Exp 1 Failure = 0, , , 0\r\n");
  const QTableView* passes = f.passes->PassTable();
  QCOMPARE(f.Row(passes, 0).at(12), "0");
  QCOMPARE(f.Row(passes, 1).at(12), "5");
  const QTableView* events = f.passes->EventTable();
  QCOMPARE(f.passes->EventHeading()->text(), "Events (3)");
  QCOMPARE(f.Row(events, 2),
           (QStringList{"2018-03-03 13:00:10", "limit", "Exp 1 Failure", "green", "red"}));
}

void PassesWindowTest::OpensBesideBelowOrOverTheChart_data() {
  QTest::addColumn<QRect>("screen");
  QTest::addColumn<QPoint>("main");  // top left of a 750 x 640 main window
  QTest::addColumn<QRect>("place");

  QTest::newRow("room on the right")
      << QRect(0, 0, 1920, 1080) << QPoint(100, 100) << QRect(850, 100, 1000, 560);
  QTest::newRow("room on the left only")
      << QRect(0, 0, 1920, 1080) << QPoint(1100, 100) << QRect(100, 100, 1000, 560);
  QTest::newRow("pushed up to stay on the screen")
      << QRect(0, 0, 1920, 1080) << QPoint(100, 700) << QRect(850, 520, 1000, 560);
  QTest::newRow("no room beside: below")
      << QRect(0, 0, 1280, 1200) << QPoint(265, 0) << QRect(265, 640, 1000, 560);
  QTest::newRow("below, as high as the room")
      << QRect(0, 0, 1280, 1024) << QPoint(265, 0) << QRect(265, 640, 1000, 384);
  QTest::newRow("no room below: beside, narrowed")
      << QRect(0, 0, 1280, 1024) << QPoint(0, 192) << QRect(750, 192, 530, 560);
  QTest::newRow("no room anywhere: over the chart, under the grid")
      << QRect(0, 0, 1024, 768) << QPoint(137, 64) << QRect(24, 334, 1000, 434);
  QTest::newRow("a screen of the main window's size")
      << QRect(0, 0, 800, 600) << QPoint(25, 0) << QRect(0, 270, 800, 330);
}

void PassesWindowTest::OpensBesideBelowOrOverTheChart() {
  QFETCH(QRect, screen);
  QFETCH(QPoint, main);
  QFETCH(QRect, place);

  const QRect main_frame(main, QSize(750, 640));
  const QRect grid(main, QSize(750, 270));
  const QRect chosen =
      orlin::viewer::PlaceBeside(screen, main_frame, grid, QSize(1000, 560), QSize(480, 300));
  QCOMPARE(chosen, place);
  QVERIFY(screen.contains(chosen));
  QVERIFY(!chosen.intersects(grid));
}

QTEST_MAIN(PassesWindowTest)
#include "passes_window_test.moc"
