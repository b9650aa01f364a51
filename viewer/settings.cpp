// SPDX-License-Identifier: MIT
#include "settings.h"

#include <fstream>

namespace orlin::viewer {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

}  // namespace

Settings ParseSettings(const std::vector<std::string>& lines, std::string default_image_folder) {
  Settings settings{std::move(default_image_folder), true};
  for (const std::string& line : lines) {
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    const std::string key = AsciiUpper(TrimBlanks(std::string_view(line).substr(0, equals)));
    const std::string_view value = TrimBlanks(std::string_view(line).substr(equals + 1));
    if (key == "IMAGE_PATH") {
      settings.image_folder = std::string(value);
    } else if (key == "SCREENSHOT") {
      settings.show_snapshot_button = AsciiUpper(value) == "YES";
    }
  }
  return settings;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return ReadTextLines(file);
}

std::vector<std::string> ReadTextLines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace orlin::viewer
