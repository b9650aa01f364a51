// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/picture_conversion.h"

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

  // A colour of the table standing for another: a few levels apart at most in each channel.
  static bool Near(QRgb a, QRgb b) {
    constexpr int kLevels = 16;
    return std::abs(qRed(a) - qRed(b)) <= kLevels && std::abs(qGreen(a) - qGreen(b)) <= kLevels &&
           std::abs(qBlue(a) - qBlue(b)) <= kLevels;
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

  // A converter on the PATH that cannot be started is a broken installation: the user hears of
  // it, and the program does not convert in its place.
  void keepsTheSavedStatusAndSaysSoWhenTheConverterCannotStart_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("executable");
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false;
    QTest::newRow("its interpreter missing")
        << QByteArray("#!/nonexistent/orlin-sh\nexit 0\n") << true;
  }
  void keepsTheSavedStatusAndSaysSoWhenTheConverterCannotStart() {
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QTemporaryDir program_dir;
    WindowFixture f(program_dir.path());
    OpenLog(f);
    const QTemporaryDir bin;
    const QString converter = QDir(bin.path()).filePath(QStringLiteral("nconvert"));
    WriteText(converter, script);
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner |
                                         (executable ? QFile::ExeOwner : QFile::Permissions()));
    qputenv("PATH", QFile::encodeName(bin.path()));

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
    QTest::qWait(200);  // a conversion, had one been started, would have written by now
    QVERIFY(QFile::exists(bitmap));
    QVERIFY(!QFile::exists(QDir(program_dir.path()).filePath("Orlinrttelemetry.png")));
  }

  // Without a converter on the PATH, the program makes the PNG the converter would have made.
  void convertsThePictureItselfWithoutAConverter() {
    QTemporaryDir program_dir;
    WindowFixture f(program_dir.path());
    OpenLog(f);
    const QTemporaryDir bin;  // a folder without the converter
    qputenv("PATH", QFile::encodeName(bin.path()));

    ClickS(f);
    VerifyButtonsShown(f);
    const QString bitmap =
        QDir(program_dir.path()).filePath(QStringLiteral("Orlinrttelemetry.bmp"));
    const QString png = QDir(program_dir.path()).filePath(QStringLiteral("Orlinrttelemetry.png"));
    QCOMPARE(f.window->Controls().Text4->text(), png + QStringLiteral(" converted and saved"));
    QVERIFY(f.dialogs->messages.isEmpty());
    QTRY_VERIFY(!QFile::exists(bitmap));
    QCOMPARE(QDir(program_dir.path()).entryList(QDir::Files), QStringList{"Orlinrttelemetry.png"});

    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The header: 8 bits a pixel (byte 24), indices into a colour table (colour type 3).
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(bytes[24]), 8);
    QCOMPARE(int(bytes[25]), 3);
    QVERIFY(bytes.contains("tRNS"));
    const QImage converted = QImage::fromData(bytes, "PNG");
    QCOMPARE(converted.format(), QImage::Format_Indexed8);
    QVERIFY(converted.colorCount() <= 256);

    // Transparent exactly where the window's grey was; elsewhere the picture's own colours.
    const QImage picture =
        f.window->Controls().Picture3->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(converted.size(), picture.size());
    const QImage argb = converted.convertToFormat(QImage::Format_ARGB32);
    qsizetype transparent = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb was = picture.pixel(x, y);
        const QRgb is = argb.pixel(x, y);
        if (was == qRgb(240, 240, 240)) {
          QVERIFY2(qAlpha(is) == 0, qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
          ++transparent;
        } else {
          QVERIFY2(qAlpha(is) == 255 && Near(is, was),
                   qPrintable(QStringLiteral("at %1,%2: %3 for %4")
                                  .arg(x)
                                  .arg(y)
                                  .arg(is, 8, 16)
                                  .arg(was, 8, 16)));
        }
      }
    }
    QVERIFY(transparent > picture.width() * picture.height() / 4);
  }

  // The window's picture has some 300 colours, most of them the antialiased edges of its texts
  // between two colours; the table has room for 256.
  void indexedPictureKeepsItsColoursAndMakesOnlyTheGreyTransparent_data() {
    QTest::addColumn<int>("colours");
    QTest::newRow("fewer colours than the table holds") << 200;
    QTest::newRow("as many as the table holds") << 256;
    QTest::newRow("some more, as the window has") << 311;
    QTest::newRow("many more") << 1200;
  }
  void indexedPictureKeepsItsColoursAndMakesOnlyTheGreyTransparent() {
    QFETCH(int, colours);
    // The grey on half of the picture, and on the other half the greys just beside it and the
    // rest on the ways from four colours to four others.
    const QColor from[] = {Qt::black, QColor(31, 78, 121), Qt::red, QColor(0, 128, 0)};
    const QColor to[] = {QColor(240, 240, 240), Qt::white, QColor(255, 255, 0), Qt::white};
    QImage picture(100, 2 * ((colours + 99) / 100), QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 240));
    const int per_way = colours / 4;
    for (int i = 0; i < colours - 1; ++i) {
      QRgb colour = qRgb(239 + 2 * i, 239 + 2 * i, 239 + 2 * i);
      if (i >= 2) {
        const auto way = static_cast<std::size_t>((i - 2) % 4);
        const int step = (i - 2) / 4;  // the same step on each of the four ways
        const double t = (step + 0.5) / per_way;
        const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
        colour = qRgb(mix(from[way].red(), to[way].red()), mix(from[way].green(), to[way].green()),
                      mix(from[way].blue(), to[way].blue()));
      }
      picture.setPixel(i % 100, 2 * (i / 100), colour);
    }
    const QImage indexed = IndexedPicture(picture);
    QCOMPARE(indexed.format(), QImage::Format_Indexed8);
    QVERIFY(indexed.colorCount() <= 256);
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb was = picture.pixel(x, y);
        const QRgb is = indexed.pixel(x, y);
        if (was == qRgb(240, 240, 240)) {
          QCOMPARE(qAlpha(is), 0);
        } else {
          QCOMPARE(qAlpha(is), 255);
          QVERIFY2(colours <= 256 ? is == was : Near(is, was),
                   qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
      }
    }
  }

  // The bitmap stays, and the status line tells why there is no PNG.
  void keepsTheBitmapAndSaysSoWhenItsOwnConversionFails_data() {
    QTest::addColumn<QString>("log_name");
    QTest::addColumn<bool>("folder_in_the_way");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder where the PNG goes")
        << "Orlinrttelemetry.log" << true << "cannot replace %1: Is a directory";
    // A log named like the PNG in the picture folder: the PNG would be the log itself.
    QTest::newRow("the PNG would be the log")
        << "Orlinrttelemetry.png" << false << "%1 is the same file as the input %1";
  }
  void keepsTheBitmapAndSaysSoWhenItsOwnConversionFails() {
    QFETCH(QString, log_name);
    QFETCH(bool, folder_in_the_way);
    QFETCH(QString, reason);
    QTemporaryDir program_dir;
    WindowFixture f(program_dir.path());
    const QDir folder(program_dir.path());
    const QString png = folder.filePath(QStringLiteral("Orlinrttelemetry.png"));
    const QString log = folder.filePath(log_name);
    WriteLog(log, 12, 1);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    f.Open({log});
    if (folder_in_the_way) {
      QVERIFY(folder.mkdir(QStringLiteral("Orlinrttelemetry.png")));
    }
    const QTemporaryDir bin;  // a folder without the converter
    qputenv("PATH", QFile::encodeName(bin.path()));

    ClickS(f);
    const QString bitmap = folder.filePath(QStringLiteral("Orlinrttelemetry.bmp"));
    QTRY_COMPARE(f.window->Controls().Text4->text(),
                 bitmap + QStringLiteral(" saved, not converted: ") + reason.arg(png));
    QVERIFY(f.dialogs->messages.isEmpty());
    QVERIFY(QFile::exists(bitmap));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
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
