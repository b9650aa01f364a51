// SPDX-License-Identifier: MIT
#include "viewer/chart_window/chart_plot.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "analysis/column_bins.h"
#include "decoding/decimal_separator.h"
#include "decoding/passes.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart_window/channel_series.h"

namespace orlin::viewer {

namespace {

using analysis::RecordPositions;
using analysis::XMode;

// Draws a table's records as channel lines against one of three x modes. Each record's timestamp
// goes into times_ and the segmenter, and LayOut turns them into positions_, which holds one key
// per record and the places of the passes; LayOut also picks the matching ticker and shading.
// Every change only marks dirty_ and queues a replot. Just before each replot, PrepareDrawing
// rebuilds the series data for the range in view, rescales the value axes, picks the time label
// form and emits ViewChanged. KeepRangeInside clamps every x range change, whether from the mouse
// or from code, to WholeRange. The mouse handlers move a cursor and readout on the overlay layer
// and turn short clicks into RecordClicked.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A press and release closer than this (in pixels, along both axes added) is a click, not a drag.
constexpr int kClickSlop = 5;
// Zooming in stops at this span: seconds on the time axes, records on the record axis.
constexpr double kMinSpan = 10;

// Converts by the view's explicit size, so the text need not end in a NUL.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A NaN time gives an empty label; otherwise the seconds are rounded to the nearest whole second
// and read as UTC.
QString TimeText(double seconds, const QString& format) {
  if (std::isnan(seconds)) {
    return {};
  }
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::llround(seconds)), Qt::UTC)
      .toString(format);
}

// Labels for axes whose keys are not times themselves (gaps collapsed, one step per record):
// each tick reads as the time its key stands for.
class MappedTimeTicker final : public QCPAxisTicker {
 public:
  // Both belong to the chart, which outlives its ticker.
  MappedTimeTicker(const RecordPositions* positions, const QString* format)
      : positions_(positions), format_(format) {}

 protected:
  // Locale and precision are ignored: the key is mapped back to its time through the chart's
  // positions and written in the same format the date ticker uses, which PrepareDrawing sets
  // before each drawing.
  QString getTickLabel(double tick, const QLocale& /*locale*/, QChar /*format_char*/,
                       int /*precision*/) override {
    return TimeText(positions_->TimeAt(tick), *format_);
  }

 private:
  // Pointers to the chart's members rather than copies, so a new layout or label format takes
  // effect at the next label.
  const RecordPositions* positions_;
  const QString* format_;
};

}  // namespace

// Example: a 3 hour span (10800 s) is over 1800 and under 4 days (345600 s), so it gets date and
// hour; 5 days gets the date alone; 20 minutes gets the time alone.
QString TimeLabelFormat(double span_seconds) {
  if (span_seconds > 4 * 86400.0) {
    return QStringLiteral("yyyy-MM-dd");
  }
  if (span_seconds > 1800) {
    return QStringLiteral("yyyy-MM-dd\nHH:mm");
  }
  return QStringLiteral("HH:mm:ss");
}

ChartPlot::ChartPlot(QWidget* parent) : QCustomPlot(parent) {
  setMouseTracking(true);
  setPlottingHints(plottingHints() | QCP::phFastPolylines);
  // Drag and zoom act only on the x axis; the value axes follow the data through RescaleValueAxes.
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  axisRect()->setRangeDrag(Qt::Horizontal);
  axisRect()->setRangeZoom(Qt::Horizontal);

  time_ticker_ = QSharedPointer<QCPAxisTickerDateTime>::create();
  // In time mode the date ticker reads keys as seconds in UTC, as TimeText does for the other
  // modes.
  time_ticker_->setDateTimeSpec(Qt::UTC);
  mapped_ticker_ = QSharedPointer<MappedTimeTicker>::create(&positions_, &time_format_);
  xAxis->setTicker(time_ticker_);

  // The legend in a row of its own above the plot, where it hides no line.
  legend->setVisible(true);
  legend->setBorderPen(Qt::NoPen);
  legend->setFillOrder(QCPLegend::foColumnsFirst);
  // The new row 0 pushes the axis rect down to row 1; the tiny stretch factor keeps the legend row
  // to about the height it needs.
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, legend);
  plotLayout()->setRowStretchFactor(0, 0.001);
  backdrop_ = new PlotBackdrop(this);

  // On the overlay layer, so ShowReadout can redraw the cursor and readout without redrawing the
  // lines.
  cursor_ = new QCPItemStraightLine(this);
  cursor_->setLayer(QStringLiteral("overlay"));
  cursor_->setPen(QPen(QColor(90, 90, 90), 1, Qt::DotLine));
  cursor_->setSelectable(false);
  cursor_->setVisible(false);
  readout_ = new QCPItemText(this);
  readout_->setLayer(QStringLiteral("overlay"));
  readout_->setClipToAxisRect(true);
  // Axis rect ratios place the readout at the rect's top left corner, where it stays through pans
  // and zooms.
  readout_->position->setType(QCPItemPosition::ptAxisRectRatio);
  readout_->position->setCoords(0, 0);
  readout_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
  readout_->setTextAlignment(Qt::AlignLeft);
  readout_->setPadding(QMargins(4, 2, 4, 2));
  readout_->setBrush(QColor(255, 255, 255, 230));
  readout_->setPen(QPen(QColor(160, 160, 160)));
  readout_->setSelectable(false);
  readout_->setVisible(false);

  // Every x range change, from the mouse or from setRange, passes through KeepRangeInside.
  connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &ChartPlot::KeepRangeInside);
  // Series data is built only here, just before drawing, for what is then in view.
  connect(this, &QCustomPlot::beforeReplot, this, &ChartPlot::PrepareDrawing);
  BuildAxes();
}

ChartPlot::~ChartPlot() = default;

// Starts over. Because table_ is set and times_ emptied first, the AddRecords call below passes
// its own check and does not call back here.
void ChartPlot::ShowRecords(const RecordTable& table) {
  table_ = &table;
  times_.clear();
  segmenter_ = analysis::TimeSegmenter(kDefaultPassGap);
  AddRecords(table, 0);
  ShowAll();
}

void ChartPlot::AddRecords(const RecordTable& table, int first) {
  // Only a continuation of the same table, in order, is appended; anything else is drawn anew.
  if (table_ != &table || first != static_cast<int>(times_.size())) {
    ShowRecords(table);
    return;
  }
  // Measured before the new records widen the range; an empty chart counts as showing all.
  const QCPRange whole = WholeRange();
  const bool all_shown = times_.empty() || (xAxis->range().lower <= whole.lower &&
                                            xAxis->range().upper >= whole.upper);
  for (int i = first; i < table.RecordCount; ++i) {
    const std::optional<std::int64_t> time =
        TimestampSeconds(table.records[static_cast<std::size_t>(i)].Timestamp);
    // A record without a readable timestamp still takes its slot as NaN, so index i of times_
    // stays record i.
    times_.push_back(time ? static_cast<double>(*time) : kNaN);
    segmenter_.Add(i, times_.back());
  }
  LayOut();
  // A zoomed or panned view is left where it was.
  if (all_shown) {
    ShowAll();
  }
}

void ChartPlot::SetChannels(const std::vector<Channel>& channels) {
  channels_ = channels;
  // The bands point at value axes that BuildAxes is about to remove.
  bands_.clear();
  BuildAxes();
  BuildBackdrop();
  Changed();
}

void ChartPlot::SetMode(XMode mode) {
  mode_ = mode;
  LayOut();
  // Keys change meaning with the mode, so the old range is shown whole again.
  ShowAll();
}

// Bands are appended, so repeated calls add up until SetChannels clears them; a channel not shown
// gets none.
void ChartPlot::SetChannelBands(int channel, const std::vector<std::pair<double, double>>& bands,
                                const QColor& colour) {
  QCPAxis* axis = ValueAxisOf(channel);
  if (axis == nullptr) {
    return;
  }
  for (const auto& [low, high] : bands) {
    bands_.push_back({axis, low, high, colour});
  }
  BuildBackdrop();
  Changed();
}

void ChartPlot::LayOut() {
  positions_ = analysis::LayOutRecords(mode_, times_, segmenter_.Segments());
  if (mode_ == XMode::kTime) {
    xAxis->setTicker(time_ticker_);
  } else {
    xAxis->setTicker(mapped_ticker_);
  }
  BuildBackdrop();
  ShowReadout(-1);  // its record may have moved
  Changed();
}

void ChartPlot::BuildAxes() {
  // Axes and series are rebuilt from scratch; yAxis and yAxis2 are kept because they belong to the
  // axis rect, while every added axis is removed.
  for (ChannelSeries* series : series_) {
    removePlottable(series);
  }
  series_.clear();
  for (QCPAxis* axis : value_axes_) {
    if (axis != yAxis && axis != yAxis2) {
      axisRect()->removeAxis(axis);
    }
  }
  value_axes_.clear();
  std::vector<std::string_view> units;
  // One axis per distinct unit, in order of first appearance. Example: units V, A, V, degC give V
  // on yAxis (left), A on yAxis2 (right), and degC on a new left axis, since n is 2 and even.
  for (const Channel& shown : channels_) {
    const ChannelInfo& info = ChannelTable[static_cast<std::size_t>(shown.channel)];
    auto unit = std::find(units.begin(), units.end(), info.unit);
    if (unit == units.end()) {
      const std::size_t n = units.size();
      QCPAxis* axis = n == 0 ? yAxis
                      : n == 1
                          ? yAxis2
                          : axisRect()->addAxis(n % 2 == 0 ? QCPAxis::atLeft : QCPAxis::atRight);
      axis->setLabel(info.unit.empty() ? QStringLiteral("(no unit)") : Latin1(info.unit));
      axis->setVisible(true);
      value_axes_.push_back(axis);
      units.push_back(info.unit);
      // units and value_axes_ grow together, so the index of a unit is the index of its axis.
      unit = units.end() - 1;
    }
    QCPAxis* axis = value_axes_[static_cast<std::size_t>(unit - units.begin())];
    auto* series = new ChannelSeries(xAxis, axis);
    series->setPen(QPen(shown.colour, 1.5));
    series->setName(ChartCaption(shown.channel));
    series_.push_back(series);
  }
  yAxis->setVisible(true);
  // yAxis stays visible even with no channels; yAxis2 only when a second unit exists.
  yAxis2->setVisible(value_axes_.size() > 1);
  if (value_axes_.empty()) {
    yAxis->setLabel(QString());
  }
  // An axis of one channel wears its colour, so that the eye finds which line it measures.
  for (QCPAxis* axis : value_axes_) {
    std::vector<QColor> colours;
    for (std::size_t i = 0; i < series_.size(); ++i) {
      if (series_[i]->valueAxis() == axis) {
        colours.push_back(channels_[i].colour);
      }
    }
    // An axis shared by several channels is drawn black.
    const QColor colour = colours.size() == 1 ? colours.front() : QColor(Qt::black);
    axis->setLabelColor(colour);
    axis->setTickLabelColor(colour);
  }
  // The new series are empty until PrepareDrawing fills them.
  dirty_ = true;
}

void ChartPlot::BuildBackdrop() {
  std::vector<PlotBackdrop::KeySpan> shaded;
  std::vector<PlotBackdrop::GapMarker> markers;
  // In by-record mode each record fills a slot one key wide, so the shading reaches half a step
  // past the first and last record keys.
  const double half_step = mode_ == XMode::kByRecord ? 0.5 : 0;
  const analysis::SegmentPlace* before = nullptr;
  for (std::size_t i = 0; i < positions_.places.size(); ++i) {
    const analysis::SegmentPlace& place = positions_.places[i];
    // A place without a key is skipped and does not become the previous place for a gap marker,
    // but it still counts in the odd and even alternation.
    if (std::isnan(place.key_begin)) {
      continue;
    }
    if (i % 2 == 1) {
      shaded.push_back({place.key_begin - half_step, place.key_end + half_step});
    }
    // Gap markers appear only when gaps are collapsed. Each sits halfway between the previous
    // place's end and this place's start and shows the time the collapsed gap spanned.
    if (mode_ == XMode::kCollapsedGaps && before != nullptr && !std::isnan(place.time_begin)) {
      markers.push_back(
          {(before->key_end + place.key_begin) / 2,
           QString::fromStdString(analysis::GapText(place.time_begin - before->time_end))});
    }
    before = &place;
  }
  backdrop_->SetShadedSpans(std::move(shaded));
  backdrop_->SetGapMarkers(std::move(markers));
  backdrop_->SetValueBands(bands_);
}

// Example: keys 100..104 span 4, under kMinSpan, so they widen about 102 to 97..107, and the 1%
// margin of 0.1 gives 96.9..107.1.
QCPRange ChartPlot::WholeRange() const {
  double lower = positions_.FirstKey();
  double upper = positions_.LastKey();
  if (upper - lower < kMinSpan) {
    const double middle = (lower + upper) / 2;
    lower = middle - kMinSpan / 2;
    upper = middle + kMinSpan / 2;
  }
  const double margin = (upper - lower) * 0.01;
  return {lower - margin, upper + margin};
}

void ChartPlot::ShowAll() {
  xAxis->setRange(WholeRange());
  Changed();
}

void ChartPlot::KeepRangeInside(const QCPRange& range) {
  // setRange below emits rangeChanged again; this flag makes that nested call return at once.
  if (keeping_range_) {
    return;
  }
  const QCPRange whole = WholeRange();
  QCPRange kept = range;
  // Examples with whole range 0..100: 95..105 is shifted back to 90..100; 48..52 is widened to
  // 45..55; a range 100 or more wide becomes 0..100.
  if (kept.size() >= whole.size()) {
    kept = whole;
  } else {
    if (kept.size() < kMinSpan) {
      kept = QCPRange(kept.center() - kMinSpan / 2, kept.center() + kMinSpan / 2);
    }
    if (kept.lower < whole.lower) {
      kept += whole.lower - kept.lower;
    }
    if (kept.upper > whole.upper) {
      kept -= kept.upper - whole.upper;
    }
  }
  if (kept != range) {
    keeping_range_ = true;
    xAxis->setRange(kept);
    keeping_range_ = false;
  }
  // Called even when the range is kept as is, since any move needs new series data.
  Changed();
}

void ChartPlot::Changed() {
  dirty_ = true;
  // A queued replot merges several changes made in one pass of the event loop into a single
  // drawing.
  replot(rpQueuedReplot);
}

void ChartPlot::Flush() { replot(rpImmediateRefresh); }

// NaN keys fail both comparisons, so records without a place are never in view.
std::vector<int> ChartPlot::RecordsInView() const {
  std::vector<int> records;
  const QCPRange view = xAxis->range();
  for (std::size_t i = 0; i < positions_.keys.size(); ++i) {
    const double key = positions_.keys[i];
    if (key >= view.lower && key <= view.upper) {
      records.push_back(static_cast<int>(i));
    }
  }
  return records;
}

QCPAxis* ChartPlot::ValueAxisOf(int channel) const {
  const ChannelSeries* series = SeriesOf(channel);
  return series == nullptr ? nullptr : series->valueAxis();
}

// series_ is built by BuildAxes with one series per channel, in the order of channels_, so the
// indices match.
ChannelSeries* ChartPlot::SeriesOf(int channel) const {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].channel == channel) {
      return series_[i];
    }
  }
  return nullptr;
}

void ChartPlot::PrepareDrawing() {
  const QCPRange view = xAxis->range();
  const int width = std::max(1, axisRect()->width());
  // Skips the rebuild when nothing changed since the last drawing.
  if (!dirty_ && view == built_range_ && width == built_width_) {
    return;
  }
  dirty_ = false;
  built_range_ = view;
  built_width_ = width;
  long in_view = 0;
  for (const double key : positions_.keys) {
    in_view += key >= view.lower && key <= view.upper ? 1 : 0;
  }
  // Example: 5000 records in view across 800 pixel columns are drawn as column bands; 500 records
  // are drawn one by one.
  const bool dense = in_view > width;
  for (std::size_t i = 0; i < series_.size(); ++i) {
    BuildSeries(*series_[i], channels_[i].channel, view, width, dense);
  }
  RescaleValueAxes(view);
  // The span is measured in real time, even when keys are record steps; a NaN end makes both
  // comparisons fail, so the labels show the time alone.
  time_format_ = TimeLabelFormat(positions_.TimeAt(view.upper) - positions_.TimeAt(view.lower));
  time_ticker_->setDateTimeFormat(time_format_);
  emit ViewChanged();
}

void ChartPlot::BuildSeries(ChannelSeries& series, int channel, const QCPRange& view, int columns,
                            bool dense) const {
  std::vector<ChannelSeries::Point> line;
  std::vector<ChannelSeries::Column> band;
  const auto c = static_cast<std::size_t>(channel);
  const auto value_of = [&](int record) {
    return table_->records[static_cast<std::size_t>(record)].Values[c];
  };
  // Keys per pixel column.
  const double width = view.size() / columns;
  for (const analysis::SegmentPlace& place : positions_.places) {
    // Written as a negation so that a place with NaN keys fails the test too.
    if (!(place.key_end >= view.lower && place.key_begin <= view.upper)) {
      continue;  // out of view, or without a place
    }
    if (dense) {
      // Columns the place covers, clamped to the view. Example: view 0..800 on 800 columns (width
      // 1) and a place at 120.4..130.9 give columns 120..130, and a binner over 120..131 with 11
      // bins.
      const int c0 =
          std::max(0, static_cast<int>(std::floor((place.key_begin - view.lower) / width)));
      const int c1 =
          std::min(columns - 1, static_cast<int>(std::floor((place.key_end - view.lower) / width)));
      if (c1 < c0) {
        continue;
      }
      // Bin edges fall on the view's column edges, so each bin matches one pixel column.
      analysis::ColumnBinner binner(view.lower + c0 * width, view.lower + (c1 + 1) * width,
                                    c1 - c0 + 1);
      for (int r = place.first; r <= place.last; ++r) {
        binner.Add(positions_.keys[static_cast<std::size_t>(r)], value_of(r));
      }
      for (std::size_t b = 0; b < binner.Bins().size(); ++b) {
        const analysis::ColumnBin& bin = binner.Bins()[b];
        if (bin.count > 0) {
          // Each bin is drawn at the centre of its column.
          const double key = binner.ColumnBegin(static_cast<int>(b)) + width / 2;
          band.push_back({key, bin.min, bin.max});
          line.push_back({key, bin.Mean()});
        }
      }
    } else {
      // The records in view, and one on either side, so that the line runs on out of sight.
      int before = -1;
      // before holds the last record left of the view; it is added once the first record in view
      // is met. The first record past the view is added and then the loop stops.
      for (int r = place.first; r <= place.last; ++r) {
        const double key = positions_.keys[static_cast<std::size_t>(r)];
        if (std::isnan(key)) {
          continue;
        }
        if (key < view.lower) {
          before = r;
          continue;
        }
        if (before >= 0) {
          line.push_back({positions_.keys[static_cast<std::size_t>(before)], value_of(before)});
          before = -1;
        }
        line.push_back({key, value_of(r)});
        if (key > view.upper) {
          break;
        }
      }
    }
    // A NaN point ends this place's line, so the next place's line is not joined to it.
    line.push_back({kNaN, kNaN});
  }
  series.SetData(std::move(line), std::move(band));
}

void ChartPlot::RescaleValueAxes(const QCPRange& view) {
  for (QCPAxis* axis : value_axes_) {
    bool any = false;
    QCPRange range;
    for (ChannelSeries* series : series_) {
      if (series->valueAxis() != axis) {
        continue;
      }
      bool found = false;
      const QCPRange part = series->getValueRange(found, QCP::sdBoth, view);
      if (found) {
        // The union of the ranges, within the view, of every series on this axis.
        range = any ? QCPRange(std::min(range.lower, part.lower), std::max(range.upper, part.upper))
                    : part;
        any = true;
      }
    }
    if (!any) {
      continue;
    }
    // A flat range gets a spread of its value's size, at least 1. Example: all values 230 give
    // 218.5..241.5; all values 0 give -0.05..0.05. An axis with no data in view keeps its old
    // range.
    const double spread = range.size() > 0 ? range.size() : std::max(1.0, std::fabs(range.lower));
    axis->setRange(range.lower - spread * 0.05, range.upper + spread * 0.05);
  }
}

// Looks only among records in view; on a tie the earlier record wins because the test is strict.
// Returns -1 when no record is in view.
int ChartPlot::RecordNearPixel(double x) const {
  const QCPRange view = xAxis->range();
  const double key = xAxis->pixelToCoord(x);
  int nearest = -1;
  double distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < positions_.keys.size(); ++i) {
    const double k = positions_.keys[i];
    if (k >= view.lower && k <= view.upper && std::fabs(k - key) < distance) {
      distance = std::fabs(k - key);
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

QString ChartPlot::ReadoutText() const {
  return readout_->visible() ? readout_->text() : QString();
}

void ChartPlot::ShowReadout(int record) {
  // Mouse moves over the same record rebuild no text and redraw nothing.
  if (record == readout_record_) {
    return;
  }
  readout_record_ = record;
  const bool shown = record >= 0 && table_ != nullptr;
  cursor_->setVisible(shown);
  readout_->setVisible(shown);
  if (shown) {
    const double key = positions_.keys[static_cast<std::size_t>(record)];
    // Two points with the same key make a vertical line through the whole axis rect.
    cursor_->point1->setCoords(key, 0);
    cursor_->point2->setCoords(key, 1);
    const TelemetryRecord& values = table_->records[static_cast<std::size_t>(record)];
    // The timestamp first, then one line per shown channel: caption, value and unit if it has one.
    QString text = QString::fromStdString(values.Timestamp);
    const char separator = LocaleDecimalSeparator();
    for (const Channel& shown_channel : channels_) {
      const ChannelInfo& info = ChannelTable[static_cast<std::size_t>(shown_channel.channel)];
      text += QLatin1Char('\n') + Latin1(info.caption) + QStringLiteral(": ") +
              QString::fromStdString(ChannelValueText(
                  shown_channel.channel,
                  values.Values[static_cast<std::size_t>(shown_channel.channel)], separator));
      if (!info.unit.empty()) {
        text += QLatin1Char(' ') + Latin1(info.unit);
      }
    }
    readout_->setText(text);
  }
  // Only the overlay layer is redrawn, not the lines.
  layer(QStringLiteral("overlay"))->replot();
}

void ChartPlot::mousePressEvent(QMouseEvent* event) {
  press_pos_ = event->pos();
  // Only a left press can become a click.
  pressed_ = event->button() == Qt::LeftButton;
  QCustomPlot::mousePressEvent(event);
}

void ChartPlot::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first, so a drag ends as usual before the click test.
  QCustomPlot::mouseReleaseEvent(event);
  // A click is a left press and release less than kClickSlop pixels apart, summed over both axes,
  // released inside the axis rect.
  if (pressed_ && event->button() == Qt::LeftButton &&
      (event->pos() - press_pos_).manhattanLength() < kClickSlop &&
      axisRect()->rect().contains(event->pos())) {
    const int record = RecordNearPixel(event->pos().x());
    if (record >= 0) {
      emit RecordClicked(record);
    }
  }
  pressed_ = false;
}

void ChartPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  QCustomPlot::mouseDoubleClickEvent(event);
  // Runs after the base handler, so it overrides any zoom or drag the double click began.
  ShowAll();
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event) {
  QCustomPlot::mouseMoveEvent(event);
  const bool inside = axisRect()->rect().contains(event->pos());
  // Outside the axis rect the cursor and readout are hidden.
  ShowReadout(inside ? RecordNearPixel(event->pos().x()) : -1);
}

void ChartPlot::leaveEvent(QEvent* event) {
  ShowReadout(-1);
  QCustomPlot::leaveEvent(event);
}

}  // namespace orlin::viewer
