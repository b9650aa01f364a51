// SPDX-License-Identifier: MIT
#include "outputs/tlm_report.h"

#include <filesystem>

namespace orlin {

// The width counts bytes, which matches characters in the single-byte code page the report uses.
std::string FixStrLen(std::string_view text, std::size_t width) {
  std::string fixed(text);
  if (fixed.size() < width) {
    fixed.append(width - fixed.size(), ' ');
  }
  return fixed;
}

// replace_extension acts on the file name's extension only: "logs/v1.2/pass.txt" gives
// "logs/v1.2/pass.tlm".
std::string TlmPath(const std::string& log_path) {
  return std::filesystem::path(log_path).replace_extension(".tlm").string();
}

std::string BuildTlmReport(const GridTexts& grid, std::string_view call_sign) {
  std::string report = "ORLIN Telemetry Decoder   decoded by ";
  report += call_sign;
  report += "\r\n";
  report += std::string(52, '=') + "\r\n";
  report += grid.timestamp + "\r\n";
  report += "\r\n";
  // Each line reads channels i and i+1, so kChannelCount must be even; with 44 channels this gives
  // 22 lines.
  for (int i = 0; i < kChannelCount; i += 2) {
    report += FixStrLen(grid.captions[i], 25);
    report += FixStrLen(grid.values[i], 10);
    report += FixStrLen(grid.units[i], 10);
    report += " |  ";
    report += FixStrLen(grid.captions[i + 1], 25);
    report += FixStrLen(grid.values[i + 1], 10);
    // The last column's unit is padded to 8 rather than 10.
    report += FixStrLen(grid.units[i + 1], 8);
    report += "\r\n";
  }
  return report;
}

}  // namespace orlin
