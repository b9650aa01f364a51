// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

#include "decoding/passes.h"

namespace orlin::analysis {

// Records `first` to `last` (0-based, both included): one unbroken line on a time axis.
struct TimeSegment {
  int first = 0;
  int last = 0;

  friend bool operator==(const TimeSegment&, const TimeSegment&) = default;
};

// Splits records into lines as the passes are split, so that a line never bridges the time
// between two passes:
// - a record more than `gap_seconds` after the one before starts a new segment (exactly the gap
//   does not);
// - a record earlier than the one before starts one too, so that a line never runs backwards;
// - a record at the same time as the one before stays in the segment: the line goes straight up
//   or down there, showing both values;
// - a record whose time is NaN (its timestamp could not be read) stays in the current segment
//   without a place of its own, and the next time is measured from the last readable one.
// Fed record by record in constant memory beyond the segments themselves, so that following a
// log only looks at the new records.
class TimeSegmenter {
 public:
  explicit TimeSegmenter(double gap_seconds = kDefaultPassGap) : gap_(gap_seconds) {}

  // Record `index` (one more than the last added) at `time` in seconds.
  void Add(int index, double time);

  [[nodiscard]] const std::vector<TimeSegment>& Segments() const { return segments_; }

 private:
  double gap_;
  double last_time_ = 0;
  bool has_time_ = false;
  std::vector<TimeSegment> segments_;
};

// The segments of records 0, 1, ... at `times`.
[[nodiscard]] std::vector<TimeSegment> SplitIntoSegments(std::span<const double> times,
                                                         double gap_seconds = kDefaultPassGap);

}  // namespace orlin::analysis
