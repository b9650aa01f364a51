// SPDX-License-Identifier: MIT
#include "day_filter.h"

#include <gtest/gtest.h>

namespace orlin {
namespace {

TEST(SelectDayLines, KeepsTheDaysLinesUnchangedInFileOrderWithCrLfAdded) {
  const std::string log =
      "20180303235959,a\r\n"
      "20180304000000,b\r\n"
      "20180303120000,c\n"
      "20180304120000,d\r\n"
      "20180303000000,partial";
  const DaySelection day3 = SelectDayLines(log, "2018-03-03");
  EXPECT_EQ(day3.blank_line, 0);
  EXPECT_EQ(day3.lines, "20180303235959,a\r\r\n20180303120000,c\r\n");
  EXPECT_EQ(SelectDayLines(log, "2018-03-04").lines,
            "20180304000000,b\r\r\n20180304120000,d\r\r\n");
  EXPECT_EQ(SelectDayLines(log, "2018-03-05").lines, "");
}

TEST(SelectDayLines, MatchesTheDayKeyOfShortFieldsExactly) {
  const std::string log = "2018,x\n\r\n201803031,y\n";
  EXPECT_EQ(SelectDayLines(log, "2018--").lines, "2018,x\r\n");
  EXPECT_EQ(SelectDayLines(log, "\r--").lines, "\r\r\n");  // a CR alone is a field 0
  EXPECT_EQ(SelectDayLines(log, "2018-03-03").lines, "201803031,y\r\n");
}

TEST(SelectDayLines, StopsAtABlankLine) {
  const DaySelection selection =
      SelectDayLines("20180303000000,a\n\n20180303000001,b\n", "2018-03-03");
  EXPECT_EQ(selection.blank_line, 2);
  EXPECT_EQ(selection.lines, "");
}

}  // namespace
}  // namespace orlin
