// SPDX-License-Identifier: MIT
// A device to write to in tests, chosen so that a fault that replaces it cannot harm the machine.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "temp_dir.h"

namespace orlin::testing {

// The null device, 1:3. Root could replace /dev/null itself, so for root it is a node of that
// device made in `dir`; for anyone else it is /dev/null, which they cannot replace. Empty when
// root may not make device nodes here.
inline std::string NullDevice(const TempDir& dir) {
  if (::geteuid() != 0) {
    return "/dev/null";
  }
  const std::string node = dir.Path("null.dev");
  return ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? node : std::string();
}

inline bool IsNullDevice(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
         status.st_rdev == makedev(1, 3);
}

}  // namespace orlin::testing
