// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/passes.h"

namespace orlin {

// The passes and the events as rows of fields, formatted once for the passes file, which joins
// a row's texts with ";", and for the Passes window, which shows them and sorts a column of
// numbers by the numbers themselves. Values read "0.00" with the locale's separator, counts and
// seconds are whole numbers, channels go by caption.
enum class PassTable : std::uint8_t { kPasses, kEvents };

struct PassField {
  std::string text;
  std::optional<double> number;  // the value the text shows, where it shows one ("nan": NaN)
};
using PassRow = std::vector<PassField>;

// The captions of the table's columns, in order; a row has one field for each.
[[nodiscard]] std::span<const std::string_view> PassColumns(PassTable table);

[[nodiscard]] PassRow PassFields(const PassSummary& pass, char decimal_separator);
// Of an event, only from/to can be numbers, when they are (a reboot's uptimes).
[[nodiscard]] PassRow EventFields(const PassEvent& event);

// The words of an event's kind, as its row's "Event" field shows them.
[[nodiscard]] std::string PassEventText(const PassEvent& event);

}  // namespace orlin
