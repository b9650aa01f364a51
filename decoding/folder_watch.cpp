// SPDX-License-Identifier: MIT
#include "decoding/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orlin {

// Nonblocking, so a read with nothing pending fails at once instead of waiting, which is what ends
// the draining loop in Changed.
FolderWatch::FolderWatch(const std::string& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) {
    return;
  }
  constexpr std::uint32_t kEntries =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK;
  // An empty folder name watches the working directory. If the watch cannot be added, the
  // descriptor is closed and fd_ = -1 sends Changed to its timed fallback.
  if (::inotify_add_watch(fd_, folder.empty() ? "." : folder.c_str(), kEntries) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool FolderWatch::Changed() {
  // first_ makes the first call report a change in both modes, whatever the kernel has sent.
  bool changed = std::exchange(first_, false);
  if (fd_ < 0) {
    const auto now = std::chrono::steady_clock::now();
    if (changed || now - last_look_ >= kFolderLookWithoutNotifications) {
      last_look_ = now;
      return true;
    }
    return false;
  }
  // Only whether anything came matters, not what: the events are read and dropped.
  alignas(inotify_event) char events[4096];
  while (true) {
    const ssize_t got = ::read(fd_, events, sizeof events);
    if (got > 0) {
      changed = true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return changed;
    }
  }
}

}  // namespace orlin
