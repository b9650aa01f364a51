// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "decoding/limits.h"

namespace orlin::viewer {

// The limits of the first limits.ini of `paths` that exists (FindLimits), read once at start.
// Each bad line and each place that could not be read is named on standard error, as conf.ini's
// are; the rest of the file applies, and a window without limits looks as it always did.
[[nodiscard]] Limits ReadViewerLimits(const std::vector<std::string>& paths);

// The limits of `channel`, or nullptr when it has none.
[[nodiscard]] const ChannelLimits* LimitsOfChannel(const Limits& limits, int channel);

}  // namespace orlin::viewer
