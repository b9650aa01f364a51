// SPDX-License-Identifier: MIT
#include "outputs/pass_csv.h"

#include <gtest/gtest.h>

#include <limits>

namespace orlin {
namespace {

using Table = PassCsvWriter::Table;

TEST(PassCsvWriter, WritesEachTablesRowsWithTheLocalesSeparator) {
  PassSummary pass;
  pass.number = 3;
  pass.start = "2018-03-03 12:00:00";
  pass.end = "2018-03-03 12:10:00";
  pass.duration = 600;
  pass.frames = 121;
  pass.rssi_min = -110.125;  // half to even
  pass.rssi_max = -0.001;    // the sign is kept
  pass.battery_min = 3.835;
  pass.temperature_max = 27.5;
  pass.temperature_channel = 24;
  pass.uptime_start = 3080111;
  pass.uptime_end = 3080711;
  // A pass none of whose frames had a number for the RSSI or a temperature.
  PassSummary unread = pass;
  unread.number = 4;
  unread.rssi_min = unread.rssi_max = unread.temperature_max =
      std::numeric_limits<double>::quiet_NaN();
  unread.temperature_channel = -1;
  const PassEvent events[] = {
      {PassEvent::Kind::kReboot, "2018-03-03 12:00:05", 5, 0, "3080116", "2"},
      {PassEvent::Kind::kChange, "2018-03-03 12:00:10", 6, 34, "OK", "FAIL"},
      {PassEvent::Kind::kNoFrames, "2018-03-05 12:00:00", 7, -1, "2018-03-03 12:10:00",
       "2018-03-05 12:00:00"},
      {PassEvent::Kind::kTimeGoesBack, "2018-03-05 11:00:00", 8, -1, "2018-03-05 12:00:00",
       "2018-03-05 11:00:00"},
  };

  std::string passes = PassCsvWriter::Header(Table::kPasses);
  std::string changes = PassCsvWriter::Header(Table::kEvents);
  PassCsvWriter pass_writer(passes, Table::kPasses, ',');
  PassCsvWriter event_writer(changes, Table::kEvents, ',');
  for (PassCsvWriter* writer : {&pass_writer, &event_writer}) {
    writer->Pass(pass);
    writer->Pass(unread);
    for (const PassEvent& event : events) {
      writer->Event(event);
    }
  }

  EXPECT_EQ(passes,
            "Pass;Start;End;Duration s;Frames;RSSI Min;RSSI Max;Batt Min Volts;Temp Max;"
            "Temp Max Channel;Uptime Start;Uptime End;\r\n"
            "3;2018-03-03 12:00:00;2018-03-03 12:10:00;600;121;-110,12;-0,00;3,83;27,50;"
            "TX Temperature;3080111,00;3080711,00;\r\n"
            "4;2018-03-03 12:00:00;2018-03-03 12:10:00;600;121;nan;nan;3,83;nan;;3080111,00;"
            "3080711,00;\r\n");
  EXPECT_EQ(changes,
            "UTC;Event;Channel;From;To;\r\n"
            "2018-03-03 12:00:05;reboot;Uptime;3080116;2;\r\n"
            "2018-03-03 12:00:10;change;Exp 1 Failure;OK;FAIL;\r\n"
            "2018-03-05 12:00:00;no frames from 2018-03-03 12:10:00 to 2018-03-05 12:00:00;;"
            "2018-03-03 12:10:00;2018-03-05 12:00:00;\r\n"
            "2018-03-05 11:00:00;time goes back;;2018-03-05 12:00:00;2018-03-05 11:00:00;\r\n");
}

}  // namespace
}  // namespace orlin
