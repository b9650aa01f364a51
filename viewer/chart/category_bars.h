// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <vector>

namespace orlin {

// Bars of one series over the categories 0..n-1 of a horizontal key axis, each rising from the
// bottom of the value axis to its value, so that their tops draw the series' shape whatever the
// sign of its values (a channel all below 0 would be a block hanging from 0). A bar covers the
// middle kBarWidth of its category, outlined in the pen's colour and filled with the brush's; a
// value that is not a finite number draws no bar.
//
// QCPBars draws one polygon per bar, which at 10,001 records costs a tenth of a second and
// more. Here bars are whole-pixel rectangles, and once a category is narrower than a pixel the
// bars are drawn per pixel column instead: every bar that touches a column is only outline
// there, so the column shows one span from the lowest to the highest of their extents. The
// picture is the same as drawing every bar, at the cost of one rectangle per column.
class CategoryBars : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  static constexpr double kBarWidth = 0.8;

  CategoryBars(QCPAxis* key_axis, QCPAxis* value_axis);

  // `values` belongs to the chart and outlives the plottable; nullptr shows no bars.
  void SetValues(const std::vector<double>* values) { values_ = values; }
  void SetOutlinePixels(int pixels) { outline_pixels_ = std::max(1, pixels); }
  // Off draws every bar even when they are narrower than a pixel: the reference picture.
  void SetColumnDrawing(bool enabled) { column_drawing_ = enabled; }
  // Whether the last draw went per pixel column.
  [[nodiscard]] bool DrewColumns() const { return drew_columns_; }

  double selectTest(const QPointF& pos, bool only_selectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& found_range, QCP::SignDomain sign_domain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& found_range, QCP::SignDomain sign_domain = QCP::sdBoth,
                         const QCPRange& key_range = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  struct Span {
    int left;
    int right;  // inclusive
    int top;
    int bottom;  // inclusive
  };
  [[nodiscard]] Span BarSpan(double key, double value, int baseline) const;
  void DrawEveryBar(QCPPainter* painter, int first, int last, int baseline);
  void DrawColumns(QCPPainter* painter, int first, int last, int baseline);

  const std::vector<double>* values_ = nullptr;
  int outline_pixels_ = 1;
  bool column_drawing_ = true;
  bool drew_columns_ = false;
  std::vector<int> column_top_;
  std::vector<int> column_bottom_;
};

}  // namespace orlin
