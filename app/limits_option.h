// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "decoding/limits.h"

namespace orlin {

// --limits FILE and --no-limits, as every command that applies channel limits takes them.
struct LimitsOption {
  std::string file;
  bool none = false;
  CLI::Option* option = nullptr;  // --limits, to tell whether it was given
};

inline void AddLimitsOptions(CLI::App& app, LimitsOption& limits) {
  limits.option =
      app.add_option("--limits", limits.file,
                     "read the channel limits from this file alone (default: limits.ini in the "
                     "program's folder, else in ~/.config/orlin-rt-viewer, else the shipped one)")
          ->type_name("FILE");
  app.add_flag("--no-limits", limits.none, "apply no channel limits")->excludes(limits.option);
}

// The viewer's folders, as it finds its conf.ini: the program's own, then the user's
// configuration folder, which Qt names $XDG_CONFIG_HOME/orlin-rt-viewer for the viewer.
inline LimitsFile SearchLimits() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {  // a relative one is no XDG folder
    config = std::string(xdg) + "/orlin-rt-viewer";
  } else if (home != nullptr && home[0] != '\0') {
    config = std::string(home) + "/.config/orlin-rt-viewer";
  }
  return FindLimits(
      LimitsSearchPaths(error ? std::string() : program.parent_path().string(), config));
}

// The limits the options ask for, their bad lines named on `err`; none when the file given
// cannot be read, which is then named too (the command fails: it was asked for those limits).
inline std::optional<Limits> LimitsFromOptions(const LimitsOption& options,
                                               std::string_view program, std::ostream& err) {
  LimitsFile limits;
  if (options.option != nullptr && options.option->count() > 0) {
    limits = ReadLimitsFile(options.file);
    if (limits.error) {
      err << program << ": " << *limits.error << "\n";
      return std::nullopt;
    }
  } else if (!options.none) {
    limits = SearchLimits();
  }
  // A bad line, or a file the search could not read, is named; the rest still applies.
  for (const std::string& message : limits.messages) {
    err << program << ": warning: " << message << "\n";
  }
  return std::move(limits.limits);
}

}  // namespace orlin
