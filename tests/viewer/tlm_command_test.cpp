// SPDX-License-Identifier: MIT
#include <QScrollBar>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"

namespace orlin::viewer::testing {

// Tests the command that writes the record shown in the grid to a report file beside the log. Each
// test builds a window over temporary folders and writes a generated log. It opens that log
// through the fake open dialog and triggers the WriteTLMFile action by name. It then checks the
// status line, the message boxes the fake dialogs recorded, and the files left in the logs folder.
class TlmCommandTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // window_record9.tlm is the report of the tenth record of a 120-line log, which the grid shows
  // at position 10 of the scroll bar. To regenerate it after a deliberate change, run this test
  // with ORLIN_REGENERATE_GOLDEN=1 and read the diff before committing it.
  void writesTheShownRecordBesideTheLog() {
    WindowFixture f;
    const QString log = f.LogPath(QStringLiteral("Orlinrttelemetry.2018.log"));
    // An uptime base of 5000 makes the tenth line's uptime 5009, the number the Uptime row is
    // checked for below.
    WriteLog(log, 120, 5000);
    f.Open({log});
    // The scroll bar is set before the trigger because the report follows the record the grid
    // shows.
    f.window->Controls().HScroll1->setValue(10);
    f.Trigger("WriteTLMFile");

    // Only the last suffix changes: "Orlinrttelemetry.2018.log" becomes
    // "Orlinrttelemetry.2018.tlm", and ".2018" stays.
    const QString report = f.LogPath(QStringLiteral("Orlinrttelemetry.2018.tlm"));
    QCOMPARE(f.window->Controls().Text4->text(), report + QStringLiteral(" has been written"));
    QFile written(report);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const QString golden = QStringLiteral(ORLIN_TEST_DATA_DIR "/window_record9.tlm");
    if (qEnvironmentVariableIsSet("ORLIN_REGENERATE_GOLDEN")) {
      WriteText(golden, bytes);
    }
    QFile expected(golden);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(bytes, expected.readAll());
    QVERIFY(bytes.contains("\r\n" + LineTimestamp(9).toLatin1() + "\r\n\r\nUptime" +
                           QByteArray(19, ' ') + "5009" + QByteArray(6 + 10, ' ') + " |  "));
    QVERIFY(f.dialogs->messages.isEmpty());
  }

  void saysNoInputFileBeforeAnyLoad() {
    WindowFixture f;
    f.Trigger("WriteTLMFile");
    QCOMPARE(f.window->Controls().Text4->text(), QStringLiteral("no input file"));
    // With no log loaded, the logs folder must stay empty.
    QVERIFY(QDir(f.logs_dir.path()).isEmpty());
  }

  void refusesToReplaceALogNamedLikeItsReport() {
    WindowFixture f;
    const QString log = f.LogPath(QStringLiteral("pass.tlm"));
    WriteLog(log, 12, 1);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The report path of "pass.tlm" is "pass.tlm" itself, so writing the report would replace the
    // log.
    f.Open({log});

    f.Trigger("WriteTLMFile");
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    QVERIFY2(f.dialogs->messages[0].text.contains(log + " is the same file as the input " + log),
             qPrintable(f.dialogs->messages[0].text));
    QCOMPARE(f.window->Controls().Text4->text(), log + QStringLiteral(" has not been written"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The log's bytes are compared again to prove it was left as it was.
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QDir(f.logs_dir.path()).entryList(QDir::Files), QStringList{"pass.tlm"});
  }

  void reportsAFolderThatIsGone() {
    WindowFixture f;
    const QString folder = f.LogPath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    WriteLog(folder + QStringLiteral("/a.log"), 12, 1);
    f.Open({folder + QStringLiteral("/a.log")});
    // The log is still loaded, but the folder the report would go into no longer exists.
    QVERIFY(QDir(folder).removeRecursively());

    f.Trigger("WriteTLMFile");
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    QVERIFY(f.dialogs->messages[0].text.contains(folder + QStringLiteral("/a.tlm")));
    QCOMPARE(f.window->Controls().Text4->text(),
             folder + QStringLiteral("/a.tlm has not been written"));
  }
};

}  // namespace orlin::viewer::testing

QTEST_MAIN(orlin::viewer::testing::TlmCommandTest)
#include "tlm_command_test.moc"
