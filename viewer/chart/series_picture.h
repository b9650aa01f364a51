// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "decoding/limits.h"

namespace orlin {

class CategoryTicker;

// A picture of several channels at once, for the command-line plotter: each channel a line in
// its own colour, named in a legend; channels of one unit share a value axis, the others get
// their own, in turn left and right. The keys are rows (one step each, labelled as the main
// chart's categories), times, or collapsed times that a function maps back to times.
class SeriesPicture : public QCustomPlot {
  Q_OBJECT

 public:
  struct Series {
    QString name;      // for the legend, with the unit
    std::string unit;  // empty: an axis of its own
    QColor colour;
    QVector<QCPGraphData> points;  // NaN values break the line
  };
  struct KeySpan {
    double begin;
    double end;
  };
  struct GapMarker {
    double key;
    QString text;
  };

  explicit SeriesPicture(QWidget* parent = nullptr);
  ~SeriesPicture() override;

  void SetSeries(const std::vector<Series>& series);
  // Keys 0..n-1 labelled with `labels` (by key), every `per_label`-th one, upright.
  void SetRowKeys(std::vector<std::string> labels, int per_label);
  // Keys are seconds since 1970 (UTC) from `first` to `last`.
  void SetTimeKeys(double first, double last);
  // Keys from `first` to `last` (seconds of records) that stand for the times `time_at` gives;
  // `span` is the seconds from the first record to the last, gaps included.
  void SetMappedTimeKeys(double first, double last, std::function<double(double)> time_at,
                         double span);
  // Every other pass shaded; gaps as thin dashed markers naming their length.
  void SetBackdrop(std::vector<KeySpan> shaded, std::vector<GapMarker> markers);
  // Lines of text above the plot, as the main chart's picture has them.
  void ShowTitle(const QString& text, const QFont& font);

  [[nodiscard]] QImage RenderImage(QSize size);
  [[nodiscard]] QByteArray RenderSvg(QSize size);

 private:
  QCPAxis* AxisFor(const std::string& unit);

  std::vector<std::string> labels_;
  std::vector<std::pair<std::string, QCPAxis*>> unit_axes_;
  QCPTextElement* title_ = nullptr;
  class Backdrop;
  Backdrop* backdrop_ = nullptr;
};

// A value beyond a channel's limits, at its key: a small marker in the colour of its state.
struct LimitMark {
  double key;
  double value;
  LimitState state;  // yellow or red
};

// The yellow and red ranges of `limits` as translucent bands across `value_axis`, behind the
// plot's lines, and `marks` over them. The plot owns what this adds.
void ShowLimits(QCustomPlot& plot, QCPAxis* value_axis, const ChannelLimits& limits,
                std::vector<LimitMark> marks);

// The time labels' form for a span of `seconds`: days, days and minutes, or times of day.
[[nodiscard]] QString TimeLabelFormat(double seconds);

// The SVG of `plot` drawn at `size`.
[[nodiscard]] QByteArray SvgOf(QCustomPlot& plot, QSize size);

}  // namespace orlin
