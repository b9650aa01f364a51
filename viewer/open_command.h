// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace orlin::viewer {

// The file-type filter of the open dialog; the first entry is preselected.
inline const QString kOpenFileFilter =
    QStringLiteral("Log Files (Orlinrttelemetry*.log);;Text Files (*.txt);;All Files (*)");

// Title of the program's own message boxes.
inline const QString kApplicationTitle = QStringLiteral("Orlin RT Telemetry Decoder");
inline const QString kTooManyFilesText = QStringLiteral("Es wurden zu viele Dateien ausgewählt!");

// The chosen names have to fit a file-name buffer of this many characters, terminators included.
inline constexpr qsizetype kFileNameBufferChars = 32767;

// Characters the dialog's answer takes in that buffer. One file: its full path and two NULs.
// Several files (all in one folder, as the dialog returns them): the folder, a NUL, each file
// name followed by a NUL, and a final NUL.
[[nodiscard]] qsizetype FileNameBufferChars(const QStringList& chosen);

[[nodiscard]] inline bool FitsFileNameBuffer(const QStringList& chosen) {
  return FileNameBufferChars(chosen) <= kFileNameBufferChars;
}

// The logs to load, in the order they are loaded: ascending by text, compared character by
// character, so dated names such as Orlinrttelemetry20180303.log load oldest first and the
// latest one stays in the window.
[[nodiscard]] QStringList SortedLoadList(QStringList chosen);

}  // namespace orlin::viewer
