// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/chart/chart_adapter.h"
#include "viewer/chart/draw_chart.h"
#include "decoding/telemetry_record.h"

namespace orlin {

class CategoryBars;
struct ChannelLimits;
class CategoryTicker;

// The chart of the main window, on QCustomPlot: one series over the records, as bars or a line,
// with the records' times as upright category labels.
//
// Filling it is cheap: the adapter's operations only store into vectors, and the plot is
// rebuilt and drawn once, on the next turn of the event loop (or at once by Flush() or
// RenderImage()), not once per cell.
//
// Beyond the adapter, for reading a chart of thousands of records: the mouse wheel zooms the
// time axis and dragging pans it, a double-click shows all records again, and a new row count
// (every DrawChart) starts unzoomed; the record under the mouse is read out in the top right
// corner; and a click on a record emits RecordClicked.
class QCustomPlotChart : public QCustomPlot, public ChartAdapter {
  Q_OBJECT

 public:
  // The chart's size in the window: 10815 x 4215 twips.
  static constexpr QSize kDefaultSize{721, 281};

  explicit QCustomPlotChart(QWidget* parent = nullptr);
  ~QCustomPlotChart() override;

  void SetChartType(ChartType type) override;
  void SetSeriesPenWidth(int width) override;
  void SetAutoCategorySpacing(bool automatic) override;
  void SetCategoriesPerLabel(std::int16_t categories) override;
  void SetCategoriesPerTick(std::int16_t categories) override;
  void SetRowCount(int rows) override;
  void SelectCell(int row, int column) override;
  void SetCellData(std::string_view decimal_text) override;
  void SetRowLabel(std::string_view label) override;

  // What the readout needs beyond the plotted values: the channel (for its unit and number
  // format) and each row's full timestamp. Give it after DrawChart: a new row count drops the
  // previous one, so a readout never pairs new values with old times.
  void SetReadoutContext(int channel, std::span<const TelemetryRecord> records);

  // Lines of `text` (separated by "\n") above the plot, left-aligned in `font`: for a picture that
  // is seen away from the window, whose frame and labels tell what the chart shows. The plot
  // keeps the rest of the height; a title too wide for the chart is cut at its right edge, so the
  // chart keeps its width.
  void ShowTitle(const QString& text, const QFont& font);
  // For records appended while a log grows: `rows` more rows, empty as SetRowCount's, after the
  // rows there are. Unlike a new row count it keeps the zoom; a chart that showed every row
  // goes on showing every row. The readout keeps its context, which ExtendReadoutContext
  // brings up to the new rows.
  void AddRows(int rows);
  // The timestamps of the records past those the readout has, when it has a context:
  // `records` are the records of all rows.
  void ExtendReadoutContext(std::span<const TelemetryRecord> records);
  [[nodiscard]] int RowCount() const { return static_cast<int>(values_.size()); }

  // Thin dashed lines across the plot at each limit of `limits`, yellow and red; nullptr, for a
  // channel without limits, takes them away. The value axis stays fitted to the values, so a
  // limit far from them is off the chart rather than squeezing them flat.
  void SetLimitLines(const ChannelLimits* limits);

  // Builds the plot from the stored cells, if they changed, and replots now.
  void Flush();
  // The chart drawn into a new image of `size`, for saving without a screen.
  [[nodiscard]] QImage RenderImage(QSize size);
  // Takes over the stored cells for a drawing of `size` by the caller's own painter (an SVG).
  void PrepareForSize(QSize size);
  // Shows all records: the double-click.
  void ShowAllRecords();
  // Zooms to records `first` to `last` (0-based), or as many around them as a zoom shows at least.
  void ShowRecords(int first, int last);

  [[nodiscard]] ChartType chart_type() const { return type_; }
  // The pen of series 1 as drawn, in pixels.
  [[nodiscard]] double SeriesPenPixels() const;
  // The readout's text; empty while no record is under the mouse.
  [[nodiscard]] QString ReadoutText() const;
  // Index (0-based) of the record whose category contains `pos`, or -1.
  [[nodiscard]] int RecordAt(QPointF pos) const;

 signals:
  // A click (press and release without dragging) on the category of a record.
  void RecordClicked(int record_index);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Changed() {
    if (!commit_needed_) {
      commit_needed_ = true;
      replot(rpQueuedReplot);
    }
  }
  void CommitIfNeeded();
  // Before every drawing of the plot, `plot_width` pixels wide.
  void PrepareDrawing(int plot_width);
  void KeepKeyRangeInside(const QCPRange& range);
  void ShowReadout(int record);
  [[nodiscard]] std::string_view ReadoutTimestamp(int record) const;

  ChartType type_ = ChartType::kBar2d;
  int pen_width_ = 1;
  bool auto_spacing_ = true;
  int per_label_ = 1;
  int per_tick_ = 1;
  int selected_row_ = 0;
  int selected_column_ = 0;
  std::vector<double> values_;  // by row - 1; NaN where a row has no data
  std::vector<std::string> labels_;
  bool commit_needed_ = false;
  bool unzoom_needed_ = false;
  QCPRange whole_range_{-0.5, 0.5};  // all categories, as last committed
  bool keeping_range_ = false;

  QCPGraph* line_ = nullptr;
  CategoryBars* bars_ = nullptr;
  QSharedPointer<CategoryTicker> ticker_;
  QCPTextElement* title_ = nullptr;
  QCPItemText* readout_ = nullptr;
  std::vector<QCPItemStraightLine*> limit_lines_;
  int readout_record_ = -1;
  int readout_channel_ = -1;
  std::string readout_timestamps_;  // the timestamps back to back, ending where ..._ends_ say
  std::vector<std::size_t> readout_timestamp_ends_;

  QPoint press_pos_;
  int press_record_ = -1;
};

// DrawChart on the window's chart, followed by the readout's context. Returns the text for the
// time span label.
std::string DrawChannelChart(QCustomPlotChart& chart, const RecordTable& table, int channel,
                             bool bars, bool all_days);

// The loaded records from `first` on, added to the chart of those before them that
// DrawChannelChart drew, keeping its zoom; one replot follows, as after DrawChannelChart.
// Returns the text for the time span label.
std::string DrawAddedRecords(QCustomPlotChart& chart, const RecordTable& table, int first,
                             int channel, bool all_days);

}  // namespace orlin
