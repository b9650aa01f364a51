// SPDX-License-Identifier: MIT
#include "viewer/chart_window/channel_series.h"

#include <algorithm>
#include <cmath>

namespace orlin::viewer {

// The series cannot be selected and is drawn without antialiasing, so the band strokes land on
// whole pixel columns.
ChannelSeries::ChannelSeries(QCPAxis* key_axis, QCPAxis* value_axis)
    : QCPAbstractPlottable(key_axis, value_axis) {
  setSelectable(QCP::stNone);
  setAntialiased(false);
}

void ChannelSeries::SetData(std::vector<Point> line, std::vector<Column> band) {
  line_ = std::move(line);
  band_ = std::move(band);
}

// Returns -1 for every position, so a click never hits this series.
double ChannelSeries::selectTest(const QPointF& /*pos*/, bool /*only_selectable*/,
                                 QVariant* /*details*/) const {
  return -1;
}

// Only line points whose value is not NaN count toward the key range; band columns are not looked
// at. With no such point, found_range stays false.
QCPRange ChannelSeries::getKeyRange(bool& found_range, QCP::SignDomain /*sign_domain*/) const {
  QCPRange range;
  found_range = false;
  for (const Point& point : line_) {
    if (!std::isnan(point.value)) {
      range = found_range
                  ? QCPRange(std::min(range.lower, point.key), std::max(range.upper, point.key))
                  : QCPRange(point.key, point.key);
      found_range = true;
    }
  }
  return range;
}

// A key_range equal to the default QCPRange means every key counts. A point supplies its value as
// both ends, and a column supplies its min and max. An entry is skipped when its lower end is NaN,
// either end is infinite, or its key lies outside the range. If nothing is left, the result is {0,
// 0} with found_range false.
QCPRange ChannelSeries::getValueRange(bool& found_range, QCP::SignDomain /*sign_domain*/,
                                      const QCPRange& key_range) const {
  const bool all_keys = key_range == QCPRange();
  double low = 0;
  double high = 0;
  found_range = false;
  const auto take = [&](double key, double a, double b) {
    if (std::isnan(a) || std::isinf(a) || std::isinf(b) ||
        (!all_keys && !key_range.contains(key))) {
      return;
    }
    low = found_range ? std::min(low, a) : a;
    high = found_range ? std::max(high, b) : b;
    found_range = true;
  };
  for (const Point& point : line_) {
    take(point.key, point.value, point.value);
  }
  for (const Column& column : band_) {
    take(column.key, column.min, column.max);
  }
  return {low, high};
}

void ChannelSeries::draw(QCPPainter* painter) {
  QCPAxis* key_axis = keyAxis();
  QCPAxis* value_axis = valueAxis();
  // Without both axes nothing can be mapped, so nothing is drawn.
  if (key_axis == nullptr || value_axis == nullptr) {
    return;
  }
  // The band: one stroke per pixel column, lighter than the line, which reads as a filled area
  // and still shows a column whose records all hold one value.
  if (!band_.empty()) {
    QColor band_colour = mPen.color();
    band_colour.setAlpha(90);
    painter->setPen(QPen(band_colour, 1));
    strokes_.clear();
    for (const Column& column : band_) {
      if (!std::isfinite(column.min) || !std::isfinite(column.max)) {
        continue;  // an infinite pixel stalls the painter
      }
      // Flooring and adding 0.5 puts each stroke on a pixel centre. The half-pixel extension at
      // each end still draws one pixel where min equals max.
      const double x = std::floor(key_axis->coordToPixel(column.key)) + 0.5;
      const double top = value_axis->coordToPixel(column.max);
      const double bottom = value_axis->coordToPixel(column.min);
      strokes_.emplace_back(x, std::min(top, bottom) - 0.5, x, std::max(top, bottom) + 0.5);
    }
    painter->drawLines(strokes_.data(), static_cast<int>(strokes_.size()));
  }
  painter->setPen(mPen);
  // A run of one pixel is drawn as a point and a longer run as a polyline; the buffer is then
  // emptied for the next run.
  const auto flush = [&] {
    if (pixels_.size() == 1) {
      painter->drawPoint(pixels_.front());  // a lone record still shows
    } else if (pixels_.size() > 1) {
      painter->drawPolyline(pixels_.data(), static_cast<int>(pixels_.size()));
    }
    pixels_.clear();
  };
  for (const Point& point : line_) {
    // A NaN or infinite value ends the current run, so the line breaks there.
    if (std::isnan(point.value) || std::isinf(point.value)) {
      flush();
      continue;
    }
    pixels_.emplace_back(key_axis->coordToPixel(point.key), value_axis->coordToPixel(point.value));
  }
  flush();
  // The marks are drawn last, over both the band and the line.
  DrawLimitMarks(painter);
}

void ChannelSeries::DrawLimitMarks(QCPPainter* painter) {
  // The count is reset on every draw, so LimitMarkCount always reports the last draw, and reports
  // 0 when no limits are set.
  limit_mark_count_ = 0;
  if (!limits_) {
    return;
  }
  // The colours of the main window's marks; red drawn over yellow where both fall on a pixel.
  static const QColor kColours[] = {QColor(214, 150, 0), QColor(210, 0, 0)};
  const auto mark = [&](double key, double value) {
    const int state = limits_->StateCode(value);
    if (state == static_cast<int>(LimitState::kYellow) ||
        state == static_cast<int>(LimitState::kRed)) {
      const QPointF at(keyAxis()->coordToPixel(key), valueAxis()->coordToPixel(value));
      if (std::isfinite(at.x()) && std::isfinite(at.y())) {
        // This fills a 5-by-5 square running from 2 pixels before the point to 3 pixels after it
        // on each axis.
        painter->fillRect(QRectF(at.x() - 2, at.y() - 2, 5, 5), kColours[state - 1]);
        ++limit_mark_count_;
      }
    }
  };
  // Where records are denser than pixels, the columns' extremes are what crossed a limit.
  for (const Column& column : band_) {
    mark(column.key, column.min);
    mark(column.key, column.max);
  }
  // Line points are checked only when there is no band, since otherwise the columns' extremes
  // already hold them.
  if (band_.empty()) {
    for (const Point& point : line_) {
      mark(point.key, point.value);
    }
  }
}

void ChannelSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  // The legend shows a 2-pixel line in the series' colour across the middle of the icon rect.
  painter->setPen(QPen(mPen.color(), 2));
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace orlin::viewer
