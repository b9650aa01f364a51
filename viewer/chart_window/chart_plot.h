// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QString>
#include <vector>

#include "analysis/record_positions.h"
#include "analysis/time_segments.h"
#include "decoding/telemetry_record.h"
#include "viewer/chart_window/plot_backdrop.h"

namespace orlin::viewer {

class ChannelSeries;

// The chart of the Chart window: up to six channels over the records of a table, against time
// (lines broken between passes, passes shaded in turn), against time with the gaps collapsed,
// or record by record. Channels of one unit share a value axis; the first unit's is on the left,
// the second's on the right, and so on in turn. Every change of the view draws the records in
// view again: as they are while they are fewer than the pixel columns, else as each column's
// band from minimum to maximum with the line of its means.
//
// The wheel zooms the x axis and dragging pans it; a double-click shows all records; the mouse
// shows a cursor and a readout of the record under it; a click emits RecordClicked.
class ChartPlot final : public QCustomPlot {
  Q_OBJECT

 public:
  struct Channel {
    int channel;  // 0..43
    QColor colour;
  };

  explicit ChartPlot(QWidget* parent = nullptr);
  ~ChartPlot() override;

  // The records of `table` now loaded, drawn anew with all in view.
  void ShowRecords(const RecordTable& table);
  // The records of `table` from `first` on, added to those shown, which must be those before
  // `first` (else it shows all anew). A view that showed all goes on showing all.
  void AddRecords(const RecordTable& table, int first);
  void SetChannels(const std::vector<Channel>& channels);
  void SetMode(analysis::XMode mode);
  // Every record in view.
  void ShowAll();
  // Bands across the value axis of `channel`, from low to high, when it is shown: the place for a
  // channel's limits. Pairs of low and high; drawn until the channels change.
  void SetChannelBands(int channel, const std::vector<std::pair<double, double>>& bands,
                       const QColor& colour);

  // The records whose key is in view, in record order.
  [[nodiscard]] std::vector<int> RecordsInView() const;
  [[nodiscard]] const analysis::RecordPositions& Positions() const { return positions_; }
  [[nodiscard]] const std::vector<Channel>& Channels() const { return channels_; }
  // The value axis of a shown channel, else nullptr.
  [[nodiscard]] QCPAxis* ValueAxisOf(int channel) const;
  [[nodiscard]] ChannelSeries* SeriesOf(int channel) const;
  [[nodiscard]] int RecordCount() const { return static_cast<int>(positions_.keys.size()); }
  // The record nearest to pixel column `x`, or -1.
  [[nodiscard]] int RecordNearPixel(double x) const;
  // The readout's text; empty while the mouse is over no record.
  [[nodiscard]] QString ReadoutText() const;
  // Builds what the view shows now, if anything changed, and replots at once.
  void Flush();

 signals:
  void RecordClicked(int record_index);
  // What the view shows was built again, before it is drawn: after a zoom, a pan, new records,
  // other channels or another mode.
  void ViewChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void LayOut();
  void BuildAxes();
  void PrepareDrawing();
  void BuildSeries(ChannelSeries& series, int channel, const QCPRange& view, int columns,
                   bool dense) const;
  void BuildBackdrop();
  void RescaleValueAxes(const QCPRange& view);
  void KeepRangeInside(const QCPRange& range);
  [[nodiscard]] QCPRange WholeRange() const;
  void ShowReadout(int record);
  void Changed();

  const RecordTable* table_ = nullptr;
  std::vector<double> times_;
  analysis::TimeSegmenter segmenter_;
  analysis::RecordPositions positions_;
  analysis::XMode mode_ = analysis::XMode::kTime;
  std::vector<Channel> channels_;
  std::vector<ChannelSeries*> series_;
  std::vector<QCPAxis*> value_axes_;  // by unit, in the order the units first appear
  std::vector<ValueBand> bands_;

  bool dirty_ = true;
  bool keeping_range_ = false;
  QCPRange built_range_;
  int built_width_ = -1;

  PlotBackdrop* backdrop_ = nullptr;
  QSharedPointer<QCPAxisTickerDateTime> time_ticker_;
  QSharedPointer<QCPAxisTicker> mapped_ticker_;  // labels keys as the times they stand for
  QString time_format_;                          // of every time label, for the view's span
  QCPItemStraightLine* cursor_ = nullptr;
  QCPItemText* readout_ = nullptr;
  int readout_record_ = -1;
  QPoint press_pos_;
  bool pressed_ = false;
};

// The form of time labels for a view `span_seconds` wide: dates over days, dates with hours over
// hours, times to the second below.
[[nodiscard]] QString TimeLabelFormat(double span_seconds);

}  // namespace orlin::viewer
