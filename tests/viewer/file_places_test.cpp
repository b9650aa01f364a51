// SPDX-License-Identifier: MIT
// Where the viewer keeps conf.ini, temp.txt and its pictures: beside the program when it may
// write there, in the user's own folders when it is installed where it may not.
#include "viewer/file_places.h"

#include <unistd.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"

using orlin::viewer::ChooseFilePlaces;
using orlin::viewer::FilePlaces;
using orlin::viewer::FolderFacts;
using orlin::viewer::InspectFolders;

// Needed so QTest data columns can hold these structs.
Q_DECLARE_METATYPE(FilePlaces)
Q_DECLARE_METATYPE(FolderFacts)

namespace {

// Fixes the user's folders so that rows differ only in the program folder and the two flags.
FolderFacts Facts(const QString& program_folder, bool writable, bool settings_there) {
  FolderFacts facts;
  facts.program_folder = program_folder;
  facts.program_folder_writable = writable;
  facts.settings_in_program_folder = settings_there;
  facts.cache_folder = "/home/op/.cache/orlin-rt-viewer";
  facts.config_folder = "/home/op/.config/orlin-rt-viewer";
  facts.pictures_folder = "/home/op/Pictures";
  return facts;
}

// Where limits.ini is looked for beside `program` (no slash at its end): there, in the user's
// configuration folder, then the shipped copy.
std::vector<std::string> LimitsFiles(const std::string& program) {
  // The whole vector is compared, so both the order and the count of candidates matter.
  return {program + "/limits.ini", "/home/op/.config/orlin-rt-viewer/limits.ini",
          program + "/../share/orlin-rt-telemetry-decoder/limits.ini"};
}

}  // namespace

class FilePlacesTest : public QObject {
  Q_OBJECT

 private slots:
  // Must run before any test, since InspectFolders reads the environment set here.
  void initTestCase();
  void Choose_data();
  void Choose();
  void InspectsARealFolder();
  void ReadOnlyFolderIsSeenAsSuch();
  void InstalledWindowUsesTheUsersFolders();

 private:
  // HOME and the XDG folders point into this, so nothing here reads or makes the user's files.
  QTemporaryDir home_;
};

void FilePlacesTest::initTestCase() {
  QVERIFY(home_.isValid());
  // QStandardPaths takes Pictures from HOME and the configuration and cache folders from the XDG
  // variables, so every looked-up folder lands in home_.
  qputenv("HOME", QFile::encodeName(home_.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath("cache")));
  // The application name becomes the last part of the configuration and cache folders, as the
  // expected paths show.
  QCoreApplication::setApplicationName("orlin-rt-viewer");
}

void FilePlacesTest::Choose_data() {
  QTest::addColumn<FolderFacts>("facts");
  QTest::addColumn<FilePlaces>("places");

  const QString build = "/work/build/app";
  // The user's preferences are the user's, whichever copy runs.
  const QString preferences = "/home/op/.config/orlin-rt-viewer/orlin-rt-viewer.conf";
  // With a writable folder and a conf.ini there, settings, day files and pictures all stay beside
  // the program; the image folder carries a trailing slash.
  QTest::newRow("writable, with conf.ini: all beside the program but the preferences")
      << Facts(build, true, true)
      << FilePlaces{build + "/conf.ini", build, build + "/", preferences,
                    LimitsFiles("/work/build/app")};
  // A writable folder without conf.ini still holds the day files and pictures, but settings come
  // from the user's configuration folder.
  QTest::newRow("writable, no conf.ini: the user's settings, files beside the program")
      << Facts(build, true, false)
      << FilePlaces{"/home/op/.config/orlin-rt-viewer/conf.ini", build, build + "/", preferences,
                    LimitsFiles("/work/build/app")};
  // A read-only folder sends day files to the cache folder and pictures to the user's Pictures
  // folder.
  QTest::newRow("read-only, no conf.ini: all in the user's folders")
      << Facts("/usr/bin", false, false)
      << FilePlaces{"/home/op/.config/orlin-rt-viewer/conf.ini", "/home/op/.cache/orlin-rt-viewer",
                    "/home/op/Pictures/", preferences, LimitsFiles("/usr/bin")};
  // A conf.ini in a read-only folder is still the settings file, while day files and pictures move
  // to the user's folders.
  QTest::newRow("read-only, with conf.ini: the administrator's settings still count")
      << Facts("/opt/orlin", false, true)
      << FilePlaces{"/opt/orlin/conf.ini", "/home/op/.cache/orlin-rt-viewer", "/home/op/Pictures/",
                    preferences, LimitsFiles("/opt/orlin")};
  // A trailing slash on the program, pictures or configuration folder must not double the slash in
  // any derived path, and limits paths use the folder without it.
  FolderFacts slashed = Facts("/opt/orlin/", false, true);
  slashed.pictures_folder = "/home/op/Pictures/";
  slashed.config_folder = "/home/op/.config/orlin-rt-viewer/";
  QTest::newRow("folders ending in a slash get no second one")
      << slashed
      << FilePlaces{"/opt/orlin/conf.ini", "/home/op/.cache/orlin-rt-viewer", "/home/op/Pictures/",
                    preferences, LimitsFiles("/opt/orlin")};
}

void FilePlacesTest::Choose() {
  QFETCH(FolderFacts, facts);
  QFETCH(FilePlaces, places);
  const FilePlaces chosen = ChooseFilePlaces(facts);
  QCOMPARE(chosen.settings_file, places.settings_file);
  QCOMPARE(chosen.day_file_folder, places.day_file_folder);
  QCOMPARE(chosen.default_image_folder, places.default_image_folder);
  QCOMPARE(chosen.preferences_file, places.preferences_file);
  // Compared as whole vectors, so any difference in order or length fails.
  QVERIFY(chosen.limits_files == places.limits_files);
}

// A fresh temporary folder is writable and has no conf.ini yet.
void FilePlacesTest::InspectsARealFolder() {
  QTemporaryDir program;
  FolderFacts facts = InspectFolders(program.path());
  QCOMPARE(facts.program_folder, program.path());
  QVERIFY(facts.program_folder_writable);
  QVERIFY(!facts.settings_in_program_folder);
  // The folders the README names.
  QCOMPARE(facts.config_folder, home_.filePath("config/orlin-rt-viewer"));
  QCOMPARE(facts.cache_folder, home_.filePath("cache/orlin-rt-viewer"));
  QCOMPARE(facts.pictures_folder, home_.filePath("Pictures"));

  orlin::viewer::testing::WriteText(program.filePath("conf.ini"), "SCREENSHOT=no\r\n");
  // Once conf.ini exists in the folder, a second inspection reports it.
  facts = InspectFolders(program.path());
  QVERIFY(facts.settings_in_program_folder);
}

void FilePlacesTest::ReadOnlyFolderIsSeenAsSuch() {
  QTemporaryDir program;
  // Restored afterwards so QTemporaryDir can still remove the folder.
  const auto owner_only = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // Mode 0555: everyone may read and enter, nobody may write.
  QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                    QFile::ReadGroup | QFile::ExeGroup |
                                                    QFile::ReadOther | QFile::ExeOther));
  const FolderFacts facts = InspectFolders(program.path());
  // Tested while still 0555, because a user such as root may write regardless of mode.
  const bool writable_anyway = ::access(QFile::encodeName(program.path()).constData(), W_OK) == 0;
  // Restored before any check can end the test, so cleanup never meets a read-only folder.
  QVERIFY(QFile::setPermissions(program.path(), owner_only));
  if (writable_anyway) {
    QSKIP(
        "This user may write into a folder of mode 0555, as root may, so there is no "
        "read-only folder to inspect; run the test as another user to cover this case.");
  }
  QVERIFY(!facts.program_folder_writable);
  // A read-only program folder sends day files to the cache folder.
  QCOMPARE(ChooseFilePlaces(facts).day_file_folder, home_.filePath("cache/orlin-rt-viewer"));
}

// The window reads the user's conf.ini and takes the pictures folder as its default.
void FilePlacesTest::InstalledWindowUsesTheUsersFolders() {
  QTemporaryDir program;
  FolderFacts facts = InspectFolders(program.path());
  // Treated as installed whatever the temporary folder allows.
  facts.program_folder_writable = false;
  // The configuration folder under the temporary home does not exist until made here.
  QVERIFY(QDir().mkpath(facts.config_folder));
  // The check on Command1 below shows that the window read this user's file.
  orlin::viewer::testing::WriteText(facts.config_folder + "/conf.ini", "SCREENSHOT=no\r\n");

  orlin::viewer::testing::WindowFixture f(ChooseFilePlaces(facts));
  QVERIFY(!f.window->Controls().Command1->isVisible());
  // The default image folder ends in a slash.
  QCOMPARE(f.window->ImageFolder(), home_.filePath("Pictures") + "/");
}

// A full application is needed here because the window test builds widgets.
QTEST_MAIN(FilePlacesTest)
#include "file_places_test.moc"
