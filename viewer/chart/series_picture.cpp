// SPDX-License-Identifier: MIT
#include "viewer/chart/series_picture.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetrics>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "viewer/chart/category_ticker.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart/draw_chart.h"

namespace orlin {

namespace {

// Fill of the shaded passes behind the lines, and the colour of the dashed gap lines and their
// label text.
const QColor kShade(232, 236, 242);
const QColor kMarker(120, 120, 120);

// Rounds to whole seconds and formats them as UTC; a NaN or infinite input gives an empty label,
// because llround of such a value has no defined result.
QString TimeText(double seconds, const QString& format) {
  if (!std::isfinite(seconds)) {
    return {};
  }
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::llround(seconds)), Qt::UTC)
      .toString(format);
}

// Keeps QCPAxisTicker's own tick placement on the keys and changes only each tick's text to the
// time `time_at_` gives for that key. Ticks therefore stay evenly spaced in key space even where
// the times they name jump.
class MappedTimeTicker final : public QCPAxisTicker {
 public:
  MappedTimeTicker(std::function<double(double)> time_at, QString format)
      : time_at_(std::move(time_at)), format_(std::move(format)) {}

 protected:
  // The locale, format character and precision are ignored; every label is `format_` applied to
  // the mapped time.
  QString getTickLabel(double tick, const QLocale& /*locale*/, QChar /*format_char*/,
                       int /*precision*/) override {
    return TimeText(time_at_(tick), format_);
  }

 private:
  std::function<double(double)> time_at_;
  QString format_;
};

// The bands are translucent (alpha 48 and 64) so that the grid and lines show through them; the
// marks are opaque.
const QColor kRedBand(220, 40, 40, 48);
const QColor kYellowBand(240, 200, 0, 64);
const QColor kRedMark(200, 0, 0);
const QColor kYellowMark(220, 160, 0);
// In pixels, so a mark keeps its size at any zoom.
constexpr double kMarkRadius = 2.5;

// The layer named `name` next to `neighbour`, made on first use.
QCPLayer* LayerBeside(QCustomPlot& plot, const QString& name, const QString& neighbour,
                      QCustomPlot::LayerInsertMode mode) {
  // The layer is added only when the name is not yet in use, so the second and later calls with
  // the same name reuse the first one.
  if (plot.layer(name) == nullptr) {
    plot.addLayer(name, plot.layer(neighbour), mode);
  }
  return plot.layer(name);
}

// One channel's limit bands (under the lines, so that they stay readable) or its marks (over
// them, so that a bar does not hide them); one layerable each, whatever the number of marks.
class LimitsLayer final : public QCPLayerable {
 public:
  LimitsLayer(QCustomPlot& plot, QCPAxis* value_axis, const ChannelLimits& limits,
              std::vector<LimitMark> marks, bool bands)
      : QCPLayerable(&plot),
        value_axis_(value_axis),
        limits_(limits),
        marks_(std::move(marks)),
        bands_(bands) {
    // Bands sit just above "grid" and marks just above "main", which gives the stacking grid,
    // limit bands, main, limit marks.
    setLayer(bands ? LayerBeside(plot, QStringLiteral("limit bands"), QStringLiteral("grid"),
                                 QCustomPlot::limAbove)
                   : LayerBeside(plot, QStringLiteral("limit marks"), QStringLiteral("main"),
                                 QCustomPlot::limAbove));
  }

 protected:
  // Without antialiasing, band edges fall on whole pixel rows; the round marks keep it so that
  // they stay smooth.
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    painter->setAntialiasing(!bands_);
  }
  // Clipping to the axis rect keeps bands and marks off the axes and their labels.
  [[nodiscard]] QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
  void draw(QCPPainter* painter) override {
    if (bands_) {
      DrawBands(painter);
      return;
    }
    // Keys are always mapped by the plot's xAxis, while values use the axis given, so a channel on
    // a second or added value axis is placed on its own scale.
    const QCPAxis* keys = mParentPlot->xAxis;
    painter->setPen(Qt::NoPen);
    for (const LimitMark& mark : marks_) {
      painter->setBrush(mark.state == LimitState::kRed ? kRedMark : kYellowMark);
      painter->drawEllipse(
          QPointF(keys->coordToPixel(mark.key), value_axis_->coordToPixel(mark.value)), kMarkRadius,
          kMarkRadius);
    }
  }

 private:
  // The band between two values, clipped to the plot; an infinite end reaches its edge.
  void Band(QCPPainter* painter, double low, double high, const QColor& colour) const {
    // Pixel y grows downward. As an example, take a rect with top 10 and bottom 209, low at
    // -infinity, and high mapping to 150. Then y_low is 210, top is max(10, 150) = 150, bottom is
    // min(210, 210) = 210, and a 60-pixel-tall band is filled.
    const QRect rect = clipRect();
    // This also returns for a NaN end, since any comparison with NaN is false, and for equal ends.
    if (!(low < high)) {
      return;
    }
    const double y_low = std::isfinite(low) ? value_axis_->coordToPixel(low) : rect.bottom() + 1;
    const double y_high = std::isfinite(high) ? value_axis_->coordToPixel(high) : rect.top();
    // Both ends are clamped to the rect, so a band wholly off the visible value range ends with
    // bottom <= top and draws nothing.
    const double top = std::max<double>(rect.top(), std::min(y_low, y_high));
    const double bottom = std::min<double>(rect.bottom() + 1, std::max(y_low, y_high));
    if (bottom > top) {
      painter->fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), colour);
    }
  }
  // The red bands cover everything below red_low and above red_high; the yellow bands lie between
  // each red limit and the yellow limit on the same side. A limit at an infinity leaves its band
  // empty, because low < high then fails.
  void DrawBands(QCPPainter* painter) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Band(painter, -kInfinity, limits_.red_low, kRedBand);
    Band(painter, limits_.red_high, kInfinity, kRedBand);
    Band(painter, limits_.red_low, limits_.yellow_low, kYellowBand);
    Band(painter, limits_.yellow_high, limits_.red_high, kYellowBand);
  }

  // The axis belongs to the plot and is not owned here.
  QCPAxis* value_axis_;
  ChannelLimits limits_;
  std::vector<LimitMark> marks_;
  bool bands_;
};

}  // namespace

// Two layerables are made per call: one paints the bands under the lines and one paints the marks
// over them. The bands object gets no marks, because its draw returns after the bands. The plot
// owns both, so the pointers are not kept.
void ShowLimits(QCustomPlot& plot, QCPAxis* value_axis, const ChannelLimits& limits,
                std::vector<LimitMark> marks) {
  new LimitsLayer(plot, value_axis, limits, {}, true);  // owned by the plot
  new LimitsLayer(plot, value_axis, limits, std::move(marks), false);
}

// Behind the lines: one layerable for all shaded passes and gap markers, so that a year of
// passes costs one draw rather than thousands of items.
class SeriesPicture::Backdrop final : public QCPLayerable {
 public:
  // The layer is added below "grid", so the shading lies under the grid lines as well as the
  // graphs. The name is added without a check; the SeriesPicture constructor makes one Backdrop
  // per picture.
  explicit Backdrop(QCustomPlot* plot) : QCPLayerable(plot) {
    plot->addLayer(QStringLiteral("backdrop"), plot->layer(QStringLiteral("grid")),
                   QCustomPlot::limBelow);
    setLayer(QStringLiteral("backdrop"));
  }
  // SetBackdrop fills these and every draw reads them; empty vectors draw nothing.
  std::vector<KeySpan> shaded;
  std::vector<GapMarker> markers;

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    painter->setAntialiasing(false);
  }
  [[nodiscard]] QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
  void draw(QCPPainter* painter) override {
    const QRect rect = clipRect();
    const QCPAxis* keys = mParentPlot->xAxis;
    // Spans wholly left or right of the rect are skipped; the rest are clipped by clipRect.
    for (const KeySpan& span : shaded) {
      const double left = keys->coordToPixel(span.begin);
      const double right = keys->coordToPixel(span.end);
      if (right >= rect.left() && left <= rect.right()) {
        // A pass of one record is still a pixel wide.
        painter->fillRect(QRectF(left, rect.top(), std::max(1.0, right - left), rect.height()),
                          kShade);
      }
    }
    painter->setFont(mParentPlot->font());
    const QFontMetrics metrics = painter->fontMetrics();
    // Starting far to the left lets the first label in view always draw.
    double free_from = -1e9;  // a label that would overlap the one before is left out
    for (const GapMarker& marker : markers) {
      // Rounding to a whole pixel and adding 0.5 centres the one-pixel dashed line on a pixel
      // column, so it is not smeared over two. For example, a key at pixel 100.3 is drawn at
      // 100.5.
      const double x = std::round(keys->coordToPixel(marker.key)) + 0.5;
      if (x < rect.left() || x > rect.right()) {
        continue;
      }
      painter->setPen(QPen(kMarker, 1, Qt::DashLine));
      painter->drawLine(QLineF(x, rect.top(), x, rect.bottom()));
      const int width = metrics.horizontalAdvance(marker.text);
      // Kept inside the plot, so that a gap at either end still reads.
      const double left = std::clamp(x - width / 2.0 - 2, static_cast<double>(rect.left()),
                                     std::max<double>(rect.left(), rect.right() - width - 4));
      // Take a label 40 pixels wide at x = 10.5 in a rect running from 0 to 500: left =
      // clamp(-11.5, 0, 456) = 0, the box is 44 wide, and free_from becomes 50. A next label
      // starting at or before 50 is left out.
      if (left > free_from) {
        const QRectF box(left, rect.bottom() - metrics.height() - 3, width + 4,
                         metrics.height() + 2);
        painter->fillRect(box, QColor(255, 255, 255, 210));
        painter->setPen(kMarker);
        painter->drawText(box, Qt::AlignCenter, marker.text);
        free_from = box.right() + 6;
      }
    }
  }
};

// Spans over four days get dates only, spans over 30 minutes get the date and the minute on two
// lines, and shorter spans get the time to the second. For example, 3600 s gives
// "yyyy-MM-dd\nHH:mm", while exactly 1800 s gives "HH:mm:ss".
QString TimeLabelFormat(double seconds) {
  if (seconds > 4 * 86400.0) {
    return QStringLiteral("yyyy-MM-dd");
  }
  if (seconds > 1800) {
    return QStringLiteral("yyyy-MM-dd\nHH:mm");
  }
  return QStringLiteral("HH:mm:ss");
}

SeriesPicture::SeriesPicture(QWidget* parent)
    : QCustomPlot(parent), backdrop_(new Backdrop(this)) {  // owned by the plot
  // The legend is moved to the top left inside the axis rect, on a mostly opaque white ground so
  // that lines behind it do not confuse it.
  setPlottingHints(plottingHints() | QCP::phFastPolylines);
  legend->setVisible(true);
  legend->setBrush(QColor(255, 255, 255, 220));
  axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
}

SeriesPicture::~SeriesPicture() = default;

// An empty unit skips the search, so every unitless series gets an axis of its own. New axes are
// given out as yAxis, then yAxis2 (now shown), then added axes that alternate by count: for units
// V, A, W and one empty unit, the axes are yAxis, yAxis2, a new left axis and a new right axis.
QCPAxis* SeriesPicture::AxisFor(const std::string& unit) {
  if (!unit.empty()) {
    for (const auto& [known, axis] : unit_axes_) {
      if (known == unit) {
        return axis;
      }
    }
  }
  const bool left = unit_axes_.size() % 2 == 0;
  QCPAxis* axis = nullptr;
  if (unit_axes_.empty()) {
    axis = yAxis;
  } else if (unit_axes_.size() == 1) {
    axis = yAxis2;
    yAxis2->setVisible(true);
  } else {
    axis = axisRect()->addAxis(left ? QCPAxis::atLeft : QCPAxis::atRight);
  }
  axis->setLabel(unit.empty() ? QString() : QString::fromStdString(unit));
  unit_axes_.emplace_back(unit, axis);  // an empty unit never matches: its own axis
  return axis;
}

// Finite values are gathered per axis, and each axis is fitted only after all series are added. An
// axis shared by several series therefore fits all of their values, not just the first series'.
void SeriesPicture::SetSeries(const std::vector<Series>& series) {
  std::vector<std::pair<QCPAxis*, std::vector<double>>> extents;
  for (const Series& one : series) {
    QCPAxis* axis = AxisFor(one.unit);
    QCPGraph* graph = addGraph(xAxis, axis);
    graph->setName(one.name);
    graph->setPen(QPen(one.colour, 1.5));
    graph->setAdaptiveSampling(true);
    std::vector<double>* values = nullptr;
    for (auto& [known, list] : extents) {
      if (known == axis) {
        values = &list;
      }
    }
    if (values == nullptr) {
      values = &extents.emplace_back(axis, std::vector<double>()).second;
    }
    for (const QCPGraphData& point : one.points) {
      if (std::isfinite(point.value)) {
        values->push_back(point.value);
      }
    }
    // The true flag tells QCustomPlot that the points are already sorted by key, so callers must
    // pass them in key order.
    graph->data()->set(one.points, true);
  }
  for (const auto& [axis, values] : extents) {
    const ValueAxisRange range = FitValueAxis(values);
    axis->setRange(range.lower, range.upper);
  }
}

void SeriesPicture::SetRowKeys(std::vector<std::string> labels, int per_label) {
  labels_ = std::move(labels);
  // The ticker is given the address of labels_, which is why the labels are kept in the picture.
  auto ticker = QSharedPointer<CategoryTicker>::create(&labels_, xAxis);
  ticker->SetLabelPitch(QFontMetrics(xAxis->tickLabelFont()).height() + 2);
  // A per_label of zero or less turns fixed spacing off and still passes a spacing of 1.
  ticker->SetFixedSpacing(per_label > 0, std::max(per_label, 1), std::max(per_label, 1));
  xAxis->setTicker(ticker);
  xAxis->setSubTicks(false);
  xAxis->setTickLabelRotation(-90);
  const auto count = static_cast<double>(labels_.size());
  // Each row key sits in the middle of a one-wide step; with no labels the range is -0.5 to 0.5.
  xAxis->setRange(-0.5, std::max(count, 1.0) - 0.5);
}

void SeriesPicture::SetTimeKeys(double first, double last) {
  auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
  ticker->setDateTimeSpec(Qt::UTC);
  ticker->setDateTimeFormat(TimeLabelFormat(last - first));
  xAxis->setTicker(ticker);
  // An empty or reversed span becomes first to first + 1, so the axis range is never empty.
  xAxis->setRange(first, last > first ? last : first + 1);
}

void SeriesPicture::SetMappedTimeKeys(double first, double last,
                                      std::function<double(double)> time_at, double span) {
  // The labels fit the span the keys show; a date joins them when the records cover days.
  QString format = TimeLabelFormat(last - first);
  // A date is added only when the format has none, that is, when it does not start with 'y'. For
  // example, keys spanning 600 s with a span of 3 days give "yyyy-MM-dd\nHH:mm:ss".
  if (span > 86400 && !format.startsWith(QLatin1Char('y'))) {
    format.prepend(QStringLiteral("yyyy-MM-dd\n"));
  }
  xAxis->setTicker(QSharedPointer<MappedTimeTicker>::create(std::move(time_at), format));
  xAxis->setRange(first, last > first ? last : first + 1);
}

void SeriesPicture::SetBackdrop(std::vector<KeySpan> shaded, std::vector<GapMarker> markers) {
  // This takes effect at the next replot or render.
  backdrop_->shaded = std::move(shaded);
  backdrop_->markers = std::move(markers);
}

void SeriesPicture::ShowTitle(const QString& text, const QFont& font) {
  // The element returned is kept and handed back on the next call.
  title_ = ShowTitleRow(*this, title_, text, font);
}

QImage SeriesPicture::RenderImage(QSize size) {
  // RGB32 has no alpha, so the image is filled white before the plot is drawn over it. The painter
  // is ended before the image is returned, so all drawing is finished.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QCPPainter painter(&image);
  toPainter(&painter, size.width(), size.height());
  painter.end();
  return image;
}

QByteArray SeriesPicture::RenderSvg(QSize size) { return SvgOf(*this, size); }

// The generator writes through the buffer into `svg`. The view box equals the size, so one SVG
// unit is one pixel. The white fill gives the picture a background, and ending the painter
// finishes the document before it is returned.
QByteArray SvgOf(QCustomPlot& plot, QSize size) {
  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  QCPPainter painter(&generator);
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  plot.toPainter(&painter, size.width(), size.height());
  painter.end();
  return svg;
}

}  // namespace orlin
