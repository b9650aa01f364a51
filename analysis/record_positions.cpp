// SPDX-License-Identifier: MIT
#include "analysis/record_positions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlin::analysis {

namespace {

// Marks a record or segment end with no readable time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCollapsedGapShare = 1.0 / 200;

}  // namespace

double RecordPositions::TimeAt(double key) const {
  switch (mode) {
    case XMode::kTime:
      return key;
    case XMode::kByRecord: {
      if (times.empty()) {
        return kNaN;
      }
      // A key between records rounds to the nearer one and is held inside the records: 2.6 gives
      // record 3, and -5 gives record 0.
      const double index = std::clamp(std::round(key), 0.0, static_cast<double>(times.size() - 1));
      return times[static_cast<std::size_t>(index)];
    }
    case XMode::kCollapsedGaps:
      break;
  }
  // Finds the first place that starts after key. The place before it holds key, or ends just
  // before the gap key lies in. This relies on places ascending by key_begin.
  const auto after =
      std::upper_bound(places.begin(), places.end(), key,
                       [](double k, const SegmentPlace& place) { return k < place.key_begin; });
  if (after == places.begin()) {
    // A key before the first segment stands for that segment's start.
    return places.empty() ? kNaN : places.front().time_begin;
  }
  const SegmentPlace& place = *std::prev(after);
  // Key 130, after a place keyed 0 to 100 over times 5000 to 5100, clamps to 100 and gives 5100.
  return place.time_begin + std::min(key, place.key_end) - place.key_begin;
}

double RecordPositions::FirstKey() const {
  double first = std::numeric_limits<double>::infinity();
  for (const double key : keys) {
    first = std::min(first, key);  // NaN compares false and stays out
  }
  return std::isinf(first) ? 0 : first;
}

double RecordPositions::LastKey() const {
  double last = -std::numeric_limits<double>::infinity();
  for (const double key : keys) {
    last = std::max(last, key);
  }
  return std::isinf(last) ? 0 : last;
}

RecordPositions LayOutRecords(XMode mode, std::span<const double> times,
                              std::span<const TimeSegment> segments) {
  RecordPositions positions;
  positions.mode = mode;
  positions.times.assign(times.begin(), times.end());
  positions.keys.assign(times.size(), kNaN);
  positions.places.reserve(segments.size());
  double passes_length = 0;
  // Each segment's time ends and the passes' summed length must be known before the second loop
  // can size the gaps.
  for (const TimeSegment& segment : segments) {
    SegmentPlace place{segment.first, segment.last, 0, 0, kNaN, kNaN};
    for (int i = segment.first; i <= segment.last; ++i) {
      const double t = times[static_cast<std::size_t>(i)];
      if (!std::isnan(t)) {
        // Times in a segment never go back, so the first and last readable ones are its ends.
        place.time_begin = std::isnan(place.time_begin) ? t : place.time_begin;
        place.time_end = t;
      }
    }
    if (!std::isnan(place.time_begin)) {
      passes_length += place.time_end - place.time_begin;
    }
    positions.places.push_back(place);
  }
  // Passes summing 3600 s give 18 s gaps; passes summing 100 s give 0.5, which is raised to 1.
  const double gap_width = std::max(1.0, passes_length * kCollapsedGapShare);
  double next_key = 0;
  for (SegmentPlace& place : positions.places) {
    switch (mode) {
      case XMode::kTime:
        place.key_begin = place.time_begin;
        place.key_end = place.time_end;
        break;
      case XMode::kByRecord:
        place.key_begin = place.first;
        place.key_end = place.last;
        break;
      case XMode::kCollapsedGaps:
        // A segment without a readable time takes no width and adds no gap.
        if (std::isnan(place.time_begin)) {
          place.key_begin = next_key;
          place.key_end = next_key;
          break;
        }
        place.key_begin = next_key;
        place.key_end = next_key + place.time_end - place.time_begin;
        // With a gap of 4.5, passes at 0 to 600 s and 1000 to 1300 s get keys 0 to 600 and 604.5
        // to 904.5.
        next_key = place.key_end + gap_width;
        break;
    }
    for (int i = place.first; i <= place.last; ++i) {
      const auto r = static_cast<std::size_t>(i);
      if (mode == XMode::kByRecord) {
        // By record, even a record with no readable time gets its index.
        positions.keys[r] = i;
      } else if (!std::isnan(times[r])) {
        // Keys keep each record's time offset within its segment, so only the stretch between
        // segments changes; an unreadable time stays NaN.
        positions.keys[r] = place.key_begin + (times[r] - place.time_begin);
      }
    }
  }
  return positions;
}

std::string GapText(double seconds) {
  const std::string sign = seconds < 0 ? "-" : "";
  // Rounding the magnitude lets the sign be added once; 59.6 s rounds to 60 and reads "1 min".
  const long total = std::lround(std::fabs(seconds));
  const auto two_digits = [](long n) {
    std::string text = std::to_string(n);
    if (n < 10) {
      text.insert(text.begin(), '0');
    }
    return text;
  };
  if (total < 60) {
    return sign + std::to_string(total) + " s";
  }
  if (total < 3600) {
    // Only whole minutes are shown: 119 s reads "1 min".
    return sign + std::to_string(total / 60) + " min";
  }
  if (total < 86400) {
    // 10980 s makes 3 hours with 180 s left, which reads "3 h 03 min".
    return sign + std::to_string(total / 3600) + " h " + two_digits(total % 3600 / 60) + " min";
  }
  return sign + std::to_string(total / 86400) + " d " + two_digits(total % 86400 / 3600) + " h";
}

}  // namespace orlin::analysis
