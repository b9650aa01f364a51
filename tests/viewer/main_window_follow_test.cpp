// SPDX-License-Identifier: MIT
// "Follow Log": the window follows a log that the test, or a writer thread, appends to.
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/log_follow.h"

using orlin::viewer::FollowingText;
using orlin::viewer::FollowTableFullText;
using orlin::viewer::FollowWaitsText;
using orlin::viewer::LogFollow;
using orlin::viewer::testing::AppendText;
using orlin::viewer::testing::ChooseDay;
using orlin::viewer::testing::LogLines;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteLog;
using orlin::viewer::testing::WriteText;

namespace {

// Line n of a log written with this uptime carries uptime kUptime + n, as the record checks below
// rely on.
constexpr int kUptime = 5000;  // uptime of line 0 of the followed log
const QDate kDay1(2018, 3, 3);
const QDate kDay2(2018, 3, 4);

// A window that opened a log of `lines` lines and follows it, the first look over.
struct FollowFixture : WindowFixture {
  // Writes and opens a log of `lines` lines, 20 unless given, then turns following on. The
  // constructor returns only after the first look is done.
  explicit FollowFixture(int lines = 20) : path(LogPath("Orlinrttelemetry20180303.log")) {
    WriteLog(path, lines, kUptime);
    Open({path});
    Follow();
  }

  // Turns following on (or off) as a click on the command does, and lets the first look run.
  void Follow() {
    // The spy is made before the command runs, so a look that happens during the trigger is not
    // missed. The wait happens only when the click left following on.
    QSignalSpy looked(follow(), &LogFollow::Looked);
    Trigger("MnuFollow");
    if (IsFollowing()) {
      QVERIFY(looked.wait());
    }
  }
  // Appends `text` in one write and waits until the window has looked at it.
  void Append(const QString& log, const QByteArray& text) {
    // The spy is made before the write, so the look that the append causes is caught. A wait that
    // times out fails the test.
    QSignalSpy looked(follow(), &LogFollow::Looked);
    AppendText(log, text);
    QVERIFY(looked.wait());
  }

  // The first LogFollow child of the window.
  [[nodiscard]] LogFollow* follow() const { return window->findChild<LogFollow*>(); }
  [[nodiscard]] bool IsFollowing() const {
    // The checked state of the MnuFollow action is what counts as following here.
    return window->findChild<QAction*>(QStringLiteral("MnuFollow"))->isChecked();
  }
  [[nodiscard]] int Records() const { return window->Table().RecordCount; }
  [[nodiscard]] QString Status() const { return window->Controls().Text4->text(); }
  [[nodiscard]] QString Counter() const { return window->Controls().Text2->text(); }
  [[nodiscard]] QScrollBar* Bar() const { return window->Controls().HScroll1; }

  QString path;
};

// Whether the window's table holds exactly what a load of `log` would put there.
bool HoldsTheLog(const WindowFixture& f, const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray text = file.readAll();
  auto loaded = std::make_unique<orlin::RecordTable>();
  struct : orlin::DaySink {
    void AddDay(const std::string& /*day*/) override {}
  } days;
  if (orlin::DecodeLogText(
          std::string_view(text.constData(), static_cast<std::size_t>(text.size())), *loaded,
          days)) {
    return false;
  }
  const orlin::RecordTable& shown = f.window->Table();
  if (shown.RecordCount != loaded->RecordCount) {
    qWarning("%d records, the log has %d", shown.RecordCount, loaded->RecordCount);
    return false;
  }
  for (int i = 0; i < shown.RecordCount; ++i) {
    const auto& a = orlin::viewer::RecordAt(shown, i);
    const auto& b = orlin::viewer::RecordAt(*loaded, i);
    if (a.Timestamp != b.Timestamp || a.Values != b.Values) {
      qWarning("record %d differs", i);
      return false;
    }
  }
  return true;
}

// Moves `from` over `to`, as a program replaces a file whole.
void ReplaceFile(const QString& from, const QString& to) {
  // rename puts the new file at `to` in one step, so a follower of that path sees a different
  // file, never a half-written one.
  QCOMPARE(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

}  // namespace

class MainWindowFollowTest : public QObject {
  Q_OBJECT

 private slots:
  void AppendedLinesAreShownOnceEachWhole_data();
  void AppendedLinesAreShownOnceEachWhole();
  void ReceiverWritingInPiecesMeanwhile();
  void BurstIsOneUpdate();
  void BadLineIsNamedAndFollowingGoesOn_data();
  void BadLineIsNamedAndFollowingGoesOn();
  void ShrunkOrReplacedLogLoadsAgain_data();
  void ShrunkOrReplacedLogLoadsAgain();
  void ReceiversNextLogIsFollowed();
  void FullTableStopsFollowing();
  void ViewStaysWhereTheUserReads_data();
  void ViewStaysWhereTheUserReads();
  void StartsFromTheCurrentLog();
  void DayChoiceOrOpenTurnsFollowingOff_data();
  void DayChoiceOrOpenTurnsFollowingOff();
};

void MainWindowFollowTest::AppendedLinesAreShownOnceEachWhole_data() {
  QTest::addColumn<QList<QByteArray>>("writes");
  QTest::addColumn<int>("added");

  const QByteArray a = LogLines(20, 1, kUptime);
  const QByteArray b = LogLines(21, 1, kUptime);
  QTest::newRow("a line a write") << QList<QByteArray>{a, b} << 2;
  QTest::newRow("two lines in one write") << QList<QByteArray>{a + b} << 2;
  QTest::newRow("a line in two writes") << QList<QByteArray>{a.left(60), a.mid(60)} << 1;
  // Only the LF is held back, so the line ends in a bare CR until the second write. It must count
  // as one line, not as a line plus a stray piece.
  QTest::newRow("split between CR and LF") << QList<QByteArray>{a.chopped(1), "\n"} << 1;
  QTest::newRow("split before the CR") << QList<QByteArray>{a.chopped(2), "\r\n"} << 1;
  QTest::newRow("a line and a half, then the rest")
      << QList<QByteArray>{a + b.left(30), b.mid(30)} << 2;
}

void MainWindowFollowTest::AppendedLinesAreShownOnceEachWhole() {
  QFETCH(QList<QByteArray>, writes);
  QFETCH(int, added);

  FollowFixture f;
  for (const QByteArray& piece : writes) {
    f.Append(f.path, piece);
  }
  QCOMPARE(f.Records(), 20 + added);
  QVERIFY(HoldsTheLog(f, f.path));
  QCOMPARE(f.Counter(), QString("#1 / %1").arg(20 + added));  // the user reads record 1
  // The bar's maximum follows the record count, so the bar can reach each new record.
  QCOMPARE(f.Bar()->maximum(), 20 + added);
  QVERIFY(f.IsFollowing());
  QCOMPARE(f.Status(), FollowingText(f.path));
  QVERIFY(f.dialogs->messages.isEmpty());
}

// A writer thread appends 200 lines, most of them in two writes, at its own pace.
void MainWindowFollowTest::ReceiverWritingInPiecesMeanwhile() {
  FollowFixture f;
  const QByteArray lines = LogLines(20, 200, kUptime);
  // The jthread is declared after the fixture, so it is joined before the window is destroyed.
  std::jthread writer([path = QFile::encodeName(f.path), lines] {
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND);
    qsizetype from = 0;
    while (fd >= 0 && from < lines.size()) {
      const qsizetype end = lines.indexOf('\n', from) + 1;
      // from % 3 picks a cut at 0, 1/3 or 2/3 of the line. For a 90-byte line at offset 301, 301 %
      // 3 = 1 gives a cut at 301 + 30 = 331. At offset 0 the cut is `from` itself, and the empty
      // first piece is skipped.
      const qsizetype split = from + (end - from) * (from % 3) / 3;  // also none, at the start
      for (const auto& [begin, stop] : {std::pair{from, split}, std::pair{split, end}}) {
        // A short or failed write ends the thread, and the record count below then times out.
        if (stop > begin && ::write(fd, lines.constData() + begin, stop - begin) != stop - begin) {
          return;
        }
        // The pause gives the window a chance to look between the two halves of a line.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      from = end;
    }
    ::close(fd);
  });
  // Waits up to 20 seconds for the 20 first lines plus the 200 appended.
  QTRY_COMPARE_WITH_TIMEOUT(f.Records(), 220, 20000);
  QVERIFY(HoldsTheLog(f, f.path));
  QVERIFY(f.IsFollowing());
}

void MainWindowFollowTest::BurstIsOneUpdate() {
  FollowFixture f;
  f.Bar()->setValue(20);  // on the newest record, so every update moves the counter
  // Counts each change of the record counter, one per update of the view.
  QSignalSpy updates(f.window->Controls().Text2, &QLineEdit::textChanged);
  // 300 writes before the window gets to look: it learns of them at once.
  for (int i = 20; i < 320; ++i) {
    AppendText(f.path, LogLines(i, 1, kUptime));
  }
  QTRY_COMPARE(f.Records(), 320);
  // All 300 appends end in one change of the counter, from "#20 / 20" to "#320 / 320".
  QCOMPARE(updates.count(), 1);
  QCOMPARE(f.Counter(), "#320 / 320");
  QVERIFY(HoldsTheLog(f, f.path));
}

void MainWindowFollowTest::BadLineIsNamedAndFollowingGoesOn_data() {
  QTest::addColumn<QByteArray>("bad");
  QTest::addColumn<QString>("status");

  QTest::newRow("short") << QByteArray("20180303120021,1,2\r\n")
                         << "line 22 has 3 fields; 48 are needed";
  QTest::newRow("too long") << QByteArray(1048577, '7') + "\r\n"
                            << "line 22 is longer than 1048576 bytes";
}

void MainWindowFollowTest::BadLineIsNamedAndFollowingGoesOn() {
  QFETCH(QByteArray, bad);
  QFETCH(QString, status);

  FollowFixture f;
  // The good line and the bad one arrive in a single write.
  f.Append(f.path, LogLines(20, 1, kUptime) + bad);
  QTRY_COMPARE(f.Status(), status);
  // Line index 22 comes after the bad line. It must be added as record 21 while the bad line is
  // skipped, which the uptimes 5020 and 5022 confirm.
  f.Append(f.path, LogLines(22, 1, kUptime));
  QTRY_COMPARE(f.Records(), 22);
  QCOMPARE(orlin::viewer::RecordAt(f.window->Table(), 20).Values[0], double{kUptime + 20});
  QCOMPARE(orlin::viewer::RecordAt(f.window->Table(), 21).Values[0], double{kUptime + 22});
  QVERIFY(f.IsFollowing());
  QVERIFY(f.dialogs->messages.isEmpty());
}

// Each row changes the followed file other than by appending. Only a replacement that fails to
// decode ends following.
void MainWindowFollowTest::ShrunkOrReplacedLogLoadsAgain_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("following");

  QTest::newRow("emptied, then written again") << "truncate" << true;
  QTest::newRow("replaced by another file") << "replace" << true;
  QTest::newRow("rewritten in place, longer") << "rewrite" << true;
  QTest::newRow("deleted and back") << "delete" << true;
  QTest::newRow("replaced by a log that fails to load") << "bad" << false;
}

void MainWindowFollowTest::ShrunkOrReplacedLogLoadsAgain() {
  QFETCH(QString, how);
  QFETCH(bool, following);

  FollowFixture f;
  // The bar stands on record 15 before the log changes.
  f.Bar()->setValue(15);
  const QByteArray fresh = LogLines(0, 30, 7000);
  const QString elsewhere = f.LogPath("new.tmp");
  if (how == "truncate") {
    // After the log is emptied, a look must first show an empty table, and only then are the 30
    // new lines appended.
    QSignalSpy looked(f.follow(), &LogFollow::Looked);
    QVERIFY(QFile::resize(f.path, 0));
    QVERIFY(looked.wait());
    QCOMPARE(f.Records(), 0);
    AppendText(f.path, fresh);
  } else if (how == "rewrite") {
    // Written again in place, longer than before: 30 lines over 20, with other uptimes.
    WriteText(f.path, fresh);
  } else if (how == "replace") {
    WriteText(elsewhere, fresh);
    ReplaceFile(elsewhere, f.path);
  } else if (how == "delete") {
    QVERIFY(QFile::remove(f.path));
    // While the path is missing the status says the window waits, and following stays on.
    QTRY_COMPARE(f.Status(), FollowWaitsText(f.path));
    QVERIFY(f.IsFollowing());
    WriteText(elsewhere, fresh);
    ReplaceFile(elsewhere, f.path);
  } else {
    // Thirty good lines and then a line too short to decode, moved into place at once.
    WriteText(elsewhere, fresh + "20180303120030,short\r\n");
    ReplaceFile(elsewhere, f.path);
  }

  if (!following) {
    QTRY_VERIFY(!f.IsFollowing());
    // The failing load ends following, raises one "Open Error" dialog, and keeps the 30 records
    // decoded before the short line.
    QCOMPARE(f.Status(), orlin::viewer::kFollowLoadFailedText);
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages.front().title, "Open Error");
    QCOMPARE(f.Records(), 30);  // the lines before the failing one
    return;
  }
  QTRY_COMPARE(f.Records(), 30);
  QVERIFY(HoldsTheLog(f, f.path));
  QCOMPARE(f.Status(), FollowingText(f.path));
  f.Append(f.path, LogLines(30, 1, 7000));
  QTRY_COMPARE(f.Records(), 31);
  QVERIFY(HoldsTheLog(f, f.path));
  QVERIFY(f.IsFollowing());
  QVERIFY(f.dialogs->messages.isEmpty());
}

// It goes on with the channel and the chart form the user chose, and shows the record where the
// bar stands.
void MainWindowFollowTest::ReceiversNextLogIsFollowed() {
  FollowFixture f;
  auto& c = f.window->Controls();
  // Channel 20 and a line chart are chosen before the log changes, to check that both survive the
  // switch to a new log.
  QTest::mouseClick(c.Option1[20], Qt::LeftButton);
  QTest::mouseClick(c.Check1, Qt::LeftButton);  // a line chart
  f.Bar()->setValue(3);
  // Neither an older receiver's log nor another name takes its place.
  WriteLog(f.LogPath("Orlinrttelemetry20180302.log"), 5, 100);
  WriteLog(f.LogPath("zz.log"), 5, 100);
  f.Append(f.path, LogLines(20, 1, kUptime));
  QTRY_COMPARE(f.Records(), 21);
  QCOMPARE(f.window->CurrentLogPath(), f.path);

  // The next day's log is written under another name and renamed into place, so it appears whole.
  const QString next = f.LogPath("Orlinrttelemetry20180304.log");
  WriteText(f.LogPath("next.tmp"), LogLines(0, 12, 9000, kDay2));
  ReplaceFile(f.LogPath("next.tmp"), next);
  QTRY_COMPARE(f.window->CurrentLogPath(), next);
  QCOMPARE(f.Status(), FollowingText(next));
  QCOMPARE(f.Records(), 12);
  // The bar kept at 3 shows record 3 of 12: line index 2 of the new log, uptime 9000 + 2.
  QCOMPARE(f.Counter(), "#3 / 12");
  QCOMPARE(f.Value(0), "9002");
  QCOMPARE(c.Label1->text(), orlin::viewer::testing::LineTimestamp(2, kDay2));
  // Entry 0 is "all days" and entry 1 the first log's day, so the new day is added as entry 2.
  QCOMPARE(c.Combo1->itemText(2), "2018-03-04");
  QVERIFY(c.Option1[20]->isChecked());
  QCOMPARE(f.window->SelectedChannel(), 20);
  QVERIFY(!c.Check1->isChecked());
  QCOMPARE(c.MSChart1->chart_type(), orlin::ChartType::kLine2d);
  c.MSChart1->Flush();
  QCOMPARE(c.MSChart1->RowCount(), 12);

  f.Append(next, LogLines(12, 1, 9000, kDay2));
  QTRY_COMPARE(f.Records(), 13);
  QVERIFY(HoldsTheLog(f, next));
  QVERIFY(f.IsFollowing());
}

void MainWindowFollowTest::FullTableStopsFollowing() {
  // A log one line short of the table's slots. Of the three appended lines, the first fills the
  // last slot and two find no room.
  FollowFixture f(orlin::kRecordSlots - 1);
  // The last slot, and two lines the table has no room for.
  f.Append(f.path, LogLines(orlin::kRecordSlots - 1, 3, kUptime));
  QTRY_VERIFY(!f.IsFollowing());
  // The status is given the line count kRecordSlots + 1 with the full table, and no dialog is
  // raised.
  QCOMPARE(f.Status(), FollowTableFullText(orlin::kRecordSlots + 1));
  QCOMPARE(f.Records(), orlin::kRecordSlots);
  QCOMPARE(f.Counter(), "#1 / 10001");
  QCOMPARE(f.Value(0), "5000");
  QVERIFY(f.dialogs->messages.isEmpty());

  // On again, the log loads afresh, and is too long to.
  f.Follow();
  QVERIFY(!f.IsFollowing());
  QCOMPARE(f.Status(), orlin::viewer::kFollowLoadFailedText);
  QCOMPARE(f.dialogs->messages.size(), 1);
  QVERIFY(f.dialogs->messages.front().text.contains("Error # 3"));
}

void MainWindowFollowTest::ViewStaysWhereTheUserReads_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("position");  // of the scroll bar, before lines are added
  QTest::addColumn<bool>("zoomed");
  QTest::addColumn<int>("shown");  // the line the grid shows afterwards, -1 for none

  QTest::newRow("on the newest, all records charted") << 20 << 20 << false << 21;
  QTest::newRow("on the newest, chart zoomed") << 20 << 20 << true << 21;
  QTest::newRow("reading an earlier one") << 20 << 5 << false << 4;
  QTest::newRow("nothing shown after an empty load") << 0 << 1 << false << 1;
}

void MainWindowFollowTest::ViewStaysWhereTheUserReads() {
  QFETCH(int, lines);
  QFETCH(int, position);
  QFETCH(bool, zoomed);
  QFETCH(int, shown);

  FollowFixture f(lines);
  auto& c = f.window->Controls();
  f.Bar()->setValue(position);
  QTest::mouseClick(c.Option1[20], Qt::LeftButton);
  QTest::mouseClick(c.Check1, Qt::LeftButton);  // a line chart
  c.MSChart1->Flush();
  if (zoomed) {
    // A zoom of 2 to 14 that the update must keep.
    c.MSChart1->xAxis->setRange(QCPRange(2, 14));
  }
  const QCPRange range = c.MSChart1->xAxis->range();

  f.Append(f.path, LogLines(lines, 2, kUptime));
  QCOMPARE(f.Records(), lines + 2);
  QCOMPARE(f.Bar()->maximum(), lines + 2);
  // Bar positions count from 1 and grid lines from 0, hence shown + 1.
  QCOMPARE(f.Bar()->value(), shown + 1);
  QCOMPARE(f.Counter(), QString("#%1 / %2").arg(shown + 1).arg(lines + 2));
  // Uptime rises by one a line, so line `shown` carries kUptime + shown.
  QCOMPARE(f.Value(0), QString::number(kUptime + shown));
  QCOMPARE(c.Label1->text(), orlin::viewer::testing::LineTimestamp(shown));

  // The chart goes on with the same channel and form, and its zoom; the time span grows.
  QVERIFY(c.Option1[20]->isChecked());
  QVERIFY(!c.Check1->isChecked());
  QCOMPARE(c.MSChart1->chart_type(), orlin::ChartType::kLine2d);
  c.MSChart1->Flush();
  QCOMPARE(c.MSChart1->RowCount(), lines + 2);
  // Unzoomed, the axis spans all lines + 2 points with half a unit on each side, for example -0.5
  // to 21.5 for 22 records. A zoomed axis keeps the user's range.
  QCOMPARE(c.MSChart1->xAxis->range(), zoomed ? range : QCPRange(-0.5, lines + 1.5));
  QCOMPARE(c.Label3->text(), "time span: " + orlin::viewer::testing::LineTimestamp(0) + "->" +
                                 orlin::viewer::testing::LineTimestamp(lines + 1));
}

void MainWindowFollowTest::StartsFromTheCurrentLog() {
  WindowFixture f;
  f.Trigger("MnuFollow");  // nothing loaded yet
  auto* command = f.window->findChild<QAction*>(QStringLiteral("MnuFollow"));
  QVERIFY(!command->isChecked());
  QCOMPARE(f.window->Controls().Text4->text(), orlin::viewer::kNothingToFollowText);

  // Of several logs chosen at once, the last one loaded.
  const QString a = f.LogPath("a.log");
  const QString b = f.LogPath("b.log");
  WriteLog(a, 10, 1000);
  WriteLog(b, 10, 2000);
  // b is chosen first and loaded last here, as CurrentLogPath shows elsewhere, so it is the log
  // that gets followed.
  f.Open({b, a});
  AppendText(b, LogLines(10, 1, 2000));  // before following: picked up by its first look
  f.Trigger("MnuFollow");
  QVERIFY(command->isChecked());
  QCOMPARE(f.window->Controls().Text4->text(), FollowingText(b));
  // Ten lines plus the one appended before following was turned on.
  QTRY_COMPARE(f.window->Table().RecordCount, 11);
  QVERIFY(HoldsTheLog(f, b));

  // A second click turns following off and says so in the status line.
  f.Trigger("MnuFollow");
  QVERIFY(!command->isChecked());
  QCOMPARE(f.window->Controls().Text4->text(), orlin::viewer::kFollowOffText);
}

void MainWindowFollowTest::DayChoiceOrOpenTurnsFollowingOff_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("a day chosen") << "day";
  QTest::newRow("a log opened") << "open";
}

// Both end following; on again, it follows the current log whole.
void MainWindowFollowTest::DayChoiceOrOpenTurnsFollowingOff() {
  QFETCH(QString, how);

  FollowFixture f;
  // Five lines of the second day, added after the first day's 20, give 25 records, of which that
  // day holds 5.
  f.Append(f.path, LogLines(0, 5, 8000, kDay2));
  QTRY_COMPARE(f.Records(), 25);
  QString followed = f.path;
  if (how == "day") {
    ChooseDay(f, "2018-03-04");
    QCOMPARE(f.Records(), 5);
    QCOMPARE(f.Status(), orlin::viewer::kFollowOffForDayText);
  } else {
    followed = f.LogPath("other.log");
    WriteLog(followed, 7, 3000);
    f.Open({followed});
    QCOMPARE(f.Records(), 7);
    QCOMPARE(f.Status(), orlin::viewer::kFollowOffForOpenText);
  }
  QVERIFY(!f.IsFollowing());
  // Both the menu check and the LogFollow itself are off.
  QVERIFY(!f.follow()->IsOn());

  // Appended while following is off. Turning it on again loads the log whole, so this line must
  // show up, and the day box returns to "all days".
  AppendText(followed, LogLines(30, 1, 4000));
  f.Follow();
  QVERIFY(f.IsFollowing());
  QCOMPARE(f.Status(), FollowingText(followed));
  QCOMPARE(f.window->Controls().Combo1->currentText(), "all days");
  QTRY_VERIFY(HoldsTheLog(f, followed));
  QVERIFY(f.dialogs->messages.isEmpty());
}

QTEST_MAIN(MainWindowFollowTest)
#include "main_window_follow_test.moc"
