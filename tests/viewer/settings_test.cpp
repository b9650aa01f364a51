// SPDX-License-Identifier: MIT
#include "viewer/settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"

using orlin::viewer::ParseSettings;
using orlin::viewer::ReadTextLines;
using orlin::viewer::Settings;
using orlin::viewer::TextLines;

// Registering std::vector<std::string> as a metatype lets Parse_data use it as a QTest column and
// lets Parse fetch it.
Q_DECLARE_METATYPE(std::vector<std::string>)

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void Parse_data();
  void Parse();
  void ReadTextLinesSplitsAsALineReaderDoes();
  void FilesThatAreNoSettingsFileGiveNoLines_data();
  void FilesThatAreNoSettingsFileGiveNoLines();
  void AFileOfExactly64KiBIsRead();
};

void SettingsTest::Parse_data() {
  QTest::addColumn<std::vector<std::string>>("lines");
  QTest::addColumn<QString>("image_folder");
  QTest::addColumn<bool>("button_shown");
  QTest::addColumn<QString>("call_sign");
  QTest::addColumn<int>("warnings");

  // The default image folder is whatever folder Parse passes to ParseSettings, so this must match
  // the argument used there.
  const QString folder = "/opt/orlin/";
  QTest::newRow("no lines: defaults")
      << std::vector<std::string>{} << folder << true << "N0CALL" << 0;
  // Keys match whatever their case and with blanks trimmed, and "yes" shows the button in any
  // case, as "screenshot=YES" below also does.
  QTest::newRow("lower case, blanks around key and value")
      << std::vector<std::string>{"screenshot = yes"} << folder << true << "N0CALL" << 0;
  QTest::newRow("SCREENSHOT=NO hides")
      << std::vector<std::string>{"SCREENSHOT=NO"} << folder << false << "N0CALL" << 0;
  QTest::newRow("anything but yes hides")
      << std::vector<std::string>{"Screenshot=1"} << folder << false << "N0CALL" << 0;
  // An empty SCREENSHOT value hides the button without a warning, while an empty CALLSIGN value
  // below keeps the default and counts one warning.
  QTest::newRow("empty value hides")
      << std::vector<std::string>{"SCREENSHOT="} << folder << false << "N0CALL" << 0;
  QTest::newRow("image path keeps its case, trimmed")
      << std::vector<std::string>{"image_path =  /home/op/Pics/  "} << "/home/op/Pics/" << true
      << "N0CALL" << 0;
  QTest::newRow("image path used as written, no slash added")
      << std::vector<std::string>{"IMAGE_PATH=/home/op/shot_"} << "/home/op/shot_" << true
      << "N0CALL" << 0;
  QTest::newRow("only the first = splits")
      << std::vector<std::string>{"IMAGE_PATH=/tmp/a=b/"} << "/tmp/a=b/" << true << "N0CALL" << 0;
  // Each key takes its value from the last line that sets it, so the earlier NO and /a/ are
  // overwritten.
  QTest::newRow("last line wins") << std::vector<std::string>{"SCREENSHOT=NO", "IMAGE_PATH=/a/",
                                                              "screenshot=YES", "IMAGE_PATH=/b/"}
                                  << "/b/" << true << "N0CALL" << 0;
  QTest::newRow("comment holding a key is ignored")
      << std::vector<std::string>{"#SCREENSHOT=NO", "#IMAGE_PATH=/x/"} << folder << true << "N0CALL"
      << 0;
  QTest::newRow("blank line and line without = are ignored")
      << std::vector<std::string>{" ", "SCREENSHOT", "", "IMAGE_PATH"} << folder << true << "N0CALL"
      << 0;
  QTest::newRow("a blank before # makes no comment, and its key is unknown")
      << std::vector<std::string>{" #SCREENSHOT=NO"} << folder << true << "N0CALL" << 0;
  QTest::newRow("unknown keys have no effect")
      << std::vector<std::string>{"IMAGE=/x/", "SCREEN SHOT=NO"} << folder << true << "N0CALL" << 0;
  QTest::newRow("call sign trimmed, in capitals")
      << std::vector<std::string>{"callsign =  dl1abc/p "} << folder << true << "DL1ABC/P" << 0;
  QTest::newRow("call sign with a suffix after a dash")
      << std::vector<std::string>{"CALLSIGN=N0CALL-9"} << folder << true << "N0CALL-9" << 0;
  QTest::newRow("call sign of 16 characters, the longest")
      << std::vector<std::string>{"CALLSIGN=VP2E/DL1ABC/MM/P"} << folder << true
      << "VP2E/DL1ABC/MM/P" << 0;
  QTest::newRow("call sign of 17 characters")
      << std::vector<std::string>{"CALLSIGN=VP2E/DL1ABC/MM/QR"} << folder << true << "N0CALL" << 1;
  // A 60000-character value still gives a single warning, and Parse checks that every warning
  // stays under 120 characters.
  QTest::newRow("a call sign line as long as a file, quoted in part")
      << std::vector<std::string>{"CALLSIGN=" + std::string(60000, 'A')} << folder << true
      << "N0CALL" << 1;
  QTest::newRow("empty call sign keeps the default")
      << std::vector<std::string>{"CALLSIGN="} << folder << true << "N0CALL" << 1;
  QTest::newRow("blanks inside: not a call sign")
      << std::vector<std::string>{"CALLSIGN=DL1 ABC"} << folder << true << "N0CALL" << 1;
  QTest::newRow("a bad call sign leaves an earlier good one")
      << std::vector<std::string>{"CALLSIGN=DL1ABC", "CALLSIGN=<b>x</b>"} << folder << true
      << "DL1ABC" << 1;
}

void SettingsTest::Parse() {
  QFETCH(std::vector<std::string>, lines);
  QFETCH(QString, image_folder);
  QFETCH(bool, button_shown);
  QFETCH(QString, call_sign);
  QFETCH(int, warnings);

  const Settings settings = ParseSettings(lines, "/opt/orlin/");
  QCOMPARE(QString::fromStdString(settings.image_folder), image_folder);
  QCOMPARE(settings.show_snapshot_button, button_shown);
  QCOMPARE(QString::fromStdString(settings.call_sign), call_sign);
  QCOMPARE(static_cast<int>(settings.warnings.size()), warnings);
  // Every warning must start with the key it concerns and be short, so even a huge bad value is
  // quoted only in part; QVERIFY2 prints the warning when the check fails.
  for (const std::string& warning : settings.warnings) {
    QVERIFY2(warning.starts_with("CALLSIGN=") && warning.size() < 120, warning.c_str());
  }
}

void SettingsTest::ReadTextLinesSplitsAsALineReaderDoes() {
  QTemporaryDir dir;
  // The literal below breaks after the UTF-8 byte order mark because a following 'a' is a hex
  // digit and would extend the \xBF escape.
  const QString path = dir.filePath("conf.ini");
  // An editor's byte order mark is no part of the first key.
  orlin::viewer::testing::WriteText(path,
                                    "\xEF\xBB\xBF"
                                    "a=1\r\n\r\nb=2\nc=3\r");
  const TextLines text = ReadTextLines(path.toStdString());
  // CRLF, LF and a lone CR each end one line, so the doubled CRLF yields an empty line, while the
  // final CR yields no empty line after "c=3".
  QVERIFY(text.lines == (std::vector<std::string>{"a=1", "", "b=2", "c=3"}));
  QVERIFY(text.warning.empty());
}

void SettingsTest::FilesThatAreNoSettingsFileGiveNoLines_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("warning");  // after the path; empty: none

  // A missing file is not an error: it gives no lines and an empty warning.
  QTest::newRow("missing") << "missing"
                           << "";
  QTest::newRow("a folder") << "folder"
                            << " is ignored: it is a folder, not a file";
  // Opening a FIFO for reading waits for a writer, so this row would hang the test if the file
  // were opened before its type is checked.
  QTest::newRow("a FIFO, which must not block") << "fifo"
                                                << " is ignored: it is not a regular file";
  QTest::newRow("one byte over 64 KiB") << "oversize"
                                        << " is ignored: it is larger than 65536 bytes";
}

void SettingsTest::FilesThatAreNoSettingsFileGiveNoLines() {
  QFETCH(QString, kind);
  QFETCH(QString, warning);

  QTemporaryDir dir;
  const QString path = dir.filePath("conf.ini");
  // encodeName gives the path in the local file name encoding, which mkfifo needs and which
  // ReadTextLines also receives below.
  const QByteArray local = QFile::encodeName(path);
  if (kind == "folder") {
    QVERIFY(QDir().mkdir(path));
  } else if (kind == "fifo") {
    // mkfifo returns 0 on success, and mode 0600 lets only the owner read and write.
    QCOMPARE(::mkfifo(local.constData(), 0600), 0);
  } else if (kind == "oversize") {
    // "SCREENSHOT=NO\n" is 14 bytes, so 65536 - 14 + 1 hash signs make the file 65537 bytes long.
    orlin::viewer::testing::WriteText(path, "SCREENSHOT=NO\n" + QByteArray(65536 - 14 + 1, '#'));
  }
  const TextLines text = ReadTextLines(local.toStdString());
  // The oversized file gives no lines at all, not even its valid first setting, so it is rejected
  // whole rather than truncated.
  QVERIFY(text.lines.empty());
  QCOMPARE(QString::fromStdString(text.warning), warning.isEmpty() ? QString() : path + warning);
}

void SettingsTest::AFileOfExactly64KiBIsRead() {
  QTemporaryDir dir;
  const QString path = dir.filePath("conf.ini");
  // 14 bytes of setting plus 65522 hash signs make exactly 65536 bytes, the largest size accepted.
  orlin::viewer::testing::WriteText(path, "SCREENSHOT=NO\n" + QByteArray(65536 - 14, '#'));
  const TextLines text = ReadTextLines(path.toStdString());
  // With no newline after the hashes, the file splits into the setting and one line of 65522 hash
  // signs.
  QCOMPARE(text.lines.size(), std::size_t{2});
  QCOMPARE(text.lines.front(), "SCREENSHOT=NO");
  QVERIFY(text.warning.empty());
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
