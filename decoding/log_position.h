// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orlin {

// Where a reader of a log stopped: which file (device and inode, so a replaced file is told
// apart from the one read) and the end of the last complete line handed out. A position whose
// device and inode are both 0 names no file yet: the first file found at the path is taken as
// the one meant.
struct LogPosition {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t offset = 0;  // bytes up to and including the last LF read
  long lines = 0;            // complete lines up to `offset`
  bool operator==(const LogPosition&) const = default;
};

}  // namespace orlin
