// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "decoding/telemetry_record.h"

namespace orlin {

// The channel a user names, on a command line or in a file: its number 0..43 (digits only), its
// caption as in the channel table, or that caption with its unit as the chart's caption shows it
// ("Panel +X Volts (V)"). A caption is also taken in another letter case, as long as it names one
// channel only: an exact match always wins over one in another case. Nothing else is taken, no
// blanks around the name nor a prefix, so that a typing error is never read as another channel.
// Returns nullopt for an unknown or ambiguous name. `table` is there for the tests; callers
// name channels of the one channel table.
[[nodiscard]] std::optional<int> ChannelNamed(std::string_view name,
                                              std::span<const ChannelInfo> table = ChannelTable);

// The stricter reading for a file that several programs share: the number, or the caption exactly
// as in the channel table, so that the file reads the same to a person as to every program.
[[nodiscard]] std::optional<int> ChannelNamedExactly(
    std::string_view name, std::span<const ChannelInfo> table = ChannelTable);

}  // namespace orlin
