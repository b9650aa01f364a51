// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <utility>

namespace orlin::viewer {

// What the viewer remembers of its user from one run to the next: the folder of the last open,
// where the open dialog starts. Kept with QSettings in a file of its own in the user's
// configuration folder (FilePlaces::preferences_file), never in conf.ini, which is the
// station's and is only read. A file that cannot be read or written only costs the memory; no
// file at all (an empty name) remembers nothing.
class UserPreferences {
 public:
  explicit UserPreferences(QString file) : file_(std::move(file)) {}

  // The folder of the last open while it is still a folder; empty otherwise.
  [[nodiscard]] QString OpenFolder() const;
  // Remembers the folder that holds `log`, a path the open command loaded.
  void RememberOpenFolder(const QString& log) const;

 private:
  QString file_;
};

}  // namespace orlin::viewer
