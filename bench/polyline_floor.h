// SPDX-License-Identifier: MIT
// The floor the chart's speed is measured against: the same values scaled into an image of the
// chart's size and painted as one QPainter polyline, with nothing else a chart draws.
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <span>
#include <vector>

#include "decoding/telemetry_record.h"

namespace orlin::bench {

// `points` is the caller's, so that its allocation is not part of what is measured.
inline void PaintPolylineFloor(std::span<const TelemetryRecord> records, int channel, QImage& image,
                               std::vector<QPointF>& points) {
  const auto index = static_cast<std::size_t>(channel);
  const auto [low, high] = std::minmax_element(
      records.begin(), records.end(),
      [index](const auto& a, const auto& b) { return a.Values[index] < b.Values[index]; });
  const double lowest = low->Values[index];
  const double scale = (image.height() - 1) / std::max(high->Values[index] - lowest, 1e-9);
  const double step = (image.width() - 1) / static_cast<double>(records.size() - 1);
  points.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    points[i] = QPointF(static_cast<double>(i) * step,
                        image.height() - 1 - (records[i].Values[index] - lowest) * scale);
  }
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

// The floor as a benchmark case: `records` painted into an image of `size`, again and again.
inline void RunPolylineFloor(benchmark::State& state, std::span<const TelemetryRecord> records,
                             int channel, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  std::vector<QPointF> points;
  for ([[maybe_unused]] auto _ : state) {
    PaintPolylineFloor(records, channel, image, points);
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace orlin::bench
