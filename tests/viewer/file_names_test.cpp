// SPDX-License-Identifier: MIT
#include "viewer/file_names.h"

#include <QFile>
#include <QTest>

using orlin::viewer::ArgumentPaths;
using orlin::viewer::PathFromBytes;
using orlin::viewer::PathToBytes;
using orlin::viewer::ReadablePath;

class FileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  // Data rows for names that are already valid UTF-8, where the viewer's conversion must give
  // exactly what Qt gives.
  void ReadsUtf8AsQtDoes_data();
  // Checks three things per row: PathFromBytes agrees with QFile::decodeName, PathToBytes turns
  // Qt's string back into the same bytes, and ReadablePath leaves such a path unchanged.
  void ReadsUtf8AsQtDoes();
  // Data rows pairing bytes that are not valid UTF-8 with their readable form, in which each stray
  // byte shows as the Latin-1 character of the same value.
  void KeepsEveryOtherByte_data();
  void KeepsEveryOtherByte();
  // Exhaustive round trip over broken sequences.
  void KeepsAnyByteAnywhere();
  // Command-line arguments are taken from the raw argument bytes, not from Qt's decoded strings.
  void ArgumentsKeepTheirBytes();
};

void FileNamesTest::ReadsUtf8AsQtDoes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ASCII") << QByteArray("/home/op/Orlinrttelemetry_20180303.log");
  QTest::newRow("two, three and four bytes")
      << QByteArray("/home/op/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0.log");
  // The highest code point, the edge that the "beyond U+10FFFF" row crosses from the other side.
  QTest::newRow("the last character") << QByteArray("\xf4\x8f\xbf\xbf");
  // A byte order mark that is not first is an ordinary character, for Qt as well.
  QTest::newRow("a byte order mark inside") << QByteArray("a\xef\xbb\xbf.log");
  // Empty bytes must give an empty string and back.
  QTest::newRow("empty") << QByteArray();
}

void FileNamesTest::ReadsUtf8AsQtDoes() {
  QFETCH(QByteArray, bytes);
  // Agreement with Qt means a path from valid UTF-8 names the same file whether it went through
  // the viewer or through QFile.
  QCOMPARE(PathFromBytes(bytes), QFile::decodeName(bytes));
  QCOMPARE(PathToBytes(QFile::decodeName(bytes)), bytes);
  // With no escapes in the string there is nothing to make readable.
  QCOMPARE(ReadablePath(PathFromBytes(bytes)), QFile::decodeName(bytes));
}

void FileNamesTest::KeepsEveryOtherByte_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("readable");
  QTest::newRow("Latin-1") << QByteArray("/logs/caf\xe9.log")
                           << QString::fromUtf8("/logs/café.log");
  // Only the stray first byte is escaped; the valid pair after it still decodes, so the readable
  // form has two identical characters from different bytes.
  QTest::newRow("Latin-1 before UTF-8") << QByteArray("\xe9\xc3\xa9") << QString::fromUtf8("éé");
  // The first two bytes start a sequence that the next lead byte cuts short, so each is escaped on
  // its own and the whole sequence after them decodes normally.
  QTest::newRow("a sequence cut short, then a whole one")
      << QByteArray("\xe2\x82\xe2\x82\xac") << QString::fromUtf8("â\u0082€");
  // An overlong form is rejected, so both bytes are escaped rather than read as a slash.
  QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QString::fromUtf8("À¯");
  // The UTF-8 form of an escape's own surrogate is no UTF-8: it cannot pass for an escape.
  QTest::newRow("a surrogate's form") << QByteArray("\xed\xb3\xa9") << QString::fromUtf8("í³©");
  // Four well-formed bytes above the last code point are rejected and escaped one by one.
  QTest::newRow("beyond U+10FFFF")
      << QByteArray("\xf4\x90\x80\x80") << QString::fromUtf8("ô\u0090\u0080\u0080");
  // Qt's decoding drops this leading mark, so it could not round-trip; the viewer keeps it as
  // U+FEFF.
  QTest::newRow("a byte order mark first, which Qt drops")
      << QByteArray("\xef\xbb\xbf.log") << QString(QChar(0xFEFF)) + ".log";
  QTest::newRow("a byte order mark after an escape")
      << QByteArray("\xe9\xef\xbb\xbf") << QString::fromUtf8("\u00e9") + QChar(0xFEFF);
  // A character above U+FFFF whose second half is in the escapes' range stays one character.
  QTest::newRow("a pair, then an escape")
      << QByteArray("\xf0\x90\x82\x80\xff") << QString::fromUtf8("\U00010080ÿ");
}

void FileNamesTest::KeepsEveryOtherByte() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, readable);
  const QString path = PathFromBytes(bytes);
  // The bytes must come back exactly, or the file could not be reopened.
  QCOMPARE(PathToBytes(path), bytes);
  QCOMPARE(ReadablePath(path), readable);
  // Each row is a case that Qt's own decode-then-encode alters, so the test rows really need the
  // escapes.
  QVERIFY(QFile::encodeName(QFile::decodeName(bytes)) != bytes);  // what the window had done
}

void FileNamesTest::KeepsAnyByteAnywhere() {
  // Every byte alone and after each lead byte, so every way a sequence can break off.
  for (int first = 0; first < 256; ++first) {
    // Past each lead byte from 0xC0 up, every second byte is tried; other first bytes step by 51,
    // so second takes 0, 51, 102, 153, 204 and 255 only.
    for (int second = 0; second < 256; second += first >= 0xC0 ? 1 : 51) {
      // The second byte twice, then a complete three-byte sequence, so every broken start is
      // followed by more input and by a valid character.
      const QByteArray bytes =
          QByteArray("x") + char(first) + char(second) + char(second) + "\xe2\x82\xac";
      QCOMPARE(PathToBytes(PathFromBytes(bytes)), bytes);
    }
  }
}

void FileNamesTest::ArgumentsKeepTheirBytes() {
  // Two names Qt reads alike, an absolute one, one after "--", which the parser keeps out, and a
  // folder that is not UTF-8 either.
  const QList<QByteArray> arguments{"viewer",         "caf\xe9.log", "caf\xff.log",
                                    "/abs/x\xe9.log", "--",          "-b.log"};
  // Builds what Qt's parser hands over: decoded names with the "--" taken out.
  QStringList positional;
  for (const QByteArray& argument : arguments.mid(1)) {
    if (argument != "--") {
      positional << QFile::decodeName(argument);
    }
  }
  QStringList bytes;
  // ArgumentPaths gets the decoded list, the raw arguments with the program name first, and the
  // working folder as bytes, and makes relative names absolute under that folder.
  for (const QString& path : ArgumentPaths(positional, arguments, "/d\xfc")) {
    // Percent-encoding everything but "/" turns each byte above 0x7F into %XX, so the comparison
    // is byte-exact.
    bytes << QString::fromLatin1(PathToBytes(path).toPercentEncoding("/"));
  }
  // The two names Qt reads alike stay distinct, the absolute one keeps its own folder, and
  // "-b.log" is a file.
  QCOMPARE(bytes,
           (QStringList{"/d%FC/caf%E9.log", "/d%FC/caf%FF.log", "/abs/x%E9.log", "/d%FC/-b.log"}));
  // A folder of "/" gives no doubled slash.
  QCOMPARE(ArgumentPaths({"b.log"}, {"viewer", "b.log"}, "/"), QStringList{"/b.log"});
  // With an empty folder the name stays relative.
  QCOMPARE(ArgumentPaths({"b.log"}, {"viewer", "b.log"}, QByteArray()), QStringList{"b.log"});
}

QTEST_GUILESS_MAIN(FileNamesTest)
#include "file_names_test.moc"
