// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace orlin::viewer {

// Where the viewer reads its settings and writes the day file, and the default picture folder.
struct FilePlaces {
  QString settings_file;         // the conf.ini that is read; it need not exist
  QString day_file_folder;       // holds temp.txt; made when a day is chosen, if missing
  QString default_image_folder;  // ImageFolder without an IMAGE_PATH line; ends with "/"
  QString preferences_file;      // what the viewer remembers of its user; empty: nothing
  // Where limits.ini is looked for, in order (LimitsSearchPaths); the first that exists counts.
  std::vector<std::string> limits_files{};
};

// What the choice depends on: the program folder and what the system says about it, and the
// user's own folders for this program as QStandardPaths names them.
struct FolderFacts {
  QString program_folder;
  bool program_folder_writable = true;
  bool settings_in_program_folder = false;
  QString cache_folder;     // CacheLocation
  QString config_folder;    // AppConfigLocation
  QString pictures_folder;  // PicturesLocation
};

// Rules:
//  - a writable program folder keeps the day file and the default picture folder, as a copy
//    run from its build folder or an unpacked folder always has;
//  - otherwise (an installed copy in /usr/bin) the day file goes to the cache folder and the
//    pictures to the user's pictures folder;
//  - conf.ini is read from the program folder when one is there, writable or not, and from the
//    configuration folder otherwise, so an installed copy can be set up without root;
//  - what the viewer remembers of its user goes to the configuration folder always, as
//    "orlin-rt-viewer.conf": it is the user's, whichever copy of the program runs;
//  - limits.ini is looked for as conf.ini is, in the program folder and then the configuration
//    folder, and after them the shipped one, so the shipped limits apply until a user sets any.
[[nodiscard]] FilePlaces ChooseFilePlaces(const FolderFacts& facts);

// Everything in `program_folder`, limits.ini too: the places of a writable folder with conf.ini
// in it. No
// preferences file: a window over these remembers nothing from one run to the next, and never
// touches the user's own preferences (a test's window).
[[nodiscard]] FilePlaces FilePlacesIn(const QString& program_folder);

// Asks the file system and QStandardPaths (which need the application name set) about
// `program_folder`. Writable means writable for this process: a read-only mount counts as
// read-only, and for root nearly every folder is writable.
[[nodiscard]] FolderFacts InspectFolders(const QString& program_folder);

}  // namespace orlin::viewer
