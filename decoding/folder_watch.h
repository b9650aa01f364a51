// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

namespace orlin {

// Where the kernel sends no word of a folder's changes (a network file system, the watch limit
// reached), a folder is read this often instead.
inline constexpr std::chrono::seconds kFolderLookWithoutNotifications{5};

// Tells whether entries of a folder came, went or were renamed since it was last asked, from the
// kernel's notifications (inotify), so that a follower reads a folder of thousands of logs only
// when something happened in it. Appending to a file in the folder is no change of the folder.
// Qt-free and passive, like LogFollower: the caller asks when it looks.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether the folder changed since the last call (true at the first); without notifications,
  // true once every kFolderLookWithoutNotifications.
  [[nodiscard]] bool Changed();
  [[nodiscard]] bool notified() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool first_ = true;
  std::chrono::steady_clock::time_point last_look_{};
};

}  // namespace orlin
