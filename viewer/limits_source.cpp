// SPDX-License-Identifier: MIT
#include "viewer/limits_source.h"

#include <algorithm>
#include <cstdio>

namespace orlin::viewer {

Limits ReadViewerLimits(const std::vector<std::string>& paths) {
  LimitsFile file = FindLimits(paths);
  // Let go when the terminal cannot take it: the window starts all the same.
  for (const std::string& message : file.messages) {
    static_cast<void>(std::fprintf(stderr, "orlin-rt-viewer: warning: %s\n", message.c_str()));
  }
  return std::move(file.limits);
}

const ChannelLimits* LimitsOfChannel(const Limits& limits, int channel) {
  const auto found = std::lower_bound(
      limits.channels.begin(), limits.channels.end(), channel,
      [](const ChannelLimits& entry, int wanted) { return entry.channel < wanted; });
  return found != limits.channels.end() && found->channel == channel ? &*found : nullptr;
}

}  // namespace orlin::viewer
