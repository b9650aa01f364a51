// SPDX-License-Identifier: MIT
// The session without a window: what it tells its listeners, and in which order, since each
// window redraws itself from that alone.
#include "viewer/session.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"

using orlin::viewer::FollowingText;
using orlin::viewer::LogFollow;
using orlin::viewer::Session;
using orlin::viewer::testing::AppendText;
using orlin::viewer::testing::LogLines;
using orlin::viewer::testing::WriteText;

namespace {

const QDate kDay1(2018, 3, 3);
const QDate kDay2(2018, 3, 4);

// Every signal of `session` as a line of text, in the order they came.
class Heard {
 public:
  explicit Heard(Session& session) {
    QObject::connect(
        &session, &Session::RecordsReplaced, &context_, [this](Session::LoadResult result) {
          lines_ << (result == Session::LoadResult::kLoaded ? "replaced" : "replaced, failed");
        });
    QObject::connect(&session, &Session::RecordsAppended, &context_,
                     [this](int first) { lines_ << QString("appended from %1").arg(first); });
    QObject::connect(&session, &Session::DayAdded, &context_,
                     [this](const QString& day) { lines_ << "day " + day; });
    QObject::connect(&session, &Session::DayShownChanged, &context_,
                     [this](const QString& day) { lines_ << "day shown: " + day; });
    QObject::connect(
        &session, &Session::FollowingChanged, &context_,
        [this](bool on, const QString& status) { lines_ << (on ? "on: " : "off: ") + status; });
    QObject::connect(&session, &Session::StatusChanged, &context_,
                     [this](const QString& text) { lines_ << "status " + text; });
    QObject::connect(&session, &Session::OpenFailed, &context_,
                     [this](const QString& /*message*/) { lines_ << "open error"; });
  }

  // What was heard since the last call.
  QStringList Take() { return std::exchange(lines_, {}); }

 private:
  QObject context_;
  QStringList lines_;
};

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryLoadReplacesTheRecordsOnce_data();
  void EveryLoadReplacesTheRecordsOnce();
  void FollowingADayLoadsTheWholeLogFirst();
};

void SessionTest::EveryLoadReplacesTheRecordsOnce_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("loaded");
  QTest::addColumn<QStringList>("heard");

  QTest::newRow("a log of two days")
      << "file" << LogLines(0, 2, 100, kDay1) + LogLines(2, 1, 100, kDay2) << true
      << QStringList{"day 2018-03-03", "day 2018-03-04", "replaced"};
  QTest::newRow("a short second line")
      << "file" << LogLines(0, 1, 100) + "20180303120001,1,2\r\n"
      << false << QStringList{"day 2018-03-03", "open error", "replaced, failed"};
  QTest::newRow("a folder") << "folder" << QByteArray() << false
                            << QStringList{"open error", "replaced, failed"};
}

// The windows redraw once a load, whatever became of it, and after its open error was shown.
void SessionTest::EveryLoadReplacesTheRecordsOnce() {
  QFETCH(QString, kind);
  QFETCH(QByteArray, content);
  QFETCH(bool, loaded);
  QFETCH(QStringList, heard);

  QTemporaryDir dir;
  const QString path = dir.filePath("a.log");
  if (kind == "folder") {
    QVERIFY(QDir().mkdir(path));
  } else {
    WriteText(path, content);
  }
  Session session(dir.path());
  Heard listener(session);
  QCOMPARE(session.LoadLogFile(path), loaded);
  QCOMPARE(listener.Take(), heard);
}

// The day box must say "all days" before the whole log's records are drawn, and following
// starts only once they are in the table.
void SessionTest::FollowingADayLoadsTheWholeLogFirst() {
  QTemporaryDir dir;
  const QString log = dir.filePath("Orlinrttelemetry20180303.log");
  WriteText(log, LogLines(0, 3, 100, kDay1) + LogLines(3, 2, 100, kDay2));
  Session session(dir.path());
  QVERIFY(session.Open({log}));
  QCOMPARE(session.LoadDay("2018-03-04"), std::nullopt);
  QCOMPARE(session.Table().RecordCount, 2);

  Heard listener(session);
  auto* follow = session.findChild<LogFollow*>();
  QVERIFY(follow != nullptr);
  QSignalSpy looked(follow, &LogFollow::Looked);
  session.StartFollowing();
  QCOMPARE(listener.Take(), (QStringList{"day shown: all days", "day 2018-03-03", "day 2018-03-04",
                                         "replaced", "on: " + FollowingText(log)}));
  QCOMPARE(session.Table().RecordCount, 5);
  QCOMPARE(session.DayShown(), "all days");
  QVERIFY(looked.wait());

  AppendText(log, LogLines(5, 2, 100, kDay2));
  QVERIFY(looked.wait());
  QCOMPARE(listener.Take(), (QStringList{"day 2018-03-04", "appended from 5"}));

  QVERIFY(session.StopFollowing("stopped"));
  QVERIFY(!session.StopFollowing("again"));
  QCOMPARE(listener.Take(), QStringList{"off: stopped"});
}

QTEST_GUILESS_MAIN(SessionTest)
#include "session_test.moc"
