// SPDX-License-Identifier: MIT
#pragma once

#include <limits>
#include <span>

#include "decoding/telemetry_record.h"

namespace orlin::analysis {

// The statistics of one channel over a range of records. NaN values (fields that held no
// number) are left out of all of them; with no value left, count is 0 and the rest NaN.
struct RangeStatistics {
  long count = 0;
  double min = std::numeric_limits<double>::quiet_NaN();
  double max = std::numeric_limits<double>::quiet_NaN();
  double mean = std::numeric_limits<double>::quiet_NaN();
  // The population standard deviation (divided by the count): 0 for a single value.
  double std_dev = std::numeric_limits<double>::quiet_NaN();
  double first = std::numeric_limits<double>::quiet_NaN();  // in record order
  double last = std::numeric_limits<double>::quiet_NaN();
};

// Takes values one at a time. The deviation is summed around the first value, so a channel
// whose values sit far from zero (an uptime in the millions) keeps its small spread exact.
class StatisticsAccumulator {
 public:
  void Add(double value);
  [[nodiscard]] RangeStatistics Result() const;

 private:
  long count_ = 0;
  double shift_ = 0;
  double sum_ = 0;     // of value - shift_
  double sum_sq_ = 0;  // of (value - shift_)^2
  double min_ = 0;
  double max_ = 0;
  double last_ = 0;
};

// The statistics of `channel` over `records`.
[[nodiscard]] RangeStatistics ChannelStatistics(std::span<const TelemetryRecord> records,
                                                int channel);

}  // namespace orlin::analysis
