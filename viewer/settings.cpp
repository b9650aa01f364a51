// SPDX-License-Identifier: MIT
#include "settings.h"

#include "line_reader.h"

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

TextLines ReadTextLines(const std::string& path) {
  TextLines text;
  const InputFile file(path, /*regular_only=*/true);
  if (file.status() == InputFile::Status::kMissing) {
    return text;
  }
  const auto ignored = [&](const std::string& reason) {
    text.lines.clear();
    text.warning = path + " is ignored: " + reason;
    return text;
  };
  if (file.status() == InputFile::Status::kRefused) {
    return ignored(file.reason());
  }
  if (file.size() > kMaxSettingsBytes) {
    return ignored("it is larger than " + std::to_string(kMaxSettingsBytes) + " bytes");
  }
  LineReader reader(file.fd());
  std::string_view line;
  std::uint64_t bytes = 0;
  while (true) {
    const LineReader::Status status = reader.Next(line);
    if (status == LineReader::Status::kReadError) {
      return ignored(reader.error());
    }
    const bool last = status == LineReader::Status::kEnd;
    if (last) {
      line = reader.Tail();
    }
    // The file may have grown since it was measured; a too-long line is past the limit anyway.
    bytes += line.size() + (last ? 0 : 1);
    if (status == LineReader::Status::kTooLong || bytes > kMaxSettingsBytes) {
      return ignored("it is larger than " + std::to_string(kMaxSettingsBytes) + " bytes");
    }
    if (last && line.empty()) {
      break;
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    text.lines.emplace_back(line);
    if (last) {
      break;
    }
  }
  return text;
}

}  // namespace orlin::viewer
