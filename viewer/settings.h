// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlin::viewer {

inline constexpr const char* kSettingsFileName = "conf.ini";

// The station's call sign without a CALLSIGN line, and the longest one taken: a call sign with
// a prefix and a suffix ("VP2E/DL1ABC/MM") is 14 characters, and the window's title and the
// report's banner have room for a few more.
inline constexpr const char* kDefaultCallSign = "N0CALL";
inline constexpr std::size_t kMaxCallSignChars = 16;

// What conf.ini decides: where snapshots go, whether the snapshot button "S" is shown, and the
// call sign the window's title, the Info window and the text report carry.
struct Settings {
  std::string image_folder;  // a prefix of the snapshot's path, used as written
  bool show_snapshot_button = true;
  std::string call_sign = kDefaultCallSign;
  std::vector<std::string> warnings;  // lines that were ignored, and why; for a terminal
};

// Applies the lines of conf.ini to the defaults. Rules:
//  - a line that is empty or starts with "#" is skipped, as is a line without "=";
//  - key = text before the first "=", value = text after it, both with blanks trimmed;
//  - keys, and the SCREENSHOT value, are compared without regard to ASCII case;
//  - IMAGE_PATH keeps the case of its value: on a case-sensitive file system /home/op/pics/ and
//    /HOME/OP/PICS/ are different folders;
//  - SCREENSHOT shows the button for "YES" and hides it for anything else;
//  - CALLSIGN is taken in capitals when it is 1 to kMaxCallSignChars letters, digits, "/" or
//    "-"; any other value (empty, too long, blanks or other characters inside) leaves the call
//    sign as it was and adds a warning;
//  - other keys are ignored, and a key given twice takes the value of its last line.
[[nodiscard]] Settings ParseSettings(const std::vector<std::string>& lines,
                                     std::string default_image_folder);

// conf.ini holds two short lines; a bigger file is not a settings file.
inline constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t{64} * 1024;

struct TextLines {
  std::vector<std::string> lines;
  std::string warning;  // why an existing file was ignored; empty when it was not
};

// The lines of a settings file, split at LF with a CR before it dropped. A final line without LF
// counts; a file ending in LF gives no empty last line. A missing file gives no lines. A file
// that is not a regular file (it is not opened in a way that could wait on a FIFO), is larger
// than kMaxSettingsBytes or cannot be read gives no lines and a one-line warning naming it.
[[nodiscard]] TextLines ReadTextLines(const std::string& path);
// The same split, and the same size limit, for bytes already in memory; a warning names `name`.
[[nodiscard]] TextLines SplitTextLines(std::string_view bytes, const std::string& name);

}  // namespace orlin::viewer
