// SPDX-License-Identifier: MIT
#include "viewer/settings.h"

#include <algorithm>

#include "decoding/line_reader.h"

namespace orlin::viewer {

namespace {

// Only spaces and tabs are trimmed, and an all-blank text gives an empty view. The result points
// into the caller's text, so it lives no longer than that text.
std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Only a to z change; every other byte, including non-ASCII, is kept as it is, so "dl1abc/p"
// becomes "DL1ABC/P".
std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

// A blank inside the value fails here, because TrimBlanks only removed the blanks at its ends.
bool IsCallSign(std::string_view text) {
  if (text.empty() || text.size() > kMaxCallSignChars) {
    return false;
  }
  return std::ranges::all_of(text, [](char c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '/' || c == '-';
  });
}

}  // namespace

Settings ParseSettings(const std::vector<std::string>& lines, std::string default_image_folder) {
  Settings settings;
  settings.image_folder = std::move(default_image_folder);
  for (const std::string& line : lines) {
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    // Only the first "=" splits the line, so "IMAGE_PATH=a=b" gives the value "a=b". The key is
    // upper-cased, so "callsign" matches, while the value keeps its case until its branch decides.
    const std::string key = AsciiUpper(TrimBlanks(std::string_view(line).substr(0, equals)));
    const std::string_view value = TrimBlanks(std::string_view(line).substr(equals + 1));
    if (key == "IMAGE_PATH") {
      settings.image_folder = std::string(value);
    } else if (key == "SCREENSHOT") {
      settings.show_snapshot_button = AsciiUpper(value) == "YES";
    } else if (key == "CALLSIGN") {
      if (IsCallSign(value)) {
        settings.call_sign = AsciiUpper(value);
      } else {
        // Quoted in part only: the line may be as long as the file.
        const bool cut = value.size() > 2 * kMaxCallSignChars;
        // With kMaxCallSignChars at 16, at most 32 characters of the value are quoted. A
        // 40-character value is quoted as its first 32 followed by "...".
        settings.warnings.push_back(
            "CALLSIGN=" + std::string(value.substr(0, 2 * kMaxCallSignChars)) + (cut ? "..." : "") +
            " is ignored: a call sign is 1 to " + std::to_string(kMaxCallSignChars) +
            R"( letters, digits, "/" or "-")");
      }
    }
  }
  return settings;
}

namespace {

std::string TooLargeReason() {
  return "it is larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
}

TextLines Ignored(const std::string& name, const std::string& reason) {
  return {{}, name + " is ignored: " + reason};
}

// Bytes are counted as the lines are taken, one more for each LF. For "A=1\nB=2", "A=1" counts 4
// and the tail "B=2" counts 3, 7 in all.
TextLines SplitLines(LineReader& reader, const std::string& name) {
  TextLines text;
  std::string_view line;
  std::uint64_t bytes = 0;
  while (true) {
    const LineReader::Status status = reader.Next(line);
    if (status == LineReader::Status::kReadError) {
      return Ignored(name, reader.error());
    }
    const bool last = status == LineReader::Status::kEnd;
    if (last) {
      line = reader.Tail();
    }
    // A file may have grown since it was measured; a too-long line is past the limit anyway.
    bytes += line.size() + (last ? 0 : 1);
    if (status == LineReader::Status::kTooLong || bytes > kMaxSettingsBytes) {
      return Ignored(name, TooLargeReason());
    }
    // A file ending in LF leaves an empty tail, which is not taken as a line.
    if (last && line.empty()) {
      break;
    }
    // Only one CR, directly before the LF, is dropped.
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

}  // namespace

TextLines ReadTextLines(const std::string& path) {
  const InputFile file(path, /*regular_only=*/true);
  switch (file.status()) {
    case InputFile::Status::kMissing:
      return {};
    case InputFile::Status::kRefused:
      return Ignored(path, file.reason());
    case InputFile::Status::kOpen:
      break;
  }
  // The measured size is checked before any reading, so an oversized file is never read.
  if (file.size() > kMaxSettingsBytes) {
    return Ignored(path, TooLargeReason());
  }
  LineReader reader(file.fd());
  return SplitLines(reader, path);
}

// Bytes in memory go through the same SplitLines, so they meet the same line split and byte limit
// as a file.
TextLines SplitTextLines(std::string_view bytes, const std::string& name) {
  LineReader reader(bytes);
  return SplitLines(reader, name);
}

}  // namespace orlin::viewer
