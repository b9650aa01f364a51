// SPDX-License-Identifier: MIT
#include "outputs/pass_fields.h"

#include <array>

namespace orlin {

namespace {

// New columns go at the end, so that scripts reading a column by its place keep working.
constexpr std::array<std::string_view, 13> kPassColumns = {"Pass",
                                                           "Start",
                                                           "End",
                                                           "Duration s",
                                                           "Frames",
                                                           "RSSI Min",
                                                           "RSSI Max",
                                                           "Batt Min Volts",
                                                           "Temp Max",
                                                           "Temp Max Channel",
                                                           "Uptime Start",
                                                           "Uptime End",
                                                           "Frames Outside Limits"};
// The order of the fields EventFields builds; a row and its header have to match place by place.
constexpr std::array<std::string_view, 5> kEventColumns = {"UTC", "Event", "Channel", "From", "To"};

// The buffer holds FormatTwoDecimals's longest text, whose returned length bounds the string. The
// number keeps the unformatted value, so the Passes window sorts by the value itself and not by
// the text read back.
PassField Value(double value, char decimal_separator) {
  char buffer[kTwoDecimalsMaxChars];
  return {std::string(buffer, static_cast<std::size_t>(
                                  FormatTwoDecimals(value, decimal_separator, buffer))),
          value};
}

// std::to_string gives the whole number. Past 2^53, the double for sorting can differ from the
// text.
PassField Count(std::int64_t count) { return {std::to_string(count), static_cast<double>(count)}; }

// No channel, an empty field: a pass none of whose frames read a temperature, an event that
// concerns no channel.
PassField Channel(int channel) {
  // The index is not checked against ChannelTable, so a caller passes a valid channel or a
  // negative one. No number is attached, so the column sorts by caption.
  return {channel >= 0 ? std::string(ChannelTable[static_cast<std::size_t>(channel)].caption) : "",
          std::nullopt};
}

}  // namespace

// Any table other than kPasses gets the event columns.
std::span<const std::string_view> PassColumns(PassTable table) {
  if (table == PassTable::kPasses) {
    return kPassColumns;
  }
  return kEventColumns;
}

// Thirteen fields, in the order of kPassColumns. Start and end are texts without a number, so they
// sort as text.
PassRow PassFields(const PassSummary& pass, char decimal_separator) {
  return {Count(pass.number),
          {pass.start, std::nullopt},
          {pass.end, std::nullopt},
          Count(pass.duration),
          Count(pass.frames),
          Value(pass.rssi_min, decimal_separator),
          Value(pass.rssi_max, decimal_separator),
          Value(pass.battery_min, decimal_separator),
          Value(pass.temperature_max, decimal_separator),
          Channel(pass.temperature_channel),
          Value(pass.uptime_start, decimal_separator),
          Value(pass.uptime_end, decimal_separator),
          // Empty when no limits applied: no count claims that every frame was green.
          pass.frames_outside_limits ? Count(*pass.frames_outside_limits) : PassField{}};
}

// From and to carry whatever numbers the event holds, for example a reboot's uptimes; the other
// fields are texts only.
PassRow EventFields(const PassEvent& event) {
  return {{event.timestamp, std::nullopt},
          {PassEventText(event), std::nullopt},
          Channel(event.channel),
          {event.from, event.from_number},
          {event.to, event.to_number}};
}

// Only kNoFrames puts the event's from and to into its words, for example "no frames from A to B".
std::string PassEventText(const PassEvent& event) {
  switch (event.kind) {
    case PassEvent::Kind::kReboot:
      return "reboot";
    case PassEvent::Kind::kChange:
      return "change";
    case PassEvent::Kind::kNoFrames:
      return "no frames from " + event.from + " to " + event.to;
    case PassEvent::Kind::kTimeGoesBack:
      return "time goes back";
    case PassEvent::Kind::kLimit:
      return "limit";
  }
  // A kind outside the listed enumerators, such as one cast from an integer, gives an empty text.
  return {};
}

}  // namespace orlin
