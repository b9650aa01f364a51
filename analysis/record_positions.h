// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/time_segments.h"

namespace orlin::analysis {

// What the x axis of the chart measures.
enum class XMode : std::uint8_t {
  kTime,           // seconds since 1970 (UTC): records at their times, gaps as long as they were
  kCollapsedGaps,  // the passes side by side, each gap a narrow stretch whatever its length
  kByRecord,       // one step per record, whatever the time between them
};

// One segment as laid out: its x range and the times at its ends.
struct SegmentPlace {
  int first = 0;  // records, as in TimeSegment
  int last = 0;
  double key_begin = 0;
  double key_end = 0;
  double time_begin = 0;  // NaN for a segment without a readable time
  double time_end = 0;
};

// Where every record sits on the x axis in a mode, and which time each x stands for.
struct RecordPositions {
  XMode mode = XMode::kTime;
  std::vector<double> keys;  // by record; NaN for a record without a readable time (time modes)
  std::vector<SegmentPlace> places;  // by segment, in record order
  std::vector<double> times;         // by record, as given

  // The time `key` stands for: for collapsed gaps, a key inside a gap stands for the end of the
  // pass before it.
  [[nodiscard]] double TimeAt(double key) const;
  // The smallest and largest key of a placed record; both 0 when there is none.
  [[nodiscard]] double FirstKey() const;
  [[nodiscard]] double LastKey() const;
};

// The positions of records at `times` (seconds, NaN where unreadable) split into `segments`.
// Collapsed, each gap is 1/200 of the passes' summed length wide, and at least a second.
[[nodiscard]] RecordPositions LayOutRecords(XMode mode, std::span<const double> times,
                                            std::span<const TimeSegment> segments);

// The length of a gap for its marker, to two units at most: "45 s", "12 min", "3 h 05 min",
// "2 d 04 h"; a gap where the time went back starts with "-".
[[nodiscard]] std::string GapText(double seconds);

}  // namespace orlin::analysis
