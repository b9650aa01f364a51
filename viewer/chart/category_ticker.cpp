// SPDX-License-Identifier: MIT
#include "viewer/chart/category_ticker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orlin {

namespace {

// Log files are single-byte text; their timestamps are digits and separators anyway.
QString Latin1Label(const std::string& label) {
  return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

}  // namespace

CategoryTicker::CategoryTicker(const std::vector<std::string>* labels, const QCPAxis* axis)
    : labels_(labels), axis_(axis) {}

void CategoryTicker::SetFixedSpacing(bool fixed, int per_label, int per_tick) {
  fixed_ = fixed;
  per_label_ = std::max(1, per_label);
  per_tick_ = std::max(1, per_tick);
}

int CategoryTicker::AutomaticStep(double pixels_per_category, double label_pitch) {
  if (!(pixels_per_category > 0)) {
    return 1;
  }
  const double needed = label_pitch / pixels_per_category;
  for (long long magnitude = 1; magnitude <= 1'000'000'000; magnitude *= 10) {
    for (const long long factor : {1, 2, 5}) {
      if (static_cast<double>(factor * magnitude) >= needed) {
        return static_cast<int>(factor * magnitude);
      }
    }
  }
  return 1'000'000'000;
}

double CategoryTicker::PixelsPerCategory(const QCPRange& range) const {
  // The axis rect's width is the one of the last layout, which a resize or an export to another
  // size has not updated yet; the viewport less the last margins is already the new one.
  const QCPAxisRect* rect = axis_->axisRect();
  const QMargins margins = rect->margins();
  const double width = axis_->parentPlot()->viewport().width() - margins.left() - margins.right();
  return range.size() > 0 ? std::max(width, 1.0) / range.size() : 0;
}

void CategoryTicker::generate(const QCPRange& range, const QLocale& /*locale*/,
                              QChar /*format_char*/, int /*precision*/, QVector<double>& ticks,
                              QVector<double>* sub_ticks, QVector<QString>* tick_labels) {
  ticks.clear();
  if (sub_ticks != nullptr) {
    sub_ticks->clear();
  }
  if (tick_labels != nullptr) {
    tick_labels->clear();
  }
  const auto count = static_cast<long long>(labels_->size());
  if (count == 0) {
    return;
  }
  // The set spacing is meant for the whole record range; a zoomed view spaces its labels
  // itself, so that zooming in shows more times instead of fewer.
  const bool whole_range = range.size() >= static_cast<double>(count) - 0.5;
  int per_label = per_label_;
  int per_tick = per_tick_;
  if (!fixed_ || !whole_range) {
    per_label = per_tick = AutomaticStep(PixelsPerCategory(range), label_pitch_);
  }
  const long long first = std::max(0LL, static_cast<long long>(std::ceil(range.lower)));
  const long long last = std::min(count - 1, static_cast<long long>(std::floor(range.upper)));
  const long long step = std::gcd(per_label, per_tick);
  for (long long i = (first + step - 1) / step * step; i <= last; i += step) {
    const bool labelled = i % per_label == 0;
    if (!labelled && i % per_tick != 0) {
      continue;
    }
    ticks.append(static_cast<double>(i));
    if (tick_labels != nullptr) {
      tick_labels->append(labelled ? Latin1Label((*labels_)[static_cast<std::size_t>(i)])
                                   : QString());
    }
  }
}

}  // namespace orlin
