// SPDX-License-Identifier: MIT
// Where records sit on the x axis in each mode, and what an x reads back as.
#include "analysis/record_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orlin::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two passes of 100 s and 300 s, an hour apart, one unreadable time in the second.
const std::vector<double> kTimes = {1000, 1050, 1100, 4700, kNaN, 4800, 4900, 5000};

TEST(RecordPositions, EachModePlacesTheRecords) {
  const std::vector<TimeSegment> segments = SplitIntoSegments(kTimes);
  ASSERT_EQ(segments.size(), 2U);
  // The passes last 400 s, so a collapsed gap is 2 s wide.
  struct Case {
    XMode mode;
    std::vector<double> keys;
  };
  const Case cases[] = {
      {XMode::kTime, {1000, 1050, 1100, 4700, kNaN, 4800, 4900, 5000}},
      {XMode::kCollapsedGaps, {0, 50, 100, 102, kNaN, 202, 302, 402}},
      {XMode::kByRecord, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    const RecordPositions positions = LayOutRecords(c.mode, kTimes, segments);
    ASSERT_EQ(positions.keys.size(), c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      if (std::isnan(c.keys[i])) {
        EXPECT_TRUE(std::isnan(positions.keys[i])) << i;
      } else {
        EXPECT_EQ(positions.keys[i], c.keys[i]) << static_cast<int>(c.mode) << " " << i;
      }
    }
  }
}

TEST(RecordPositions, CollapsedKeysReadBackAsTimes) {
  const RecordPositions positions =
      LayOutRecords(XMode::kCollapsedGaps, kTimes, SplitIntoSegments(kTimes));
  EXPECT_EQ(positions.TimeAt(0), 1000);
  EXPECT_EQ(positions.TimeAt(75), 1075);
  EXPECT_EQ(positions.TimeAt(101), 1100);  // inside the gap: the end of the pass before
  EXPECT_EQ(positions.TimeAt(202), 4800);
  EXPECT_EQ(positions.TimeAt(-5), 1000);
  EXPECT_EQ(positions.FirstKey(), 0);
  EXPECT_EQ(positions.LastKey(), 402);
}

TEST(RecordPositions, GapTexts) {
  EXPECT_EQ(GapText(45), "45 s");
  EXPECT_EQ(GapText(121), "2 min");
  EXPECT_EQ(GapText(3 * 3600 + 5 * 60), "3 h 05 min");
  EXPECT_EQ(GapText(2 * 86400 + 4 * 3600 + 59), "2 d 04 h");
  EXPECT_EQ(GapText(-300), "-5 min");
}

}  // namespace
}  // namespace orlin::analysis
