// SPDX-License-Identifier: MIT
#include "viewer/chart/category_bars.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orlin {

namespace {

// Pixel positions of a value far beyond the value range (1e300 V) stay far outside any image
// instead of overflowing int.
int ToPixel(double coordinate) {
  return static_cast<int>(std::lround(std::clamp(coordinate, -1.0e6, 1.0e6)));
}

}  // namespace

CategoryBars::CategoryBars(QCPAxis* key_axis, QCPAxis* value_axis)
    : QCPAbstractPlottable(key_axis, value_axis) {
  // This, together with selectTest returning -1, keeps QCustomPlot's own selection from ever
  // picking the bars.
  setSelectable(QCP::stNone);
}

double CategoryBars::selectTest(const QPointF& /*pos*/, bool /*only_selectable*/,
                                QVariant* /*details*/) const {
  return -1;  // the chart picks records by column itself
}

QCPRange CategoryBars::getKeyRange(bool& found_range, QCP::SignDomain /*sign_domain*/) const {
  // Category i covers i - 0.5 to i + 0.5, so 3 values give -0.5..2.5. Null or empty values report
  // no range.
  found_range = values_ != nullptr && !values_->empty();
  return found_range ? QCPRange(-0.5, static_cast<double>(values_->size()) - 0.5) : QCPRange();
}

QCPRange CategoryBars::getValueRange(bool& found_range, QCP::SignDomain /*sign_domain*/,
                                     const QCPRange& /*key_range*/) const {
  found_range = false;
  QCPRange range;
  if (values_ != nullptr) {
    for (const double value : *values_) {
      // Values that are not finite draw no bar, so they do not widen the range; if every value is
      // such, no range is found.
      if (!std::isfinite(value)) {
        continue;
      }
      if (found_range) {
        range.expand(value);
      } else {
        range = QCPRange(value, value);
        found_range = true;
      }
    }
  }
  return range;
}

CategoryBars::Span CategoryBars::BarSpan(double key, double value, int baseline) const {
  // The bar covers key ± 0.4. The edges are ordered because a reversed axis gives a > b. Edges at
  // pixels 10 and 18 give columns 10..17, and when both edges round to one pixel the bar still
  // gets that one column.
  const int a = ToPixel(mKeyAxis->coordToPixel(key - kBarWidth / 2));
  const int b = ToPixel(mKeyAxis->coordToPixel(key + kBarWidth / 2));
  const int left = std::min(a, b);
  const int right = std::max(left, std::max(a, b) - 1);
  const int y = ToPixel(mValueAxis->coordToPixel(value));
  // Pixel y grows downward, so ordering y against the baseline gives top <= bottom whether the
  // value lies above or below the baseline.
  return {left, right, std::min(y, baseline), std::max(y, baseline)};
}

void CategoryBars::draw(QCPPainter* painter) {
  // Cleared first, so every early return reports a draw that did not go per column.
  drew_columns_ = false;
  const QCPAxis* key_axis = mKeyAxis.data();
  const QCPAxis* value_axis = mValueAxis.data();
  if (values_ == nullptr || values_->empty() || key_axis == nullptr || value_axis == nullptr) {
    return;
  }
  const int count = static_cast<int>(values_->size());
  const QCPRange range = key_axis->range();
  // Widening by half a category on each side keeps a bar that is only partly in view. A range of
  // 2.3..7.6 gives lower 1 and upper 9, which is then clamped to count - 1.
  const double lower = std::floor(range.lower - 0.5);
  const double upper = std::ceil(range.upper + 0.5);
  if (upper < 0 || lower > count - 1) {
    return;
  }
  const int first = static_cast<int>(std::max(lower, 0.0));
  const int last = static_cast<int>(std::min(upper, count - 1.0));
  const int baseline = ToPixel(value_axis->coordToPixel(value_axis->range().lower));
  painter->setAntialiasing(false);  // whole-pixel rectangles, the same in both ways of drawing
  // fabs is needed because a reversed axis gives a negative difference.
  const double pixels_per_category =
      std::fabs(mKeyAxis->coordToPixel(1) - mKeyAxis->coordToPixel(0));
  if (column_drawing_ && pixels_per_category < 1) {
    DrawColumns(painter, first, last, baseline);
  } else {
    DrawEveryBar(painter, first, last, baseline);
  }
}

void CategoryBars::DrawEveryBar(QCPPainter* painter, int first, int last, int baseline) {
  const QColor outline = mPen.color();
  const QColor fill = mBrush.color();
  // The whole span is filled with the outline colour, then the inside, inset by p, with the fill.
  // A bar 2p pixels or less wide or tall gives an invalid inner rectangle and stays all outline.
  const int p = outline_pixels_;
  for (int i = first; i <= last; ++i) {
    const double value = (*values_)[static_cast<std::size_t>(i)];
    if (!std::isfinite(value)) {
      continue;
    }
    const Span s = BarSpan(i, value, baseline);
    painter->fillRect(QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom)), outline);
    const QRect inner(QPoint(s.left + p, s.top + p), QPoint(s.right - p, s.bottom - p));
    if (inner.isValid()) {
      painter->fillRect(inner, fill);
    }
  }
}

void CategoryBars::DrawColumns(QCPPainter* painter, int first, int last, int baseline) {
  // A bar here is at most one pixel wide, so it has no inside: all of it is outline colour, and
  // a column shows the union of the spans of its bars, which all reach the baseline.
  const QRect clip = clipRect();
  // Columns are the clip rect's pixel columns, counted from its left edge. INT_MAX over INT_MIN
  // marks a column no bar touches, and such a column keeps top > bottom and draws nothing.
  const int x0 = clip.left();
  const int columns = std::max(clip.width(), 0);
  column_top_.assign(static_cast<std::size_t>(columns), INT_MAX);
  column_bottom_.assign(static_cast<std::size_t>(columns), INT_MIN);
  for (int i = first; i <= last; ++i) {
    const double value = (*values_)[static_cast<std::size_t>(i)];
    if (!std::isfinite(value)) {
      continue;
    }
    const Span s = BarSpan(i, value, baseline);
    // A bar wholly outside the clip gives from > to, so its loop does not run.
    const int from = std::max(s.left - x0, 0);
    const int to = std::min(s.right - x0, columns - 1);
    for (int c = from; c <= to; ++c) {
      const auto column = static_cast<std::size_t>(c);
      column_top_[column] = std::min(column_top_[column], s.top);
      column_bottom_[column] = std::max(column_bottom_[column], s.bottom);
    }
  }
  const QColor outline = mPen.color();
  int c = 0;
  while (c < columns) {
    const auto column = static_cast<std::size_t>(c);
    const int top = column_top_[column];
    const int bottom = column_bottom_[column];
    int end = c + 1;  // neighbours with the same span share one rectangle
    while (end < columns && column_top_[static_cast<std::size_t>(end)] == top &&
           column_bottom_[static_cast<std::size_t>(end)] == bottom) {
      ++end;
    }
    // A run of untouched columns is merged like any other and then skipped here; spans (10,50),
    // (10,50), (12,50) make two rectangles.
    if (top <= bottom) {
      painter->fillRect(QRect(QPoint(x0 + c, top), QPoint(x0 + end - 1, bottom)), outline);
    }
    c = end;
  }
  drew_columns_ = true;
}

void CategoryBars::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  // The legend's outline is always one pixel, whatever SetOutlinePixels was given.
  painter->fillRect(rect, mPen.color());
  painter->fillRect(rect.adjusted(1, 1, -1, -1), mBrush.color());
}

}  // namespace orlin
