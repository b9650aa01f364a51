// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "decoding/limits.h"

namespace orlin::viewer {

// The limits of the first limits.ini of `paths` that exists (FindLimits), read once at start.
// Each bad line and each place that could not be read is named on standard error, as conf.ini's
// are; the rest of the file applies, and a window without limits looks as it always did.
[[nodiscard]] Limits ReadViewerLimits(const std::vector<std::string>& paths);

// The limits of `channel`, or nullptr when it has none.
[[nodiscard]] const ChannelLimits* LimitsOfChannel(const Limits& limits, int channel);

// The ranges of values in yellow and in red state, each from low to high; a range beyond the
// last limit on its side runs to infinity, which a drawing clips to its axis.
struct LimitBands {
  std::vector<std::pair<double, double>> yellow;
  std::vector<std::pair<double, double>> red;
};
[[nodiscard]] LimitBands LimitBandsOf(const ChannelLimits& limits);

}  // namespace orlin::viewer
