// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

#include "decoding/limits.h"

namespace orlin::viewer {

// One channel as the chart window draws it: a line through its points, broken where a point's
// value is NaN, and, where records are denser than pixels, a band from each pixel column's
// minimum to its maximum behind the line of the column means. The window works out both from
// the records in view on every change of the view, so this only maps and paints what it is
// given.
class ChannelSeries final : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  struct Point {
    double key;
    double value;  // NaN: the line breaks here
  };
  struct Column {
    double key;
    double min;
    double max;
  };

  ChannelSeries(QCPAxis* key_axis, QCPAxis* value_axis);

  void SetData(std::vector<Point> line, std::vector<Column> band);
  // The channel's limits: each point, or each column's extreme, in yellow or red state gets a
  // small square of that colour, so that it stands out of the line. Nothing: no marks.
  void SetLimits(std::optional<ChannelLimits> limits) { limits_ = limits; }
  // How many marks the last draw made.
  [[nodiscard]] int LimitMarkCount() const { return limit_mark_count_; }
  [[nodiscard]] const std::vector<Point>& Line() const { return line_; }
  [[nodiscard]] const std::vector<Column>& Band() const { return band_; }

  double selectTest(const QPointF& pos, bool only_selectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& found_range, QCP::SignDomain sign_domain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& found_range, QCP::SignDomain sign_domain = QCP::sdBoth,
                         const QCPRange& key_range = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  void DrawLimitMarks(QCPPainter* painter);

  std::vector<Point> line_;
  std::vector<Column> band_;
  std::optional<ChannelLimits> limits_;
  int limit_mark_count_ = 0;
  std::vector<QPointF> pixels_;  // reused by every draw
  std::vector<QLineF> strokes_;
};

}  // namespace orlin::viewer
