// SPDX-License-Identifier: MIT
// Devices to write to in tests, chosen so that a fault that replaces or removes one cannot harm
// the machine.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace orlin::testing {

// The device `system_node` names, of major 1 and `minor`. Root could replace or remove the
// system's node itself, so for root it is a node of that device made in `dir`; for anyone else
// it is the system's, which they cannot harm. Empty when root may not make device nodes here.
inline std::string MemoryDevice(const TempDir& dir, const std::string& system_node,
                                unsigned minor) {
  if (::geteuid() != 0) {
    return system_node;
  }
  const std::string node = dir.Path(system_node.substr(system_node.rfind('/') + 1) + ".dev");
  return ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? node : std::string();
}

// The null device, 1:3, which takes every write.
inline std::string NullDevice(const TempDir& dir) { return MemoryDevice(dir, "/dev/null", 3); }

// The full device, 1:7, whose every write fails with ENOSPC.
inline std::string FullDevice(const TempDir& dir) { return MemoryDevice(dir, "/dev/full", 7); }

inline bool IsNullDevice(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
         status.st_rdev == makedev(1, 3);
}

}  // namespace orlin::testing
