// SPDX-License-Identifier: MIT
// A file's name, as the system has it, is bytes: mostly UTF-8, but not always, as a log copied
// from an older station's disk may be named in Latin-1. Qt 6 reads every byte that is not UTF-8
// as U+FFFD and writes that back as three other bytes, so such a name, once a QString, names no
// file any more. These conversions keep every byte instead, as lone surrogates that no UTF-8
// decodes to, and the window shows them readably.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace orlin::viewer {

// As QFile::decodeName for UTF-8, but a byte order mark at the start, which Qt drops, is kept;
// each byte b that is not part of UTF-8 becomes U+DC00 + b.
[[nodiscard]] QString PathFromBytes(QByteArrayView bytes);
// As QFile::encodeName, but U+DC80 to U+DCFF standing alone go back to the bytes they stand for.
[[nodiscard]] QByteArray PathToBytes(const QString& path);

// The bytes the decoding core and the outputs open, and their own texts, which may hold such
// bytes: an error naming a file, a file's name made from another's.
[[nodiscard]] inline std::string LocalPath(const QString& path) {
  return PathToBytes(path).toStdString();
}
[[nodiscard]] inline QString PathFromLocal(std::string_view bytes) {
  return PathFromBytes(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A path, or a text holding paths, for a person: each kept byte as its Latin-1 character, so that
// the bytes "caf\xe9.log" read "café.log". Other text is left as it is.
[[nodiscard]] QString ReadablePath(const QString& text);

// The logs given on the command line, as absolute paths made from their own bytes.
// `positional` are the arguments a QCommandLineParser left as positional, in order; Qt decoded
// them lossily from `arguments`, the program's argv after Qt has taken its own options out.
// A relative one is taken in `folder`, the current folder's bytes (none: it stays relative).
[[nodiscard]] QStringList ArgumentPaths(const QStringList& positional,
                                        const QList<QByteArray>& arguments,
                                        const QByteArray& folder);

}  // namespace orlin::viewer
