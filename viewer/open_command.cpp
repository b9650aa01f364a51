// SPDX-License-Identifier: MIT
#include "viewer/open_command.h"

#include <QFileInfo>
#include <algorithm>

namespace orlin::viewer {

qsizetype FileNameBufferChars(const QStringList& chosen) {
  if (chosen.isEmpty()) {
    return 0;
  }
  if (chosen.size() == 1) {
    return chosen.front().size() + 2;
  }
  // The folder is taken from the first path alone; C:/logs/a.log and C:/logs/b.log give 7+1, then
  // 5+1 twice, then 1: 21.
  qsizetype chars = QFileInfo(chosen.front()).path().size() + 1;
  for (const QString& path : chosen) {
    chars += QFileInfo(path).fileName().size() + 1;
  }
  return chars + 1;
}

QStringList SortedLoadList(QStringList chosen) {
  // QString's operator< compares UTF-16 code units, not by locale.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace orlin::viewer
