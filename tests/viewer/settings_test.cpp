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

  const QString folder = "/opt/orlin/";
  QTest::newRow("no lines: defaults") << std::vector<std::string>{} << folder << true;
  QTest::newRow("lower case, blanks around key and value")
      << std::vector<std::string>{"screenshot = yes"} << folder << true;
  QTest::newRow("SCREENSHOT=NO hides")
      << std::vector<std::string>{"SCREENSHOT=NO"} << folder << false;
  QTest::newRow("anything but yes hides")
      << std::vector<std::string>{"Screenshot=1"} << folder << false;
  QTest::newRow("empty value hides") << std::vector<std::string>{"SCREENSHOT="} << folder << false;
  QTest::newRow("image path keeps its case, trimmed")
      << std::vector<std::string>{"image_path =  /home/op/Pics/  "} << "/home/op/Pics/" << true;
  QTest::newRow("image path used as written, no slash added")
      << std::vector<std::string>{"IMAGE_PATH=/home/op/shot_"} << "/home/op/shot_" << true;
  QTest::newRow("only the first = splits")
      << std::vector<std::string>{"IMAGE_PATH=/tmp/a=b/"} << "/tmp/a=b/" << true;
  QTest::newRow("last line wins") << std::vector<std::string>{"SCREENSHOT=NO", "IMAGE_PATH=/a/",
                                                              "screenshot=YES", "IMAGE_PATH=/b/"}
                                  << "/b/" << true;
  QTest::newRow("comment holding a key is ignored")
      << std::vector<std::string>{"#SCREENSHOT=NO", "#IMAGE_PATH=/x/"} << folder << true;
  QTest::newRow("blank line and line without = are ignored")
      << std::vector<std::string>{" ", "SCREENSHOT", "", "IMAGE_PATH"} << folder << true;
  QTest::newRow("a blank before # makes no comment, and its key is unknown")
      << std::vector<std::string>{" #SCREENSHOT=NO"} << folder << true;
  QTest::newRow("unknown keys have no effect")
      << std::vector<std::string>{"IMAGE=/x/", "SCREEN SHOT=NO"} << folder << true;
}

void SettingsTest::Parse() {
  QFETCH(std::vector<std::string>, lines);
  QFETCH(QString, image_folder);
  QFETCH(bool, button_shown);

  const Settings settings = ParseSettings(lines, "/opt/orlin/");
  QCOMPARE(QString::fromStdString(settings.image_folder), image_folder);
  QCOMPARE(settings.show_snapshot_button, button_shown);
}

void SettingsTest::ReadTextLinesSplitsAsALineReaderDoes() {
  QTemporaryDir dir;
  const QString path = dir.filePath("conf.ini");
  // An editor's byte order mark is no part of the first key.
  orlin::viewer::testing::WriteText(path, "\xEF\xBB\xBF" "a=1\r\n\r\nb=2\nc=3\r");
  const TextLines text = ReadTextLines(path.toStdString());
  QVERIFY(text.lines == (std::vector<std::string>{"a=1", "", "b=2", "c=3"}));
  QVERIFY(text.warning.empty());
}

void SettingsTest::FilesThatAreNoSettingsFileGiveNoLines_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("warning");  // after the path; empty: none

  QTest::newRow("missing") << "missing"
                           << "";
  QTest::newRow("a folder") << "folder"
                            << " is ignored: it is a folder, not a file";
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
  const QByteArray local = QFile::encodeName(path);
  if (kind == "folder") {
    QVERIFY(QDir().mkdir(path));
  } else if (kind == "fifo") {
    QCOMPARE(::mkfifo(local.constData(), 0600), 0);
  } else if (kind == "oversize") {
    orlin::viewer::testing::WriteText(path, "SCREENSHOT=NO\n" + QByteArray(65536 - 14 + 1, '#'));
  }
  const TextLines text = ReadTextLines(local.toStdString());
  QVERIFY(text.lines.empty());
  QCOMPARE(QString::fromStdString(text.warning), warning.isEmpty() ? QString() : path + warning);
}

void SettingsTest::AFileOfExactly64KiBIsRead() {
  QTemporaryDir dir;
  const QString path = dir.filePath("conf.ini");
  orlin::viewer::testing::WriteText(path, "SCREENSHOT=NO\n" + QByteArray(65536 - 14, '#'));
  const TextLines text = ReadTextLines(path.toStdString());
  QCOMPARE(text.lines.size(), std::size_t{2});
  QCOMPARE(text.lines.front(), "SCREENSHOT=NO");
  QVERIFY(text.warning.empty());
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
