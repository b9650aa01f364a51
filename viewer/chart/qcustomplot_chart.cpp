// SPDX-License-Identifier: MIT
#include "viewer/chart/qcustomplot_chart.h"

#include <QFontMetrics>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "decoding/decimal_separator.h"
#include "decoding/limits.h"
#include "viewer/chart/category_bars.h"
#include "viewer/chart/category_ticker.h"
#include "viewer/chart/chart_caption.h"

namespace orlin {

namespace {

// Implements ChartAdapter on QCustomPlot by storing each adapter call in plain members and marking
// the chart changed. Changed queues one replot, and the beforeReplot hook runs CommitIfNeeded,
// which builds the ticker's spacing, the line's points, the value axis and the key range from
// those members once per batch instead of once per cell. The bars and the ticker are handed
// pointers to values_ and labels_, so those vectors are shared with them for the chart's lifetime.
// Mouse handlers add a zoom clamp, a hover readout and click detection. DrawChannelChart and
// DrawAddedRecords pair the adapter calls with the timestamps the readout shows.
const QColor kBarOutline(31, 78, 121);
const QColor kBarFill(91, 155, 213);
const QColor kLineColour(31, 78, 121);
const QColor kYellowLimit(214, 150, 0);
const QColor kRedLimit(210, 0, 0);

// Zooming in stops at this many categories, where bars are already a tenth of the chart wide.
constexpr double kMinVisibleCategories = 10;
// A press and release closer than this (in pixels, along both axes added) is a click, not a drag.
constexpr int kClickSlop = 5;

// Marks a row without usable data: FitValueAxis skips it, the line shows a gap and the readout
// says "no value".
constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QCustomPlotChart::QCustomPlotChart(QWidget* parent) : QCustomPlot(parent) {
  setToolTip(QStringLiteral("graphical value"));
  setMouseTracking(true);  // the readout follows the mouse without a button held
  // One polyline per graph instead of a line per segment: the line chart has 10,001 points.
  setPlottingHints(plottingHints() | QCP::phFastPolylines);

  // Both series exist from the start; SetChartType only switches which one is visible.
  line_ = addGraph(xAxis, yAxis);
  line_->setLineStyle(QCPGraph::lsLine);
  line_->setAdaptiveSampling(true);
  line_->setPen(
      QPen(kLineColour, PenWidthPixels(kLinePenWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  line_->setSelectable(QCP::stNone);
  line_->setVisible(false);

  bars_ = new CategoryBars(xAxis, yAxis);  // owned by the plot, as every plottable
  bars_->setPen(QPen(kBarOutline));
  bars_->setBrush(kBarFill);
  bars_->SetValues(&values_);

  // The ticker reads the labels through this pointer; the pitch is one text line of the tick label
  // font plus 2 pixels.
  ticker_ = QSharedPointer<CategoryTicker>::create(&labels_, xAxis);
  ticker_->SetLabelPitch(QFontMetrics(xAxis->tickLabelFont()).height() + 2);
  xAxis->setTicker(ticker_);
  xAxis->setSubTicks(false);
  xAxis->setTickLabelRotation(-90);  // upright, read from below, so that times do not overlap
  // Category i spans i - 0.5 to i + 0.5, so even an empty chart gets a range one category wide.
  xAxis->setRange(whole_range_);
  yAxis->setRange(0, 1);

  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  axisRect()->setRangeDrag(Qt::Horizontal);
  axisRect()->setRangeZoom(Qt::Horizontal);
  // Also runs for ranges set by dragging and zooming, which is what holds them inside the records.
  connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &QCustomPlotChart::KeepKeyRangeInside);
  // Every replot, whoever asks for it, first takes over the cells stored since the last one.
  connect(this, &QCustomPlot::beforeReplot, this, [this] { PrepareDrawing(axisRect()->width()); });

  readout_ = new QCPItemText(this);
  readout_->setLayer(QStringLiteral("overlay"));  // its own buffer: a hover redraws only it
  readout_->setClipToAxisRect(true);
  readout_->position->setType(QCPItemPosition::ptAxisRectRatio);
  // Ratio coordinates of the axis rect: (1, 0) is its top right corner, the anchor for the right
  // and top alignment below.
  readout_->position->setCoords(1, 0);
  readout_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
  readout_->setPadding(QMargins(4, 2, 4, 2));
  readout_->setBrush(QColor(255, 255, 255, 230));
  readout_->setPen(QPen(QColor(160, 160, 160)));
  readout_->setSelectable(false);
  readout_->setVisible(false);
}

QCustomPlotChart::~QCustomPlotChart() = default;

void QCustomPlotChart::SetChartType(ChartType type) {
  type_ = type;
  line_->setVisible(type == ChartType::kLine2d);
  bars_->setVisible(type == ChartType::kBar2d);
  Changed();
}

void QCustomPlotChart::SetSeriesPenWidth(int width) {
  pen_width_ = width;
  QPen pen = line_->pen();
  pen.setWidthF(PenWidthPixels(width));
  line_->setPen(pen);
  bars_->SetOutlinePixels(static_cast<int>(std::lround(PenWidthPixels(width))));
  Changed();
}

void QCustomPlotChart::SetAutoCategorySpacing(bool automatic) {
  auto_spacing_ = automatic;
  Changed();
}

void QCustomPlotChart::SetCategoriesPerLabel(std::int16_t categories) {
  per_label_ = categories;
  Changed();
}

void QCustomPlotChart::SetCategoriesPerTick(std::int16_t categories) {
  per_tick_ = categories;
  Changed();
}

// Every old value and label is dropped, the next commit shows all rows, and the readout loses its
// context, because its timestamps belong to the previous rows.
void QCustomPlotChart::SetRowCount(int rows) {
  const auto count = static_cast<std::size_t>(std::max(rows, 0));
  values_.assign(count, kNoData);
  labels_.assign(count, std::string());
  unzoom_needed_ = true;
  readout_channel_ = -1;
  readout_timestamps_.clear();
  readout_timestamp_ends_.clear();
  readout_record_ = -1;
  readout_->setVisible(false);
  Changed();
}

// Only stored; SetCellData and SetRowLabel check the selection against the rows.
void QCustomPlotChart::SelectCell(int row, int column) {
  selected_row_ = row;
  selected_column_ = column;
}

void QCustomPlotChart::SetCellData(std::string_view decimal_text) {
  // One series: a cell outside column 1 or the rows has nowhere to go.
  if (selected_column_ != 1 || selected_row_ < 1 ||
      static_cast<std::size_t>(selected_row_) > values_.size()) {
    return;
  }
  double value = kNoData;
  const char* end = decimal_text.data() + decimal_text.size();
  // Text that is not a whole number, such as "12.5x" (parsing stops before x) or one out of range,
  // leaves the row as NaN.
  const auto result = std::from_chars(decimal_text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) {
    value = kNoData;
  }
  // Row 1 is values_[0].
  values_[static_cast<std::size_t>(selected_row_ - 1)] = value;
  Changed();
}

void QCustomPlotChart::SetRowLabel(std::string_view label) {
  if (selected_row_ < 1 || static_cast<std::size_t>(selected_row_) > labels_.size()) {
    return;
  }
  labels_[static_cast<std::size_t>(selected_row_ - 1)].assign(label);
  Changed();
}

void QCustomPlotChart::SetReadoutContext(int channel, std::span<const TelemetryRecord> records) {
  // A channel outside the table gets -1, so the readout shows no unit and uses the plain decimal
  // form.
  readout_channel_ = (channel >= 0 && channel < kChannelCount) ? channel : -1;
  readout_timestamps_.clear();
  readout_timestamp_ends_.clear();
  readout_timestamp_ends_.reserve(records.size());
  // One string with end offsets instead of a string per record: with 19-character timestamps the
  // ends run 19, 38, 57 and so on.
  for (const TelemetryRecord& record : records) {
    readout_timestamps_ += record.Timestamp;
    readout_timestamp_ends_.push_back(readout_timestamps_.size());
  }
  readout_record_ = -1;
}

void QCustomPlotChart::AddRows(int rows) {
  if (rows <= 0) {
    return;
  }
  // Only a chart showing all rows follows the growth; a zoomed one keeps its range, which the
  // commit then holds inside the new whole range.
  if (xAxis->range() == whole_range_) {
    unzoom_needed_ = true;  // the new whole range, once committed
  }
  // The existing rows keep their values and labels; the new ones start as NaN and empty.
  values_.resize(values_.size() + static_cast<std::size_t>(rows), kNoData);
  labels_.resize(labels_.size() + static_cast<std::size_t>(rows));
  Changed();
}

void QCustomPlotChart::ExtendReadoutContext(std::span<const TelemetryRecord> records) {
  if (readout_channel_ < 0) {
    return;
  }
  // Starts after the timestamps already held, so it assumes the earlier records are the same ones
  // as before.
  for (std::size_t i = readout_timestamp_ends_.size(); i < records.size(); ++i) {
    readout_timestamps_ += records[i].Timestamp;
    readout_timestamp_ends_.push_back(readout_timestamps_.size());
  }
}

void QCustomPlotChart::CommitIfNeeded() {
  if (!commit_needed_) {
    return;
  }
  // Cleared first, so that a Changed during the commit queues a new replot.
  commit_needed_ = false;
  ticker_->SetFixedSpacing(!auto_spacing_, per_label_, per_tick_);
  const auto count = static_cast<int>(values_.size());
  // With no rows the range stays one category wide, so the zoom clamp never works with a zero
  // size.
  whole_range_ = count > 0 ? QCPRange(-0.5, count - 0.5) : QCPRange(-0.5, 0.5);
  if (type_ == ChartType::kLine2d) {
    QVector<QCPGraphData> points(count);
    for (int i = 0; i < count; ++i) {
      const double value = values_[static_cast<std::size_t>(i)];
      // Infinite values become gaps as well, since the axis is fitted only to finite values.
      points[i] = QCPGraphData(i, std::isfinite(value) ? value : kNoData);  // NaN: a gap
    }
    // The keys are 0, 1, 2 in order, so the data can be marked as already sorted.
    line_->data()->set(points, true);
  } else {
    line_->data()->clear();
  }
  const ValueAxisRange values = FitValueAxis(values_);
  yAxis->setRange(values.lower, values.upper);
  // Reads and clears the flag in one step, so a row count unzooms exactly once.
  if (std::exchange(unzoom_needed_, false)) {
    xAxis->setRange(whole_range_);
  } else {
    KeepKeyRangeInside(xAxis->range());
  }
}

void QCustomPlotChart::PrepareDrawing(int plot_width) {
  CommitIfNeeded();
  // A thick antialiased polyline through thousands of points costs five times as much as the
  // rest of the chart, and where several records share a pixel column the line is a band of
  // vertical strokes that antialiasing does not change. It smooths the line once there are
  // fewer records in view than columns, where it is cheap.
  line_->setAntialiased(xAxis->range().size() <= plot_width);
}

void QCustomPlotChart::ShowTitle(const QString& text, const QFont& font) {
  title_ = ShowTitleRow(*this, title_, text, font);
  replot(rpQueuedReplot);
}

// The old lines go first, so repeated calls do not stack them.
void QCustomPlotChart::SetLimitLines(const ChannelLimits* limits) {
  for (QCPItemStraightLine* line : limit_lines_) {
    removeItem(line);
  }
  limit_lines_.clear();
  if (limits != nullptr) {
    const std::pair<double, const QColor*> lines[] = {{limits->red_low, &kRedLimit},
                                                      {limits->yellow_low, &kYellowLimit},
                                                      {limits->yellow_high, &kYellowLimit},
                                                      {limits->red_high, &kRedLimit}};
    for (const auto& [value, colour] : lines) {
      if (!std::isfinite(value)) {
        continue;  // no limit on that side
      }
      auto* line = new QCPItemStraightLine(this);
      line->setPen(QPen(*colour, 1, Qt::DashLine));
      line->setSelectable(false);
      line->setClipToAxisRect(true);
      // Two points at the same value one key unit apart give a horizontal line across the whole
      // plot.
      line->point1->setCoords(0, value);
      line->point2->setCoords(1, value);
      limit_lines_.push_back(line);
    }
  }
  replot(rpQueuedReplot);
}

void QCustomPlotChart::Flush() { replot(); }

void QCustomPlotChart::PrepareForSize(QSize size) {
  // The axis rect's margins taken off give the width the plot will have, which decides the line's
  // antialiasing.
  const QMargins margins = axisRect()->margins();
  PrepareDrawing(size.width() - margins.left() - margins.right());
}

QImage QCustomPlotChart::RenderImage(QSize size) {
  PrepareForSize(size);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QCPPainter painter(&image);
  toPainter(&painter, size.width(), size.height());
  painter.end();
  // The export laid the plot out for its own size; the widget needs its own layout back.
  replot(rpQueuedReplot);
  return image;
}

void QCustomPlotChart::ShowAllRecords() {
  xAxis->setRange(whole_range_);
  replot(rpQueuedReplot);
}

void QCustomPlotChart::ShowRecords(int first, int last) {
  CommitIfNeeded();  // a pending commit would set the range of rows not yet plotted
  xAxis->setRange(first - 0.5, last + 0.5);
  replot(rpQueuedReplot);
}

// Holds the key range inside the records: with 100 categories (-0.5 to 99.5), a zoom to 4
// categories widens to 10 and a drag past the end stops at 99.5. With 5 categories the minimum
// becomes 5, so no zoom in is possible.
void QCustomPlotChart::KeepKeyRangeInside(const QCPRange& range) {
  // setRange below emits rangeChanged again, which would call this function back.
  if (keeping_range_) {
    return;
  }
  const double whole = whole_range_.size();
  const double size = std::clamp(range.size(), std::min(kMinVisibleCategories, whole), whole);
  const double lower = std::clamp(range.lower, whole_range_.lower, whole_range_.upper - size);
  const QCPRange inside(lower, lower + size);
  if (inside != range) {
    keeping_range_ = true;
    xAxis->setRange(inside);
    keeping_range_ = false;
  }
}

double QCustomPlotChart::SeriesPenPixels() const {
  // Bars report the rounded width that SetSeriesPenWidth gave their outline.
  return type_ == ChartType::kLine2d ? line_->pen().widthF()
                                     : static_cast<double>(std::lround(PenWidthPixels(pen_width_)));
}

int QCustomPlotChart::RecordAt(QPointF pos) const {
  if (values_.empty() || !axisRect()->rect().contains(pos.toPoint())) {
    return -1;
  }
  // Rounds the key to the nearest category: 2.49 gives record 2, 2.5 gives record 3.
  const double record = std::floor(xAxis->pixelToCoord(pos.x()) + 0.5);
  return (record >= 0 && record < static_cast<double>(values_.size())) ? static_cast<int>(record)
                                                                       : -1;
}

QString QCustomPlotChart::ReadoutText() const {
  return readout_->visible() ? readout_->text() : QString();
}

std::string_view QCustomPlotChart::ReadoutTimestamp(int record) const {
  const auto index = static_cast<std::size_t>(record);
  if (record < 0 || index >= readout_timestamp_ends_.size()) {
    return {};
  }
  // Each timestamp runs from the previous end (0 for the first) to its own end.
  const std::size_t begin = index == 0 ? 0 : readout_timestamp_ends_[index - 1];
  return std::string_view(readout_timestamps_)
      .substr(begin, readout_timestamp_ends_[index] - begin);
}

void QCustomPlotChart::ShowReadout(int record) {
  // Same record as before: nothing to redraw while the mouse moves within one category.
  if (record == readout_record_) {
    return;
  }
  readout_record_ = record;
  if (record < 0) {
    readout_->setVisible(false);
  } else {
    const double value = values_[static_cast<std::size_t>(record)];
    QString text;
    if (const std::string_view timestamp = ReadoutTimestamp(record); !timestamp.empty()) {
      text = Latin1(timestamp) + QStringLiteral("   ");
    }
    if (std::isnan(value)) {
      text += QStringLiteral("no value");
    } else if (readout_channel_ >= 0 &&
               ChannelTable[static_cast<std::size_t>(readout_channel_)].display ==
                   DisplayRule::kTwoDecimals) {
      // Channels with the two-decimals display rule show the value as the table shows it, with the
      // locale's separator.
      char buffer[kTwoDecimalsMaxChars];
      text += Latin1(std::string_view(buffer, static_cast<std::size_t>(FormatTwoDecimals(
                                                  value, LocaleDecimalSeparator(), buffer))));
    } else {
      char buffer[kDecimalTextMaxChars];
      text += Latin1(DecimalText(value, buffer));  // the plotted number, as the chart got it
    }
    if (readout_channel_ >= 0) {
      const std::string_view unit = ChannelTable[static_cast<std::size_t>(readout_channel_)].unit;
      if (!unit.empty()) {
        text += QLatin1Char(' ') + Latin1(unit);
      }
    }
    readout_->setText(text);
    readout_->setVisible(true);
  }
  // Only the overlay layer is redrawn, not the series under it.
  readout_->layer()->replot();
}

void QCustomPlotChart::mousePressEvent(QMouseEvent* event) {
  press_pos_ = event->pos();
  // Only a left press inside a record can become a click.
  press_record_ = event->button() == Qt::LeftButton ? RecordAt(event->position()) : -1;
  QCustomPlot::mousePressEvent(event);
}

void QCustomPlotChart::mouseReleaseEvent(QMouseEvent* event) {
  QCustomPlot::mouseReleaseEvent(event);
  // The pending press is cleared whatever happens, so a later release cannot reuse it.
  const int pressed = std::exchange(press_record_, -1);
  // A movement of 3 and 1 pixels adds up to 4 and still counts as a click; 5 is a drag.
  if (event->button() == Qt::LeftButton && pressed >= 0 &&
      (event->pos() - press_pos_).manhattanLength() < kClickSlop) {
    emit RecordClicked(pressed);
  }
}

void QCustomPlotChart::mouseDoubleClickEvent(QMouseEvent* event) {
  QCustomPlot::mouseDoubleClickEvent(event);
  // The first click of the pair has been a click already; the second one is not another.
  press_record_ = -1;
  if (event->button() == Qt::LeftButton) {
    ShowAllRecords();
  }
}

void QCustomPlotChart::mouseMoveEvent(QMouseEvent* event) {
  QCustomPlot::mouseMoveEvent(event);
  ShowReadout(RecordAt(event->position()));
}

void QCustomPlotChart::leaveEvent(QEvent* event) {
  ShowReadout(-1);
  QCustomPlot::leaveEvent(event);
}

std::string DrawChannelChart(QCustomPlotChart& chart, const RecordTable& table, int channel,
                             bool bars, bool all_days) {
  std::string time_span = DrawChart(chart, table, channel, bars, all_days);
  chart.SetReadoutContext(channel, LoadedRecords(table));
  return time_span;
}

std::string DrawAddedRecords(QCustomPlotChart& chart, const RecordTable& table, int first,
                             int channel, bool all_days) {
  const std::span<const TelemetryRecord> records = LoadedRecords(table);
  // A table that has shrunk gives a negative difference, which AddRows ignores.
  chart.AddRows(static_cast<int>(records.size()) - chart.RowCount());
  std::string time_span = DrawAddedRows(
      chart, records, static_cast<std::size_t>(std::max(first, 0)), channel, all_days);
  chart.ExtendReadoutContext(records);
  return time_span;
}

}  // namespace orlin
