// SPDX-License-Identifier: MIT
#include "decoding/line_decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decoding/number_parsing.h"
#include "tests/support/log_text.h"

namespace orlin {
namespace {

using testing::LogLine;

TEST(DecodeLine, ReadsEveryFieldTextAsTheNumberReaderDoes) {
  // Plain counts take a fast path; it must agree with the general reader on every text.
  const char* texts[] = {
      "0", "7", "4095", "4096", "123456789", "1234567890123", "0012", " 12", "+7", "-3", "1e3",
      "3.5", "12abc", "abc", "12\r", "12 34", "", "1e999", ".5", "5.",
      // '/' and ':' lie either side of "0".."9"; counts of 7 and 8 digits; bytes over 0x7F ("\x31"
      // is "1", written so that it does not run into the hex escape before it)
      "4095:", "/12", "12/", "1234567", "12345678", "00004095", "99999999", "\xff\x31", "1\xff"};
  for (const char* text : texts) {
    // The last channel's field ends the line: no comma after it.
    for (int channel : {0, 15, 22, 26, 33, 43}) {
      std::string line = LogLine("20180303120000");
      // Rebuild the line with `text` in the channel's field.
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
           start = comma + 1) {
        fields.push_back(line.substr(start, comma - start));
      }
      fields.push_back(line.substr(start));
      fields[ChannelTable[channel].field] = text;
      std::string rebuilt;
      for (const auto& field : fields) {
        if (!rebuilt.empty()) {
          rebuilt += ',';
        }
        rebuilt += field;
      }
      TelemetryRecord record;
      int field_count = 0;
      ASSERT_TRUE(DecodeLine(rebuilt, record, field_count));
      const double expected = Convert(ChannelTable[channel].conversion, NumericValue(text));
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(record.Values[channel]));
      } else {
        EXPECT_EQ(record.Values[channel], expected) << "channel " << channel << " text " << text;
      }
    }
  }
}

TEST(RecordDay, IsTheDayKeyOfTheFieldTheRecordCameFrom) {
  // Every length of field 0 up to past the 14 characters a timestamp takes, and a CR in it.
  const std::string digits = "20180303120000999";
  for (std::size_t length = 0; length <= digits.size(); ++length) {
    for (const std::string& field0 : {digits.substr(0, length), digits.substr(0, length) + "\r"}) {
      TelemetryRecord record;
      int fields = 0;
      ASSERT_TRUE(DecodeLine(field0 + LogLine("x").substr(1), record, fields));
      EXPECT_EQ(RecordDay(record), DayKey(field0)) << field0;
    }
  }
}

}  // namespace
}  // namespace orlin
