// SPDX-License-Identifier: MIT
#include "viewer/chart_window/plot_backdrop.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace orlin::viewer {

namespace {

const QColor kShade(232, 236, 242);
const QColor kMarker(120, 120, 120);

}  // namespace

PlotBackdrop::PlotBackdrop(QCustomPlot* plot) : QCPLayerable(plot) {
  if (!plot->layer(QStringLiteral("backdrop"))) {
    plot->addLayer(QStringLiteral("backdrop"), plot->layer(QStringLiteral("grid")),
                   QCustomPlot::limBelow);
  }
  setLayer(QStringLiteral("backdrop"));
}

void PlotBackdrop::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  painter->setAntialiasing(false);
}

QRect PlotBackdrop::clipRect() const { return mParentPlot->axisRect()->rect(); }

void PlotBackdrop::draw(QCPPainter* painter) {
  const QRect rect = clipRect();
  const QCPAxis* key_axis = mParentPlot->xAxis;
  for (const ValueBand& band : bands_) {
    if (band.axis == nullptr) {
      continue;
    }
    // A band that runs to infinity ends at the edge: an infinite pixel stalls the painter.
    const auto clipped = [&](double value) {
      return std::clamp(band.axis->coordToPixel(value), rect.top() - 1.0, rect.bottom() + 1.0);
    };
    const double a = clipped(band.low);
    const double b = clipped(band.high);
    if (std::isnan(a) || std::isnan(b)) {
      continue;
    }
    painter->fillRect(QRectF(rect.left(), std::min(a, b), rect.width(), std::fabs(b - a)),
                      band.colour);
  }
  for (const KeySpan& span : shaded_) {
    const double left = key_axis->coordToPixel(span.begin);
    const double right = key_axis->coordToPixel(span.end);
    if (right < rect.left() || left > rect.right()) {
      continue;
    }
    // A pass of one record is still a pixel wide.
    painter->fillRect(QRectF(left, rect.top(), std::max(1.0, right - left), rect.height()), kShade);
  }
  if (markers_.empty()) {
    return;
  }
  painter->setPen(QPen(kMarker, 1, Qt::DashLine));
  const QFontMetrics metrics(mParentPlot->font());
  double free_from = -1e9;  // labels never overlap: one that would is left out
  for (const GapMarker& marker : markers_) {
    const double x = std::round(key_axis->coordToPixel(marker.key)) + 0.5;
    if (x < rect.left() || x > rect.right()) {
      continue;
    }
    painter->drawLine(QLineF(x, rect.top(), x, rect.bottom()));
    const int width = metrics.horizontalAdvance(marker.text);
    if (x - width / 2.0 > free_from) {
      // On a pale box, so that the text reads over the lines it crosses.
      const QRectF box(x - width / 2.0 - 2, rect.bottom() - metrics.height() - 3, width + 4,
                       metrics.height() + 2);
      painter->fillRect(box, QColor(255, 255, 255, 210));
      painter->setPen(kMarker);
      painter->drawText(box, Qt::AlignCenter, marker.text);
      painter->setPen(QPen(kMarker, 1, Qt::DashLine));
      free_from = x + width / 2.0 + 6;
    }
  }
}

}  // namespace orlin::viewer
