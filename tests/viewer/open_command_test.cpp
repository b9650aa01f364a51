// SPDX-License-Identifier: MIT
#include "viewer/open_command.h"

#include <QTest>

using orlin::viewer::FileNameBufferChars;
using orlin::viewer::FitsFileNameBuffer;
using orlin::viewer::SortedLoadList;

class OpenCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void SortedLoadList_data();
  void SortedLoadList();
  void BufferHoldsFolderNamesAndTerminators();
  void BufferLimitIsExact_data();
  void BufferLimitIsExact();
};

void OpenCommandTest::SortedLoadList_data() {
  QTest::addColumn<QStringList>("chosen");
  QTest::addColumn<QStringList>("loaded");

  QTest::newRow("reverse order") << QStringList{"/d/b.log", "/d/a.log"}
                                 << QStringList{"/d/a.log", "/d/b.log"};
  QTest::newRow("dated names load oldest first")
      << QStringList{"/d/Orlinrttelemetry20180304.log", "/d/Orlinrttelemetry20180228.log",
                     "/d/Orlinrttelemetry20180303.log"}
      << QStringList{"/d/Orlinrttelemetry20180228.log", "/d/Orlinrttelemetry20180303.log",
                     "/d/Orlinrttelemetry20180304.log"};
  // Comparison is by character, so "/d/10.log" stays ahead of "/d/9.log" because '1' sorts before
  // '9'.
  QTest::newRow("compared as text, not as numbers")
      << QStringList{"/d/10.log", "/d/9.log"} << QStringList{"/d/10.log", "/d/9.log"};
}

void OpenCommandTest::SortedLoadList() {
  QFETCH(QStringList, chosen);
  QFETCH(QStringList, loaded);
  // The leading :: calls the function brought in by the using-declaration, since unqualified the
  // name would find this member slot.
  QCOMPARE(::SortedLoadList(chosen), loaded);
}

void OpenCommandTest::BufferHoldsFolderNamesAndTerminators() {
  // An empty choice needs no characters at all, not even a terminator.
  QCOMPARE(FileNameBufferChars({}), 0);
  // "/d/a.log" and two NULs.
  QCOMPARE(FileNameBufferChars({"/d/a.log"}), 8 + 2);
  // "/d", NUL, "a.log", NUL, "bb.log", NUL, NUL.
  QCOMPARE(FileNameBufferChars({"/d/a.log", "/d/bb.log"}), 2 + 1 + 6 + 7 + 1);
}

void OpenCommandTest::BufferLimitIsExact_data() {
  QTest::addColumn<QStringList>("chosen");
  QTest::addColumn<bool>("fits");

  const QString folder = "/logs";  // 5 characters
  // With two NULs after a single path, 32765 characters make 32767, the largest total that fits,
  // and 32766 make 32768.
  QTest::newRow("one path of 32765 fits")
      << QStringList{folder + "/" + QString(32759, 'a')} << true;
  QTest::newRow("one path of 32766 does not")
      << QStringList{folder + "/" + QString(32760, 'a')} << false;

  // 5 + 1 for the folder, 100 names of n + 1 characters, 1 at the end.
  auto names = [&](int name_chars, int extra_last) {
    QStringList list;
    for (int i = 0; i < 100; ++i) {
      const int length = name_chars + (i == 99 ? extra_last : 0);
      // arg pads i with leading zeros to exactly `length` digits, so every name has the length
      // asked for, and all 100 paths share the folder.
      list << folder + "/" + QString("%1").arg(i, length, 10, QChar('0'));
    }
    return list;
  };
  // 6 + 100 * 327 + 1 = 32707; the last name 60 longer reaches 32767 exactly.
  QTest::newRow("many names, exactly full") << names(326, 60) << true;
  // One more character in the last name gives 32768, one past the limit.
  QTest::newRow("many names, one character over") << names(326, 61) << false;
}

void OpenCommandTest::BufferLimitIsExact() {
  QFETCH(QStringList, chosen);
  QFETCH(bool, fits);
  QCOMPARE(FitsFileNameBuffer(chosen), fits);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which is enough because these tests create no
// widgets.
QTEST_GUILESS_MAIN(OpenCommandTest)
#include "open_command_test.moc"
