// SPDX-License-Identifier: MIT
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/info_window.h"

using orlin::viewer::testing::WindowFixture;

namespace {

// Takes its text by value and drops every '&', so a menu caption is compared without its
// access-key marker: "&File" becomes "File".
QString Plain(QString text) { return text.remove('&'); }

}  // namespace

// Each slot builds its own WindowFixture, so no window, dialog record or settings file carries
// over from one test to the next.
class MainWindowStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void GridCarriesCaptionsAndUnits();
  void StartsWithNothingShown();
  void MenusInTheirOrder();
  void WindowIsFixedAtTheDesignSize();
  void ControlsSitWhereDesigned_data();
  void ControlsSitWhereDesigned();
  void SettingsFileDecidesTheSnapshotButton_data();
  void SettingsFileDecidesTheSnapshotButton();
};

// The loop ties every option caption and unit label to ChannelTable; the fixed checks after it pin
// a few table entries, so a change to the table itself also fails here.
void MainWindowStartupTest::GridCarriesCaptionsAndUnits() {
  WindowFixture f;
  auto& c = f.window->Controls();
  for (int channel = 0; channel < orlin::kChannelCount; ++channel) {
    const auto& info = orlin::ChannelTable[static_cast<std::size_t>(channel)];
    const auto i = static_cast<std::size_t>(channel);
    QCOMPARE(c.Option1[i]->text(), QString::fromLatin1(info.caption));
    QCOMPARE(c.Label2[i]->text(), QString::fromLatin1(info.unit));
    // Channel 0 has no unit shown; every other channel's unit label is visible.
    QCOMPARE(c.Label2[i]->isVisible(), channel != 0);
  }
  QCOMPARE(c.Option1[9]->text(), "Panel +X Volts");
  QCOMPARE(c.Label2[9]->text(), "V");
  QCOMPARE(c.Label2[22]->text(), "rpm");
  QCOMPARE(c.Label2[33]->text(), "");
}

// Before any load every value box is empty and read-only, the bar rests disabled at 1, and the
// caption carries the default call sign N0CALL.
void MainWindowStartupTest::StartsWithNothingShown() {
  WindowFixture f;
  auto& c = f.window->Controls();
  QCOMPARE(f.window->windowTitle(), "ORLIN RT Telemetry Decoder  (N0CALL)");
  QVERIFY(!f.window->windowIcon().isNull());
  for (QLineEdit* box : c.Text1) {
    QVERIFY(box->text().isEmpty());
    QVERIFY(box->isReadOnly());
  }
  QVERIFY(c.Label1->text().isEmpty());
  QCOMPARE(c.Label4->text(), "timestamp:");
  QCOMPARE(c.Label3->text(), "time span");
  QCOMPARE(c.Combo1->currentText(), "all days");
  QCOMPARE(c.Combo1->count(), 1);  // "all days" alone, until a load adds its days
  QCOMPARE(c.Combo1->itemText(0), "all days");
  QVERIFY(c.Text2->text().isEmpty());
  QVERIFY(c.Text4->text().isEmpty());
  QVERIFY(!c.HScroll1->isEnabled());
  QCOMPARE(c.HScroll1->minimum(), 1);
  QCOMPARE(c.HScroll1->value(), 1);
  QCOMPARE(c.Frame1->title(), "");
  QCOMPARE(c.MSChart1->toolTip(), "graphical value");
  QCOMPARE(c.Check1->text(), "B");
  QVERIFY(c.Check1->isChecked());
  QCOMPARE(c.Command1->text(), "S");
  // -1 means no channel option is checked until a log is loaded.
  QCOMPARE(c.Option1Group->checkedId(), -1);
  QVERIFY(!c.Picture3->isVisible());
  // Picture3 is hidden but already covers the whole 750 by 598 client area.
  QCOMPARE(c.Picture3->geometry(), QRect(0, 0, 750, 598));
  QCOMPARE(f.window->Table().RecordCount, 0);
  // With no conf.ini the image folder is the program folder with "/" appended.
  QCOMPARE(f.window->ImageFolder(), f.program_dir.path() + "/");
}

void MainWindowStartupTest::MenusInTheirOrder() {
  WindowFixture f;
  const QList<QAction*> bar = f.window->menuBar()->actions();
  QCOMPARE(bar.size(), 3);
  QCOMPARE(Plain(bar[0]->text()), "File");
  QCOMPARE(Plain(bar[1]->text()), "TLM File");
  QCOMPARE(Plain(bar[2]->text()), "Info");
  // "Info" is a bare action on the bar, so it has no menu; that is why texts() and the access-key
  // loop take only bar[0] and bar[1].
  QVERIFY(bar[2]->menu() == nullptr);  // a command on the bar itself

  // Lists the captions of one bar entry's drop-down items, with '&' removed.
  auto texts = [](const QAction* menu) {
    QStringList list;
    for (const QAction* item : menu->menu()->actions()) {
      list << Plain(item->text());
    }
    return list;
  };
  QCOMPARE(texts(bar[0]),
           (QStringList{"Open RT Telemetry File", "Open Station Logs...", "Follow Log", "Exit"}));
  QCOMPARE(texts(bar[1]),
           (QStringList{"Write CSV File", "Write TLM File", "Passes", "Chart Window"}));

  // "Follow Log" is a switch, off at start.
  const QList<QAction*> file = bar[0]->menu()->actions();
  QVERIFY(file[2]->isCheckable());
  QVERIFY(!file[2]->isChecked());
  // Every command has an access key of its own in its menu.
  for (const QAction* menu : {bar[0], bar[1]}) {
    const QList<QAction*> items = menu->menu()->actions();
    // QKeySequence::mnemonic gives the Alt key of the '&' letter, or an empty sequence when there
    // is none; a set as large as the item list means no two items share a letter.
    QSet<QKeySequence> keys;
    for (const QAction* item : items) {
      const QKeySequence key = QKeySequence::mnemonic(item->text());
      QVERIFY2(!key.isEmpty(), qPrintable(item->text()));
      keys.insert(key);
    }
    QCOMPARE(keys.size(), items.size());
  }

  // The usual shortcuts, each with Ctrl (no plain key of the grid's is taken), and no key twice.
  const QList<std::pair<const char*, QKeySequence>> shortcuts = {
      {"MnuOpen", QKeySequence("Ctrl+O")},        {"MnuFollow", QKeySequence("Ctrl+F")},
      {"MenuFileExit", QKeySequence("Ctrl+Q")},   {"WriteCSVFile", QKeySequence("Ctrl+S")},
      {"WriteTLMFile", QKeySequence("Ctrl+T")},   {"MnuPasses", QKeySequence("Ctrl+P")},
      {"MnuChartWindow", QKeySequence("Ctrl+G")}, {"MnuInfo", QKeySequence("F1")},
  };
  for (const auto& [name, shortcut] : shortcuts) {
    const auto* action = f.window->findChild<QAction*>(QLatin1String(name));
    QVERIFY2(action != nullptr, name);
    QCOMPARE(action->shortcut(), shortcut);
  }
  // Runs over every QAction child of the window, not only those in menus, and skips actions
  // without a shortcut, so only assigned keys must be unique.
  QSet<QKeySequence> taken;
  for (const QAction* action : f.window->findChildren<QAction*>()) {
    if (!action->shortcut().isEmpty()) {
      QVERIFY2(!taken.contains(action->shortcut()), qPrintable(action->text()));
      taken.insert(action->shortcut());
    }
  }
  // A shortcut works without the menu open.
  QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
  // A key click reaches a shortcut only in an active window, hence the wait above; Ctrl+O then
  // runs the open command, which shows up as a filter recorded by the test dialogs.
  QTest::keyClick(f.window.get(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(f.dialogs->last_filter.isEmpty(), false);
}

// The menu bar sits above the client area, so the window is the client height plus the bar: a
// 21-pixel bar gives 750 by 619. Equal minimum and maximum sizes forbid resizing.
void MainWindowStartupTest::WindowIsFixedAtTheDesignSize() {
  WindowFixture f;
  QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
  const QWidget* client = f.window->centralWidget();
  QCOMPARE(client->size(), QSize(750, 598));
  // The client area lies right below the menu bar and fills the rest of the window.
  const int menu_height = f.window->menuBar()->height();
  // A zero height would let the geometry checks below pass with the client area at y 0.
  QVERIFY(menu_height > 0);
  QCOMPARE(client->geometry(), QRect(0, menu_height, 750, 598));
  QCOMPARE(f.window->size(), QSize(750, 598 + menu_height));
  QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
  QVERIFY(!(f.window->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(f.window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void MainWindowStartupTest::ControlsSitWhereDesigned_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("pixels");

  // Design twips / 15. Rows are 16 px apart from y = 8.
  QTest::newRow("channel 0 option, narrower") << "Option1_0" << QRect(8, 8, 105, 13);
  // Rows are 16 pixels apart from y 8, so channel 14 in row 14 sits at 8 + 14 × 16 = 232, as the
  // next row's rectangle says.
  QTest::newRow("channel 0 box, wider") << "Text1_0" << QRect(136, 8, 65, 19);
  QTest::newRow("channel 14, last of the left column") << "Text1_14" << QRect(152, 232, 49, 19);
  QTest::newRow("channel 15 tops the middle column") << "Option1_15" << QRect(256, 8, 137, 13);
  QTest::newRow("channel 33 below channel 27") << "Text1_33" << QRect(400, 216, 49, 19);
  QTest::newRow("channel 32 in row 3 ...") << "Option1_32" << QRect(504, 56, 137, 13);
  QTest::newRow("... above channel 31 in row 4") << "Option1_31" << QRect(504, 72, 137, 13);
  QTest::newRow("channel 34 in row 5") << "Label2_34" << QRect(704, 88, 33, 17);
  QTest::newRow("channel 43, last of the right column") << "Text1_43" << QRect(648, 232, 49, 19);
  QTest::newRow("Label1") << "Label1" << QRect(312, 240, 137, 25);
  QTest::newRow("Frame1") << "Frame1" << QRect(8, 256, 737, 305);
  // geometry() is relative to the parent, so MSChart1 and Check1 are measured inside Frame1, not
  // inside the window.
  QTest::newRow("MSChart1 inside Frame1") << "MSChart1" << QRect(8, 16, 721, 281);
  QTest::newRow("Check1 inside Frame1") << "Check1" << QRect(696, 280, 25, 17);
  QTest::newRow("Command1") << "Command1" << QRect(8, 568, 33, 21);
  QTest::newRow("Text4") << "Text4" << QRect(48, 568, 145, 19);
  QTest::newRow("Label3") << "Label3" << QRect(200, 568, 321, 17);
  QTest::newRow("Combo1") << "Combo1" << QRect(520, 568, 81, 21);
  QTest::newRow("Text2") << "Text2" << QRect(600, 568, 57, 19);
  QTest::newRow("HScroll1") << "HScroll1" << QRect(664, 568, 81, 25);
}

void MainWindowStartupTest::ControlsSitWhereDesigned() {
  QFETCH(QString, name);
  QFETCH(QRect, pixels);
  WindowFixture f;
  // findChild searches by object name through all descendants, so a null result means no widget
  // carries that name, such as "Text1_14".
  const QWidget* control = f.window->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->geometry(), pixels);
}

void MainWindowStartupTest::SettingsFileDecidesTheSnapshotButton_data() {
  // An empty array means the test writes no conf.ini at all.
  QTest::addColumn<QByteArray>("conf_ini");  // empty: no file
  QTest::addColumn<bool>("button_shown");
  QTest::addColumn<QString>("image_folder");  // empty: the program folder and "/"
  QTest::addColumn<QString>("call_sign");

  QTest::newRow("no conf.ini") << QByteArray() << true << QString() << "N0CALL";
  // Keys and values are read regardless of case, and spaces around '=' are allowed.
  QTest::newRow("screenshot = yes")
      << QByteArray("screenshot = yes\r\n") << true << QString() << "N0CALL";
  QTest::newRow("SCREENSHOT=NO") << QByteArray("SCREENSHOT=NO\r\n") << false << QString()
                                 << "N0CALL";
  // A line starting with '#' is ignored, so the button stays shown.
  QTest::newRow("comment only") << QByteArray("#SCREENSHOT=NO\r\n") << true << QString()
                                << "N0CALL";
  // IMAGE_PATH keeps its case and its trailing slash, and becomes the image folder as written.
  QTest::newRow("image path, case kept")
      << QByteArray("IMAGE_PATH=/home/op/Pics/\r\nSCREENSHOT=no\r\n") << false << "/home/op/Pics/"
      << "N0CALL";
  // The call sign is upper-cased, slash and suffix included.
  QTest::newRow("call sign, in capitals")
      << QByteArray("callsign = dl1abc/p\r\n") << true << QString() << "DL1ABC/P";
  QTest::newRow("empty call sign keeps the default")
      << QByteArray("CALLSIGN=\r\n") << true << QString() << "N0CALL";
}

void MainWindowStartupTest::SettingsFileDecidesTheSnapshotButton() {
  QFETCH(QByteArray, conf_ini);
  QFETCH(bool, button_shown);
  QFETCH(QString, image_folder);
  QFETCH(QString, call_sign);

  QTemporaryDir program_folder;
  // conf.ini must exist before the fixture is built, because the window's state is checked right
  // after construction with no reload in between.
  if (!conf_ini.isEmpty()) {
    orlin::viewer::testing::WriteText(program_folder.filePath("conf.ini"), conf_ini);
  }
  WindowFixture f(program_folder.path());
  QCOMPARE(f.window->Controls().Command1->isVisible(), button_shown);
  QCOMPARE(f.window->ImageFolder(),
           image_folder.isEmpty() ? program_folder.path() + "/" : image_folder);

  // The call sign in the caption, the Info window and the text report's banner.
  QCOMPARE(f.window->windowTitle(), "ORLIN RT Telemetry Decoder  (" + call_sign + ")");
  // The Info window is created as a child of the main window, which is how findChild below finds
  // it.
  f.Trigger("MnuInfo");
  const auto* info = f.window->findChild<orlin::viewer::InfoWindow*>();
  QVERIFY(info != nullptr);
  QCOMPARE(info->findChild<QLabel*>("CallSignLabel")->text(), call_sign);
  QVERIFY(info->findChild<QLabel*>("CreditLabel")->text().contains(call_sign));
  const QString log = f.LogPath("a.log");
  orlin::viewer::testing::WriteLog(log, 3, 100);
  f.Open({log});
  // The report lands beside the log as a.tlm; its first line is the banner, ending in CR LF, with
  // the call sign as Latin-1 bytes.
  f.Trigger("WriteTLMFile");
  QFile report(f.LogPath("a.tlm"));
  QVERIFY(report.open(QIODevice::ReadOnly));
  QCOMPARE(report.readLine(),
           "ORLIN Telemetry Decoder   decoded by " + call_sign.toLatin1() + "\r\n");
}

QTEST_MAIN(MainWindowStartupTest)
#include "main_window_startup_test.moc"
