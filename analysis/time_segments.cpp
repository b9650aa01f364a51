// SPDX-License-Identifier: MIT
#include "analysis/time_segments.h"

#include <cmath>

namespace orlin::analysis {

void TimeSegmenter::Add(int index, double time) {
  // The first record starts a segment even when its time is NaN.
  bool starts = segments_.empty();
  if (!std::isnan(time)) {
    // Times are compared only once a readable one has been seen. With a gap of 600, times 0 then
    // 700 split the segment, while 0 then 600 do not.
    starts = starts || (has_time_ && (time - last_time_ > gap_ || time < last_time_));
    last_time_ = time;
    has_time_ = true;
  }
  if (starts) {
    segments_.push_back({index, index});
  } else {
    segments_.back().last = index;
  }
}

std::vector<TimeSegment> SplitIntoSegments(std::span<const double> times, double gap_seconds) {
  TimeSegmenter segmenter(gap_seconds);
  for (std::size_t i = 0; i < times.size(); ++i) {
    segmenter.Add(static_cast<int>(i), times[i]);
  }
  return segmenter.Segments();
}

}  // namespace orlin::analysis
