// SPDX-License-Identifier: MIT
// The statistics of a range against a direct computation.
#include "analysis/range_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orlin::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One record per value, with only `channel` set; every other channel keeps its default.
std::vector<TelemetryRecord> Records(const std::vector<double>& values, int channel) {
  std::vector<TelemetryRecord> records(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    records[i].Values[static_cast<std::size_t>(channel)] = values[i];
  }
  return records;
}

TEST(RangeStatistics, MatchesADirectComputationLeavingOutNaN) {
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  // NaN at both ends checks that first and last skip NaN (7 and 8). Values near 1e9 check that the
  // spread survives a large mean: 1e9+1..1e9+4 must give about 1.118. A single value must give 0.
  const Case cases[] = {
      {"mixed", {3, -1, kNaN, 4, 1, 5, kNaN, 9, 2.5}},
      {"NaN at both ends", {kNaN, 7, 8, kNaN}},
      {"far from zero, small spread", {1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4}},
      {"one value", {42}},
  };
  for (const Case& c : cases) {
    std::vector<double> numbers;
    for (const double v : c.values) {
      if (!std::isnan(v)) {
        numbers.push_back(v);
      }
    }
    double sum = 0;
    for (const double v : numbers) {
      sum += v;
    }
    // The reference is a two-pass computation: the mean first, then squared deviations divided by
    // n, not n-1. For {42}, the mean is 42 and the deviation is 0.
    const double mean = sum / static_cast<double>(numbers.size());
    double squares = 0;
    for (const double v : numbers) {
      squares += (v - mean) * (v - mean);
    }
    const RangeStatistics s = ChannelStatistics(Records(c.values, 5), 5);
    EXPECT_EQ(s.count, static_cast<long>(numbers.size())) << c.name;
    EXPECT_EQ(s.min, *std::min_element(numbers.begin(), numbers.end())) << c.name;
    EXPECT_EQ(s.max, *std::max_element(numbers.begin(), numbers.end())) << c.name;
    // The implementation may sum in another order, so a difference of a few ulps is allowed.
    EXPECT_DOUBLE_EQ(s.mean, mean) << c.name;
    EXPECT_NEAR(s.std_dev, std::sqrt(squares / static_cast<double>(numbers.size())), 1e-9)
        << c.name;
    // First and last are the first and last numbers in record order, not the smallest and largest.
    EXPECT_EQ(s.first, numbers.front()) << c.name;
    EXPECT_EQ(s.last, numbers.back()) << c.name;
  }
}

// Both an empty range and a range of only NaN must give count 0 and NaN for every statistic, not a
// 0 from dividing by zero.
TEST(RangeStatistics, NothingToCountGivesNaN) {
  for (const std::vector<double>& values : {std::vector<double>{}, std::vector<double>{kNaN}}) {
    const RangeStatistics s = ChannelStatistics(Records(values, 0), 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_TRUE(std::isnan(s.min) && std::isnan(s.max) && std::isnan(s.mean) &&
                std::isnan(s.std_dev) && std::isnan(s.first) && std::isnan(s.last));
  }
}

}  // namespace
}  // namespace orlin::analysis
