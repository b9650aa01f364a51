// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "decoding/telemetry_record.h"

namespace orlin {

// `text` followed by blanks up to `width` characters; a longer text is returned whole, never
// cut, and pushes the rest of its line to the right.
[[nodiscard]] std::string FixStrLen(std::string_view text, std::size_t width);

// Where the report of a log goes: beside the log, the extension of its file name replaced by
// ".tlm", or ".tlm" appended to a name without one. Dots in folder names do not count.
[[nodiscard]] std::string TlmPath(const std::string& log_path);

// What the grid shows, as the report prints it: the texts of the option buttons, value boxes and
// unit labels, and the timestamp label. Bytes in the single-byte code page.
struct GridTexts {
  std::array<std::string, kChannelCount> captions;
  std::array<std::string, kChannelCount> values;
  std::array<std::string, kChannelCount> units;
  std::string timestamp;
};

// The fixed-width report: banner (signed with `call_sign`), 52 "=", the timestamp, an empty
// line, then channels i and i+1 side by side for every even i (caption 25, value 10, unit 10,
// " |  ", caption 25, value 10, unit 8). Every line ends with CR LF.
[[nodiscard]] std::string BuildTlmReport(const GridTexts& grid, std::string_view call_sign);

}  // namespace orlin
