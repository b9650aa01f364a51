// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"

namespace orlin::viewer::testing {

// The picture converter is a program of its own; here a script of the test's own stands in for
// it on a PATH of the test's own and writes down the arguments it was given, one a line.
class SnapshotCommandTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir bin_dir_;
  QString arguments_file_;
  QByteArray saved_path_;

  void UseFakeConverter() {
    arguments_file_ = QDir(bin_dir_.path()).filePath(QStringLiteral("arguments.txt"));
    QFile::remove(arguments_file_);
    const QString script = QDir(bin_dir_.path()).filePath(QStringLiteral("nconvert"));
    WriteText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                          QFile::encodeName(arguments_file_) + ".part\"\n/bin/mv \"" +
                          QFile::encodeName(arguments_file_) + ".part\" \"" +
                          QFile::encodeName(arguments_file_) + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin_dir_.path()));
  }

  // A window whose pictures go to `image_folder` (set through conf.ini), with a log loaded.
  static void OpenLog(WindowFixture& f) {
    const QString log = f.LogPath(QStringLiteral("Orlinrttelemetry.log"));
    WriteLog(log, 120, 1);
    f.Open({log});
  }

  static QString ProgramFolderWithImagePath(const QTemporaryDir& dir, const QString& folder) {
    WriteText(QDir(dir.path()).filePath(QStringLiteral("conf.ini")),
              "IMAGE_PATH=" + QFile::encodeName(folder) + "\nSCREENSHOT=yes\n");
    return dir.path();
  }

  // As a user clicks it: in the active window, so that the button takes the focus.
  static void ClickS(WindowFixture& f) {
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::mouseClick(f.window->Controls().Command1, Qt::LeftButton);
  }

  static void VerifyButtonsShown(WindowFixture& f) {
    QVERIFY(f.window->Controls().Check1->isVisible());
    QVERIFY(f.window->Controls().Command1->isVisible());
  }

 private Q_SLOTS:
  void initTestCase() { saved_path_ = qgetenv("PATH"); }
  void cleanup() { qputenv("PATH", saved_path_); }

  void savesTheClientAreaWithoutItsButtonsAndStartsTheConverter() {
    QTemporaryDir program_dir;
    QTemporaryDir pictures;
    // Blanks and shell characters in the folder must reach the converter as one argument.
    const QString folder = QDir(pictures.path()).filePath(QStringLiteral("my pics $(x);")) + '/';
    QVERIFY(QDir().mkpath(folder));
    WindowFixture f(ProgramFolderWithImagePath(program_dir, folder));
    OpenLog(f);
    UseFakeConverter();

    ClickS(f);
    VerifyButtonsShown(f);
    // The user sees the window as before the click.
    QCOMPARE(QApplication::focusWidget(), f.window->Controls().Command1);
    QVERIFY(!f.window->Controls().Text4->hasSelectedText());
    const QString bitmap = folder + QStringLiteral("Orlinrttelemetry.bmp");
    QCOMPARE(f.window->Controls().Text4->text(),
             folder + QStringLiteral("Orlinrttelemetry.png converted and saved"));
    QVERIFY(f.dialogs->messages.isEmpty());

    QTRY_VERIFY(QFile::exists(arguments_file_));
    QFile arguments(arguments_file_);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(arguments.readAll()).split('\n', Qt::SkipEmptyParts),
             QStringList({"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256",
                          "-quiet", "-D", bitmap}));

    // The bitmap is the client area; where the buttons stand it looks as with them hidden.
    const QImage saved = QImage(bitmap).convertToFormat(QImage::Format_RGB32);
    QWidget* client = f.window->centralWidget();
    QCOMPARE(saved.size(), client->size());
    QCOMPARE(saved.size(), QSize(750, 598));
    Form1Controls& c = f.window->Controls();
    const QRect buttons[] = {c.Command1->geometry(),
                             QRect(c.Check1->mapTo(client, QPoint(0, 0)), c.Check1->size())};
    const auto grab = [client] {
      return client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage shown = grab();
    c.Check1->hide();
    c.Command1->hide();
    const QImage hidden = grab();
    for (const QRect& area : buttons) {
      QCOMPARE(saved.copy(area), hidden.copy(area));
      QVERIFY(saved.copy(area) != shown.copy(area));
    }
    // The click's focus left the hidden button for the status line, which selects its text on
    // the way in: the picture shows none of that selection.
    const QImage status = saved.copy(c.Text4->geometry());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      const QRgb selection = c.Text4->palette().color(group, QPalette::Highlight).rgb();
      for (int y = 0; y < status.height(); ++y) {
        for (int x = 0; x < status.width(); ++x) {
          QVERIFY2(status.pixel(x, y) != selection,
                   qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
      }
    }
  }

  void keepsTheSavedStatusAndSaysSoWhenTheConverterIsMissing() {
    QTemporaryDir program_dir;
    WindowFixture f(program_dir.path());
    OpenLog(f);
    qputenv("PATH", "");

    ClickS(f);
    VerifyButtonsShown(f);
    const QString bitmap =
        QDir(program_dir.path()).filePath(QStringLiteral("Orlinrttelemetry.bmp"));
    QVERIFY(QFile::exists(bitmap));
    QCOMPARE(f.window->Controls().Text4->text(), bitmap + QStringLiteral(" saved"));
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Information);
    QCOMPARE(f.dialogs->messages[0].title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs->messages[0].text, QStringLiteral("nconvert.exe not found"));
  }

  // A log named like a bitmap in the picture folder: the bitmap would be the log itself.
  void refusesToSaveOverTheLog() {
    QTemporaryDir program_dir;
    WindowFixture f(program_dir.path());
    const QString log = QDir(program_dir.path()).filePath(QStringLiteral("telem.bmp"));
    WriteLog(log, 12, 1);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    f.Open({log});
    UseFakeConverter();

    ClickS(f);
    VerifyButtonsShown(f);
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    QVERIFY2(f.dialogs->messages[0].text.contains(log + " is the same file as the input " + log),
             qPrintable(f.dialogs->messages[0].text));
    QCOMPARE(f.window->Controls().Text4->text(), log + QStringLiteral(" not saved"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QDir(program_dir.path()).entryList(QDir::Files), QStringList{"telem.bmp"});
    QTest::qWait(200);  // a converter, had one been started, would have written by now
    QVERIFY(!QFile::exists(arguments_file_));
  }

  void savesNothingWithoutALogOrAWritableFolder_data() {
    QTest::addColumn<bool>("load_log");
    QTest::addColumn<QString>("image_folder");
    QTest::newRow("no log loaded") << false << QString();
    QTest::newRow("folder missing") << true << QStringLiteral("/nonexistent/orlin-pictures/");
  }
  void savesNothingWithoutALogOrAWritableFolder() {
    QFETCH(bool, load_log);
    QFETCH(QString, image_folder);
    QTemporaryDir program_dir;
    WindowFixture f(image_folder.isEmpty() ? program_dir.path()
                                           : ProgramFolderWithImagePath(program_dir, image_folder));
    if (load_log) {
      OpenLog(f);
    }
    UseFakeConverter();

    ClickS(f);
    VerifyButtonsShown(f);
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    const QString folder = image_folder.isEmpty() ? f.window->ImageFolder() : image_folder;
    QVERIFY2(f.dialogs->messages[0].text.contains(folder), qPrintable(f.dialogs->messages[0].text));
    QVERIFY(f.window->Controls().Text4->text().endsWith(QStringLiteral(" not saved")));
    QTest::qWait(200);  // a converter, had one been started, would have written by now
    QVERIFY(!QFile::exists(arguments_file_));
    QCOMPARE(QDir(program_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             image_folder.isEmpty() ? QStringList() : QStringList({"conf.ini"}));
  }
};

}  // namespace orlin::viewer::testing

QTEST_MAIN(orlin::viewer::testing::SnapshotCommandTest)
#include "snapshot_command_test.moc"
