// SPDX-License-Identifier: MIT
#include "decoding/channel_names.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace orlin {

namespace {

// The C locale's letters only: captions are ASCII, and a user's locale must not change which
// channel a name means.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Equal(std::string_view a, std::string_view b, bool any_case) {
  return any_case ? std::equal(a.begin(), a.end(), b.begin(), b.end(),
                               [](char x, char y) { return Lower(x) == Lower(y); })
                  : a == b;
}

// `name` is the caption, or the caption followed by " (unit)" for a channel with a unit.
bool Names(std::string_view name, const ChannelInfo& channel, bool any_case) {
  if (Equal(name, channel.caption, any_case)) {
    return true;
  }
  constexpr std::string_view kOpen = " (";
  if (channel.unit.empty() ||
      name.size() != channel.caption.size() + kOpen.size() + channel.unit.size() + 1 ||
      name.back() != ')') {
    return false;
  }
  return Equal(name.substr(0, channel.caption.size()), channel.caption, any_case) &&
         name.substr(channel.caption.size(), kOpen.size()) == kOpen &&
         Equal(name.substr(channel.caption.size() + kOpen.size(), channel.unit.size()),
               channel.unit, any_case);
}

bool IsNumber(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> Numbered(std::string_view name, int count) {
  int number = -1;
  const auto result = std::from_chars(name.data(), name.data() + name.size(), number);
  return result.ec == std::errc() && number < count ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

std::optional<int> ChannelNamedExactly(std::string_view name, std::span<const ChannelInfo> table) {
  const int count = static_cast<int>(table.size());
  if (IsNumber(name)) {
    return Numbered(name, count);
  }
  for (int channel = 0; channel < count; ++channel) {
    if (table[static_cast<std::size_t>(channel)].caption == name) {
      return channel;
    }
  }
  return std::nullopt;
}

std::optional<int> ChannelNamed(std::string_view name, std::span<const ChannelInfo> table) {
  const int count = static_cast<int>(table.size());
  if (IsNumber(name)) {
    return Numbered(name, count);
  }
  for (const bool any_case : {false, true}) {
    std::optional<int> found;
    for (int channel = 0; channel < count; ++channel) {
      if (Names(name, table[static_cast<std::size_t>(channel)], any_case)) {
        if (found) {
          return std::nullopt;  // two channels in other letter cases: neither is meant more
        }
        found = channel;
      }
    }
    if (found) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace orlin
