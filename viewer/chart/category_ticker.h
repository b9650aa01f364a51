// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <string>
#include <vector>

namespace orlin {

// Ticks and labels of the category axis: category i sits at key i and is labelled with its row
// label. Labels and tick marks fall on the categories whose index is a multiple of their spacing,
// so the first record always carries one.
class CategoryTicker : public QCPAxisTicker {
 public:
  // `labels` belongs to the chart and outlives the ticker; `axis` is the axis it ticks.
  CategoryTicker(const std::vector<std::string>* labels, const QCPAxis* axis);

  void SetFixedSpacing(bool fixed, int per_label, int per_tick);
  // Smallest distance in pixels between two labels that keeps them apart: the height of a
  // line of label text, as the labels stand upright.
  void SetLabelPitch(double pixels) { label_pitch_ = pixels; }

  // The spacing the chart chooses itself: the smallest of 1, 2, 5, 10, 20, 50, ... categories
  // that puts labels at least `label_pitch` pixels apart.
  [[nodiscard]] static int AutomaticStep(double pixels_per_category, double label_pitch);

  void generate(const QCPRange& range, const QLocale& locale, QChar format_char, int precision,
                QVector<double>& ticks, QVector<double>* sub_ticks,
                QVector<QString>* tick_labels) override;

 private:
  [[nodiscard]] double PixelsPerCategory(const QCPRange& range) const;

  const std::vector<std::string>* labels_;
  const QCPAxis* axis_;
  bool fixed_ = false;
  int per_label_ = 1;
  int per_tick_ = 1;
  double label_pitch_ = 16;
};

}  // namespace orlin
