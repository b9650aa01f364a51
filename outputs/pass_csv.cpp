// SPDX-License-Identifier: MIT
#include "outputs/pass_csv.h"

namespace orlin {

std::string PassCsvWriter::Header(Table table) {
  return table == Table::kPasses
             ? "Pass;Start;End;Duration s;Frames;RSSI Min;RSSI Max;Batt Min Volts;Temp Max;"
               "Temp Max Channel;Uptime Start;Uptime End;\r\n"
             : "UTC;Event;Channel;From;To;\r\n";
}

void PassCsvWriter::Field(std::string_view text) {
  out_ += text;
  out_ += ';';
}

void PassCsvWriter::Value(double value) {
  char buffer[kTwoDecimalsMaxChars + 1];
  const int length = FormatTwoDecimals(value, decimal_separator_, buffer);
  buffer[length] = ';';
  out_.append(buffer, static_cast<std::size_t>(length) + 1);
}

void PassCsvWriter::Pass(const PassSummary& pass) {
  if (table_ != Table::kPasses) {
    return;
  }
  Field(std::to_string(pass.number));
  Field(pass.start);
  Field(pass.end);
  Field(std::to_string(pass.duration));
  Field(std::to_string(pass.frames));
  Value(pass.rssi_min);
  Value(pass.rssi_max);
  Value(pass.battery_min);
  Value(pass.temperature_max);
  // No channel when no frame of the pass read a temperature.
  Field(pass.temperature_channel >= 0
            ? ChannelTable[static_cast<std::size_t>(pass.temperature_channel)].caption
            : "");
  Value(pass.uptime_start);
  Value(pass.uptime_end);
  out_ += "\r\n";
}

void PassCsvWriter::Event(const PassEvent& event) {
  if (table_ != Table::kEvents) {
    return;
  }
  Field(event.timestamp);
  Field(PassEventText(event));
  Field(event.channel >= 0 ? ChannelTable[static_cast<std::size_t>(event.channel)].caption : "");
  Field(event.from);
  Field(event.to);
  out_ += "\r\n";
}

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
  }
  return {};
}

}  // namespace orlin
