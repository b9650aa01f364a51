// SPDX-License-Identifier: MIT
#include "analysis/range_statistics.h"

#include <algorithm>
#include <cmath>

namespace orlin::analysis {

void StatisticsAccumulator::Add(double value) {
  if (std::isnan(value)) {
    return;
  }
  // The first value becomes the shift and seeds min and max, whose 0 defaults would otherwise take
  // part.
  if (count_ == 0) {
    shift_ = value;
    min_ = value;
    max_ = value;
  }
  ++count_;
  // Values 1000000, 1000001 and 1000002 give d of 0, 1 and 2: sum 3, sum_sq 5, so a mean of
  // 1000001 and a variance of 5/3 - 1 = 2/3.
  const double d = value - shift_;
  sum_ += d;
  sum_sq_ += d * d;
  min_ = std::min(min_, value);
  max_ = std::max(max_, value);
  last_ = value;
}

RangeStatistics StatisticsAccumulator::Result() const {
  RangeStatistics result;
  if (count_ == 0) {
    return result;
  }
  const auto n = static_cast<double>(count_);
  const double mean_d = sum_ / n;
  result.count = count_;
  result.min = min_;
  result.max = max_;
  result.mean = shift_ + mean_d;
  // Rounding can leave the variance a hair below zero, so it is clamped before the root.
  result.std_dev = std::sqrt(std::max(0.0, sum_sq_ / n - mean_d * mean_d));
  // The shift is the first non-NaN value, so it is also the first.
  result.first = shift_;
  result.last = last_;
  return result;
}

RangeStatistics ChannelStatistics(std::span<const TelemetryRecord> records, int channel) {
  StatisticsAccumulator accumulator;
  const auto c = static_cast<std::size_t>(channel);
  for (const TelemetryRecord& record : records) {
    accumulator.Add(record.Values[c]);
  }
  return accumulator.Result();
}

}  // namespace orlin::analysis
