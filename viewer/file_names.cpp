// SPDX-License-Identifier: MIT
#include "viewer/file_names.h"

#include <QFile>
#include <QStringView>
#include <cstdint>

namespace orlin::viewer {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;  // bytes below 0x80 are always UTF-8
constexpr char16_t kLastEscape = 0xDCFF;

bool IsEscape(QChar c) { return c.unicode() >= kFirstEscape && c.unicode() <= kLastEscape; }

// The length of the well-formed UTF-8 sequence at `bytes[at]`, or 0 when there is none: no
// overlong form, no surrogate, nothing above U+10FFFF.
int SequenceLength(QByteArrayView bytes, qsizetype at) {
  const auto byte = [&](qsizetype i) {
    return at + i < bytes.size() ? static_cast<std::uint8_t>(bytes[at + i]) : 0;
  };
  const auto follows = [&](qsizetype i, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return follows(1) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const bool second = lead == 0xE0   ? follows(1, 0xA0)
                        : lead == 0xED ? follows(1, 0x80, 0x9F)
                                       : follows(1);
    return second && follows(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const bool second = lead == 0xF0   ? follows(1, 0x90)
                        : lead == 0xF4 ? follows(1, 0x80, 0x8F)
                                       : follows(1);
    return second && follows(2) && follows(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

// Decoded here, not by QString::fromUtf8, which drops a byte order mark at the start of the text.
QString PathFromBytes(QByteArrayView bytes) {
  QString path;
  path.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    const int length = SequenceLength(bytes, at);
    if (length == 0) {
      path += QChar(static_cast<char16_t>(kEscapeBase + byte(0)));
      ++at;
      continue;
    }
    // The lead byte's bits below its length marker, then six bits from each byte after it.
    char32_t code = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      code = (code << 6) | (byte(i) & 0x3F);
    }
    if (QChar::requiresSurrogates(code)) {
      path += QChar(QChar::highSurrogate(code));
      path += QChar(QChar::lowSurrogate(code));
    } else {
      path += QChar(static_cast<char16_t>(code));
    }
    at += length;
  }
  return path;
}

QByteArray PathToBytes(const QString& path) {
  QByteArray bytes;
  bytes.reserve(path.size());
  qsizetype run = 0;  // where the text not yet encoded starts
  for (qsizetype at = 0; at < path.size(); ++at) {
    // The second half of a surrogate pair is no escape: a pair is a character above U+FFFF.
    if (path[at].isHighSurrogate() && at + 1 < path.size() && path[at + 1].isLowSurrogate()) {
      ++at;
      continue;
    }
    if (IsEscape(path[at])) {
      bytes += QStringView(path).sliced(run, at - run).toUtf8();
      bytes += static_cast<char>(path[at].unicode() - kEscapeBase);
      run = at + 1;
    }
  }
  bytes += QStringView(path).sliced(run).toUtf8();
  return bytes;
}

QString ReadablePath(const QString& text) {
  QString readable = text;
  for (qsizetype at = 0; at < readable.size(); ++at) {
    if (readable[at].isHighSurrogate() && at + 1 < readable.size() &&
        readable[at + 1].isLowSurrogate()) {
      ++at;
    } else if (IsEscape(readable[at])) {
      readable[at] = QChar(static_cast<char16_t>(readable[at].unicode() - kEscapeBase));
    }
  }
  return readable;
}

QStringList ArgumentPaths(const QStringList& positional, const QList<QByteArray>& arguments,
                          const QByteArray& folder) {
  QStringList paths;
  qsizetype next = 1;  // arguments[0] is the program
  for (const QString& given : positional) {
    // The parser keeps the order of the arguments, so each one's bytes are those of the next
    // argument that Qt decodes to it.
    QByteArray bytes = QFile::encodeName(given);
    for (qsizetype i = next; i < arguments.size(); ++i) {
      if (QFile::decodeName(arguments[i]) == given) {
        bytes = arguments[i];
        next = i + 1;
        break;
      }
    }
    // As QDir::absoluteFilePath makes it, with the bytes kept.
    if (!bytes.startsWith('/') && !folder.isEmpty()) {
      bytes = bytes.isEmpty()        ? folder
              : folder.endsWith('/') ? folder + bytes
                                     : folder + '/' + bytes;
    }
    paths << PathFromBytes(bytes);
  }
  return paths;
}

}  // namespace orlin::viewer
