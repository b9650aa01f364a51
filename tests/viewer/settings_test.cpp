// SPDX-License-Identifier: MIT
#include "settings.h"

#include <QTemporaryDir>
#include <QTest>

#include "viewer_test_support.h"

using orlin::viewer::ParseSettings;
using orlin::viewer::ReadTextLines;
using orlin::viewer::Settings;

Q_DECLARE_METATYPE(std::vector<std::string>)

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void Parse_data();
  void Parse();
  void ReadTextLinesSplitsAsALineReaderDoes();
  void MissingFileGivesNoLines();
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
  orlin::viewer::testing::WriteText(path, "a=1\r\n\r\nb=2\nc=3");
  const std::vector<std::string> expected{"a=1", "", "b=2", "c=3"};
  QVERIFY(ReadTextLines(path.toStdString()) == expected);
}

void SettingsTest::MissingFileGivesNoLines() {
  QTemporaryDir dir;
  QVERIFY(ReadTextLines(dir.filePath("conf.ini").toStdString()).empty());
  QVERIFY(ReadTextLines(dir.path().toStdString()).empty());  // a folder of that name
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
