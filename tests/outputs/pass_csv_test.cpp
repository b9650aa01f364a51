// SPDX-License-Identifier: MIT
#include "outputs/pass_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "outputs/pass_fields.h"

namespace orlin {
namespace {

using Table = PassCsvWriter::Table;

// Returns two summaries in this order: a fully read pass and a copy of it that lacks the RSSI, the
// temperature and the limit count. Both tests below treat the first two rows as passes because of
// that order.
std::vector<PassSummary> Passes() {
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
  // Channel 24 is what the passes table shows as "TX Temperature" in its Temp Max Channel column.
  pass.temperature_channel = 24;
  // The uptimes are written with two decimals, as "3080111,00", while the frame and limit counts
  // appear as plain integers.
  pass.uptime_start = 3080111;
  pass.uptime_end = 3080711;
  pass.frames_outside_limits = 7;
  // A pass none of whose frames had a number for the RSSI or a temperature.
  PassSummary unread = pass;
  unread.number = 4;
  // NaN is written as "nan" in the passes text, and PassFields still gives it as a number.
  unread.rssi_min = unread.rssi_max = unread.temperature_max =
      std::numeric_limits<double>::quiet_NaN();
  // A channel of -1 leaves the Temp Max Channel field empty (";;"), and reset() does the same for
  // Frames Outside Limits.
  unread.temperature_channel = -1;
  unread.frames_outside_limits.reset();  // no limits applied
  return {pass, unread};
}

// One event of each kind.
std::vector<PassEvent> Events() {
  // Their order matches rows 2 to 6 of the expected texts in both tests below.
  return {
      {PassEvent::Kind::kReboot, "2018-03-03 12:00:05", 5, 0, "3080116", "2", 3080116, 2},
      {PassEvent::Kind::kChange, "2018-03-03 12:00:10", 6, 34, "OK", "FAIL"},
      {PassEvent::Kind::kNoFrames, "2018-03-05 12:00:00", 7, -1, "2018-03-03 12:10:00",
       "2018-03-05 12:00:00"},
      {PassEvent::Kind::kTimeGoesBack, "2018-03-05 11:00:00", 8, -1, "2018-03-05 12:00:00",
       "2018-03-05 11:00:00"},
      {PassEvent::Kind::kLimit, "2018-03-05 11:00:01", 9, 43, "", "yellow"},
  };
}

// Each writer is handed every pass and every event. The expected texts show that each writer
// writes only the rows of its own table and ignores the other kind.
TEST(PassCsvWriter, WritesEachTablesRowsWithTheLocalesSeparator) {
  std::string passes = PassCsvWriter::Header(Table::kPasses);
  std::string changes = PassCsvWriter::Header(Table::kEvents);
  PassCsvWriter pass_writer(passes, Table::kPasses, ',');
  PassCsvWriter event_writer(changes, Table::kEvents, ',');
  for (PassCsvWriter* writer : {&pass_writer, &event_writer}) {
    for (const PassSummary& pass : Passes()) {
      writer->Pass(pass);
    }
    for (const PassEvent& event : Events()) {
      writer->Event(event);
    }
  }

  // ',' shows up only as the decimal mark. ';' separates the fields and also ends each row, before
  // CR LF. For example, -110.125 becomes "-110,12" and -0.001 becomes "-0,00".
  EXPECT_EQ(passes,
            "Pass;Start;End;Duration s;Frames;RSSI Min;RSSI Max;Batt Min Volts;Temp Max;"
            "Temp Max Channel;Uptime Start;Uptime End;Frames Outside Limits;\r\n"
            "3;2018-03-03 12:00:00;2018-03-03 12:10:00;600;121;-110,12;-0,00;3,83;27,50;"
            "TX Temperature;3080111,00;3080711,00;7;\r\n"
            "4;2018-03-03 12:00:00;2018-03-03 12:10:00;600;121;nan;nan;3,83;nan;;3080111,00;"
            "3080711,00;;\r\n");
  // A kNoFrames event spells out its gap in the Event column. Channel -1 leaves the Channel field
  // empty.
  EXPECT_EQ(changes,
            "UTC;Event;Channel;From;To;\r\n"
            "2018-03-03 12:00:05;reboot;Uptime;3080116;2;\r\n"
            "2018-03-03 12:00:10;change;Exp 1 Failure;OK;FAIL;\r\n"
            "2018-03-05 12:00:00;no frames from 2018-03-03 12:10:00 to 2018-03-05 12:00:00;;"
            "2018-03-03 12:10:00;2018-03-05 12:00:00;\r\n"
            "2018-03-05 11:00:00;time goes back;;2018-03-05 12:00:00;2018-03-05 11:00:00;\r\n"
            "2018-03-05 11:00:01;limit;TX Antenna;;yellow;\r\n");
}

// The numbers the Passes window sorts by: one for every field that shows a number, the value
// itself rather than its rounded text, none for a text.
TEST(PassFields, GiveTheValueOfEveryFieldThatShowsANumber) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::optional<double> no;
  // Rows 0 and 1 are the passes and rows 2 to 6 are the events, in Events() order. Only the reboot
  // row gives numbers, for its From and To fields.
  const std::vector<std::optional<double>> expected[] = {
      {3, no, no, 600, 121, -110.125, -0.001, 3.835, 27.5, no, 3080111, 3080711, 7},
      {4, no, no, 600, 121, kNaN, kNaN, 3.835, kNaN, no, 3080111, 3080711, no},
      {no, no, no, 3080116, 2},
      {no, no, no, no, no},
      {no, no, no, no, no},
      {no, no, no, no, no},
      {no, no, no, no, no},
  };
  std::vector<PassRow> rows;
  for (const PassSummary& pass : Passes()) {
    rows.push_back(PassFields(pass, ','));
  }
  for (const PassEvent& event : Events()) {
    rows.push_back(EventFields(event));
  }
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const PassTable table = r < 2 ? PassTable::kPasses : PassTable::kEvents;
    // Every row has one field for each column of its table, including the empty ones.
    ASSERT_EQ(rows[r].size(), PassColumns(table).size()) << "row " << r;
    for (std::size_t column = 0; column < rows[r].size(); ++column) {
      const std::optional<double>& number = rows[r][column].number;
      const std::optional<double>& want = expected[r][column];
      EXPECT_EQ(number.has_value(), want.has_value()) << "row " << r << ", column " << column;
      if (number && want) {
        // NaN never equals itself, so two NaNs are accepted as a match.
        EXPECT_TRUE(*number == *want || (std::isnan(*number) && std::isnan(*want)))
            << "row " << r << ", column " << column << ": " << *number;
      }
    }
  }
}

}  // namespace
}  // namespace orlin
