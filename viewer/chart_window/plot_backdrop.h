// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QString>
#include <vector>

namespace orlin::viewer {

// A stretch of a value axis to colour across the whole width of the chart, such as the range
// between two limits of a channel.
struct ValueBand {
  QCPAxis* axis = nullptr;
  double low = 0;
  double high = 0;
  QColor colour;
};

// What the chart window draws behind the channels: every other pass shaded, so that passes
// tell apart at a glance; in the collapsed-gap mode a thin marker for each gap with the time it
// stood for; and bands across value axes. One layerable for all of them, so that a chart of a
// hundred passes costs one draw, not a hundred items.
class PlotBackdrop final : public QCPLayerable {
  Q_OBJECT

 public:
  struct KeySpan {
    double begin;
    double end;
  };
  struct GapMarker {
    double key;
    QString text;
  };

  explicit PlotBackdrop(QCustomPlot* plot);

  void SetShadedSpans(std::vector<KeySpan> spans) { shaded_ = std::move(spans); }
  void SetGapMarkers(std::vector<GapMarker> markers) { markers_ = std::move(markers); }
  void SetValueBands(std::vector<ValueBand> bands) { bands_ = std::move(bands); }
  [[nodiscard]] const std::vector<GapMarker>& GapMarkers() const { return markers_; }
  [[nodiscard]] const std::vector<ValueBand>& ValueBands() const { return bands_; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;
  [[nodiscard]] QRect clipRect() const override;

 private:
  std::vector<KeySpan> shaded_;
  std::vector<GapMarker> markers_;
  std::vector<ValueBand> bands_;
};

}  // namespace orlin::viewer
