// SPDX-License-Identifier: MIT
#include "viewer/limits_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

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

LimitBands LimitBandsOf(const ChannelLimits& limits) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  LimitBands bands;
  // Yellow reaches from its limit to the red one on that side, or to infinity without one; a
  // side without a yellow limit has no yellow range.
  if (std::isfinite(limits.yellow_low) && limits.yellow_low > limits.red_low) {
    bands.yellow.emplace_back(limits.red_low, limits.yellow_low);
  }
  if (std::isfinite(limits.yellow_high) && limits.yellow_high < limits.red_high) {
    bands.yellow.emplace_back(limits.yellow_high, limits.red_high);
  }
  if (std::isfinite(limits.red_low)) {
    bands.red.emplace_back(-kInfinity, limits.red_low);
  }
  if (std::isfinite(limits.red_high)) {
    bands.red.emplace_back(limits.red_high, kInfinity);
  }
  return bands;
}

}  // namespace orlin::viewer
