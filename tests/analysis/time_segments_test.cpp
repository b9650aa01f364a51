// SPDX-License-Identifier: MIT
// Where a line on the time axis breaks: the same rule as the passes.
#include "analysis/time_segments.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orlin::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SegmentCase {
  const char* name;
  std::vector<double> times;
  std::vector<TimeSegment> segments;
};

TEST(TimeSegments, BreakWhereThePassesBreak) {
  const SegmentCase cases[] = {
      {"regular", {0, 10, 20, 30}, {{0, 3}}},
      {"gap of exactly the pass gap", {0, 10, 130, 140}, {{0, 3}}},
      {"gap of one second more", {0, 10, 131, 140}, {{0, 1}, {2, 3}}},
      {"time going back", {100, 110, 50, 60}, {{0, 1}, {2, 3}}},
      {"back by one second", {100, 99}, {{0, 0}, {1, 1}}},
      {"equal timestamps", {0, 10, 10, 10, 20}, {{0, 4}}},
      {"unreadable time joins the segment", {0, kNaN, 10, kNaN, 200}, {{0, 3}, {4, 4}}},
      {"gap measured from the last readable time", {0, kNaN, kNaN, 121}, {{0, 2}, {3, 3}}},
      {"leading unreadable times", {kNaN, kNaN, 5}, {{0, 2}}},
      {"single record", {7}, {{0, 0}}},
      {"none", {}, {}},
  };
  for (const SegmentCase& c : cases) {
    EXPECT_EQ(SplitIntoSegments(c.times), c.segments) << c.name;
  }
}

// Following feeds the new records to the segmenter that split the earlier ones: the segments are
// those of the whole log read at once.
TEST(TimeSegments, RecordByRecordGivesTheSameSegments) {
  const std::vector<double> times = {0, 60, 300, 310, 200, 200, 500};
  TimeSegmenter segmenter;
  for (std::size_t i = 0; i < times.size(); ++i) {
    segmenter.Add(static_cast<int>(i), times[i]);
  }
  EXPECT_EQ(segmenter.Segments(), SplitIntoSegments(times));
  EXPECT_EQ(segmenter.Segments(), (std::vector<TimeSegment>{{0, 1}, {2, 3}, {4, 5}, {6, 6}}));
}

TEST(TimeSegments, UsesTheGapItIsGiven) {
  EXPECT_EQ(SplitIntoSegments(std::vector<double>{0, 30, 61}, 30),
            (std::vector<TimeSegment>{{0, 1}, {2, 2}}));
}

}  // namespace
}  // namespace orlin::analysis
