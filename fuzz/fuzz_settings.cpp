// SPDX-License-Identifier: MIT
// conf.ini as any bytes: split into lines the way the viewer reads the file, then parsed. The
// split must match the plain rule (pieces between LFs, one CR before an LF dropped, no empty
// piece after the last LF), and each setting must come from the last line that names it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "viewer/settings.h"

namespace {

constexpr std::string_view kDefaultFolder = "/opt/orlin/";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
    if (c != upper[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const orlin::viewer::TextLines text = orlin::viewer::SplitTextLines(bytes, "conf.ini");
  if (size > orlin::viewer::kMaxSettingsBytes) {
    FUZZ_CHECK(text.lines.empty() && !text.warning.empty());
    return 0;
  }
  FUZZ_CHECK(text.warning.empty());
  const std::vector<std::string>& lines = text.lines;

  std::vector<std::string> pieces;
  std::size_t pos = 0;
  for (std::size_t lf; (lf = bytes.find('\n', pos)) != std::string::npos; pos = lf + 1) {
    pieces.push_back(bytes.substr(pos, lf - pos));
  }
  if (pos < bytes.size()) {
    pieces.push_back(bytes.substr(pos));
  }
  for (std::string& piece : pieces) {
    if (!piece.empty() && piece.back() == '\r') {
      piece.pop_back();
    }
  }
  FUZZ_CHECK(lines == pieces);

  std::string_view folder = kDefaultFolder;
  bool button = true;
  for (const std::string& line : lines) {
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) {
      continue;
    }
    const std::string_view key = Trimmed(std::string_view(line).substr(0, equals));
    const std::string_view value = Trimmed(std::string_view(line).substr(equals + 1));
    if (EqualsIgnoringAsciiCase(key, "IMAGE_PATH")) {
      folder = value;
    } else if (EqualsIgnoringAsciiCase(key, "SCREENSHOT")) {
      button = EqualsIgnoringAsciiCase(value, "YES");
    }
  }
  const orlin::viewer::Settings settings =
      orlin::viewer::ParseSettings(lines, std::string(kDefaultFolder));
  FUZZ_CHECK(settings.image_folder == folder);
  FUZZ_CHECK(settings.show_snapshot_button == button);
  return 0;
}
