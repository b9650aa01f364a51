// SPDX-License-Identifier: MIT
#include "viewer/file_places.h"

#include <unistd.h>

#include <QFileInfo>
#include <QStandardPaths>

#include "decoding/limits.h"
#include "viewer/file_names.h"
#include "viewer/settings.h"

namespace orlin::viewer {

namespace {

// Adds a slash only when one is missing, so "dir" and "dir/" both become "dir/" and callers can
// append a file name without doubling it.
QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString SettingsFileIn(const QString& folder) {
  return WithSlash(folder) + QLatin1String(kSettingsFileName);
}

QString PreferencesFileIn(const QString& folder) {
  return WithSlash(folder) + QStringLiteral("orlin-rt-viewer.conf");
}

}  // namespace

// One flag, program_folder_writable, moves the day file and the default pictures together. The
// settings file instead follows where a settings file already exists, writable or not. For
// example, a read-only /usr/bin holding no settings file gives cache_folder for the day file,
// pictures_folder plus "/" for images, and the settings file in config_folder.
FilePlaces ChooseFilePlaces(const FolderFacts& facts) {
  const bool keep = facts.program_folder_writable;
  return {
      SettingsFileIn(facts.settings_in_program_folder ? facts.program_folder : facts.config_folder),
      keep ? facts.program_folder : facts.cache_folder,
      WithSlash(keep ? facts.program_folder : facts.pictures_folder),
      PreferencesFileIn(facts.config_folder),
      LimitsSearchPaths(LocalPath(facts.program_folder), LocalPath(facts.config_folder)),
  };
}

// The day file folder is kept as given, while only the picture folder gets the trailing slash. The
// empty second path gives the limits search no configuration folder.
FilePlaces FilePlacesIn(const QString& program_folder) {
  return {SettingsFileIn(program_folder), program_folder, WithSlash(program_folder), QString(),
          LimitsSearchPaths(LocalPath(program_folder), {})};
}

FolderFacts InspectFolders(const QString& program_folder) {
  FolderFacts facts;
  facts.program_folder = program_folder;
  // access() rather than the permission bits: it also knows read-only mounts.
  facts.program_folder_writable = ::access(PathToBytes(program_folder).constData(), W_OK) == 0;
  // Only existence is checked, so a settings file in a read-only program folder is still chosen.
  facts.settings_in_program_folder = QFileInfo::exists(SettingsFileIn(program_folder));
  facts.cache_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  facts.config_folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  facts.pictures_folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return facts;
}

}  // namespace orlin::viewer
