// SPDX-License-Identifier: MIT
#include "app/plot_bins.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orlin {

namespace {

// Adds one value at x to a bin. first_value belongs to the smallest x, with the earlier arrival
// winning a tie (strict <). last_value belongs to the largest x, with the later arrival winning a
// tie (>=).
void Enter(PlotBin& bin, double x, double value) {
  analysis::ColumnBin& column = bin.column;
  if (column.count == 0) {
    column.first_x = x;
    column.last_x = x;
    bin.first_value = value;
  }
  if (x < column.first_x) {  // time went back: the earliest x keeps its value
    column.first_x = x;
    bin.first_value = value;
  }
  if (x >= column.last_x) {
    column.last_x = x;
    bin.last_value = value;
  }
  // Taken before the increment, so `first` is true only for the bin's first value.
  const bool first = column.count == 0;
  ++column.count;
  if (value < column.min) {
    column.min = value;
    // In arrival order, a new maximum sets the flag and a new minimum after the first value clears
    // it. Example: values 5, 9, 2 leave it false, because the minimum came after the maximum.
    bin.min_before_max = first;  // a new minimum after the maximum
  }
  if (value > column.max) {
    column.max = value;
    bin.min_before_max = true;
  }
  column.sum += value;
}

// Merges two bins, with b covering later slots than a. An empty side returns the other unchanged.
// Counts and sums add; first and last go by x, with a's first and b's last winning ties.
PlotBin Merge(const PlotBin& a, const PlotBin& b) {
  if (b.column.count == 0) {
    return a;
  }
  if (a.column.count == 0) {
    return b;
  }
  PlotBin merged = a;
  analysis::ColumnBin& column = merged.column;
  column.count += b.column.count;
  column.sum += b.column.sum;
  if (b.column.first_x < column.first_x) {
    column.first_x = b.column.first_x;
    merged.first_value = b.first_value;
  }
  if (b.column.last_x >= column.last_x) {
    column.last_x = b.column.last_x;
    merged.last_value = b.last_value;
  }
  // Which extreme came first: the one of the earlier bin, unless the later bin beats it.
  const bool new_min = b.column.min < column.min;
  const bool new_max = b.column.max > column.max;
  column.min = std::min(column.min, b.column.min);
  column.max = std::max(column.max, b.column.max);
  // Example: a has min 1 and max 5, and b has min 0 and max 4. Only the minimum is new, so it came
  // last and the flag is false. If neither extreme is new, a's flag stands.
  if (new_min && !new_max) {
    merged.min_before_max = false;
  } else if (new_max && !new_min) {
    merged.min_before_max = true;
  } else if (new_min && new_max) {
    merged.min_before_max = b.min_before_max;
  }
  return merged;
}

}  // namespace

// Capacity is rounded down to an even count of at least 2, so a doubling halves it exactly: 7
// becomes 6, and 1 becomes 2. Negative channel counts give none, and labels take no room unless
// kept.
DoublingBins::DoublingBins(int channels, int capacity, bool keep_labels)
    : capacity_(std::max(2, capacity - capacity % 2)),
      keep_labels_(keep_labels),
      bins_(static_cast<std::size_t>(std::max(channels, 0)),
            std::vector<PlotBin>(static_cast<std::size_t>(capacity_))),
      labels_(keep_labels ? static_cast<std::size_t>(capacity_) : 0) {}

const PlotBin& DoublingBins::Bin(int channel, int index) const {
  // Indices count from the first slot in use, so Bin(c, 0) is the lowest used slot.
  const int slot = low_ + index;
  return bins_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(slot)];
}

const std::string& DoublingBins::Label(int index) const {
  // A function-local empty string, so Label can return a reference when no labels are kept.
  static const std::string kNone;
  const int slot = low_ + index;
  return keep_labels_ ? labels_[static_cast<std::size_t>(slot)] : kNone;
}

// Each pair of slots (2i, 2i+1) becomes slot i, or slot half+i when leftwards, which frees the
// other half for the new x. For capacity 8 leftwards, origin moves back 8 old widths, so new slot
// 4+i begins where old slot 2i began.
void DoublingBins::Double(bool leftwards) {
  const int half = capacity_ / 2;
  const auto move = [&](auto& slots, auto merge) {
    auto merged = slots;
    // A copy emptied to value-initialised elements keeps the vector's size while clearing every
    // slot that no pair fills.
    std::fill(merged.begin(), merged.end(), typename std::decay_t<decltype(slots)>::value_type{});
    for (std::size_t i = 0; i < static_cast<std::size_t>(half); ++i) {
      const std::size_t to = leftwards ? static_cast<std::size_t>(half) + i : i;
      merged[to] = merge(slots[2 * i], slots[2 * i + 1]);
    }
    slots = std::move(merged);
  };
  for (auto& slots : bins_) {
    move(slots, Merge);
  }
  if (keep_labels_) {
    // Labels keep the first non-empty one of each pair, which is the earlier slot's.
    move(labels_, [](const std::string& a, const std::string& b) { return a.empty() ? b : a; });
  }
  low_ = (leftwards ? half : 0) + low_ / 2;
  high_ = (leftwards ? half : 0) + high_ / 2;
  if (leftwards) {
    origin_ -= capacity_ * width_;
  }
  width_ *= 2;
}

void DoublingBins::CoarsenTo(int bins) {
  // Example: slots 1..10 in use (size 10) with bins = 4 become 0..5 (size 6), then 0..2 (size 3),
  // and stop. A bins value below 1 counts as 1.
  while (Size() > std::max(bins, 1)) {
    Double(false);
  }
}

void DoublingBins::Add(double x, const double* values, std::string_view label) {
  // A record without an x has no slot and is dropped, even for its values.
  if (std::isnan(x)) {
    return;
  }
  if (!used_) {
    // The first x starts slot 0, so the first record gets a one-unit bin of its own.
    origin_ = x;
    used_ = true;
    low_ = 0;
    high_ = 0;
  }
  // Example: origin 100, width 1, capacity 8. x = 103.5 falls in slot 3. x = 110 gives slot 10, so
  // the bins double rightwards to width 2 and x lands in slot 5.
  double slot = std::floor((x - origin_) / width_);
  // Bounded: each doubling covers twice the span, so a few dozen reach any finite time.
  for (int guard = 0; guard < 2000 && (slot < 0 || slot >= capacity_); ++guard) {
    Double(slot < 0);
    slot = std::floor((x - origin_) / width_);
  }
  // If 2000 doublings still leave x outside the bins, the record is dropped.
  if (slot < 0 || slot >= capacity_) {
    return;
  }
  const int index = static_cast<int>(slot);
  // The used range only ever widens here; Double shrinks it along with the slots.
  low_ = std::min(low_, index);
  high_ = std::max(high_, index);
  const auto at = static_cast<std::size_t>(index);
  for (std::size_t channel = 0; channel < bins_.size(); ++channel) {
    const double value = values[channel];
    // A NaN value leaves its channel's bin untouched, so that channel can show no value where
    // others do.
    if (!std::isnan(value)) {
      Enter(bins_[channel][at], x, value);
    }
  }
  // Only the first label to reach a slot is kept.
  if (keep_labels_ && labels_[at].empty()) {
    labels_[at].assign(label);
  }
}

}  // namespace orlin
