// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/range_statistics.h"
#include "analysis/record_positions.h"
#include "decoding/limits.h"
#include "decoding/telemetry_record.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTableWidget;

namespace orlin::viewer {

class ChartPlot;
class Session;

// The "Chart" window: up to six channels of the loaded records on one chart for analysis, with
// the statistics of the records in view under it. It blocks nothing; it follows the session as
// the main window's chart does (a load shows the new records, following adds to them) while it
// is open, and the main window moves its grid to the record a click on the chart names. Its size
// and place are the user's, kept in QSettings.
class ChartWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxChannels = 6;

  // `table` outlives the window; `sources` names the files the records come from, which a
  // picture may not replace. Shows `channel` (0..43) first.
  ChartWindow(const RecordTable& table, int channel, std::function<QStringList()> sources,
              QWidget* parent = nullptr);
  // Over the session's records, following its loads and appends, with its channel limits as
  // bands across each shown channel's value axis and marks on the values beyond them.
  ChartWindow(const Session& session, int channel, QWidget* parent = nullptr);
  ~ChartWindow() override;

  // The table now holds other records: all of them in view.
  void ShowLoadedRecords();
  // The table holds new records from `first` on.
  void ShowAddedRecords(int first);

  // Adds `channel` to the chart; false, changing nothing, when it is shown already or six are.
  bool AddChannel(int channel);
  // The chart may show no channel at all: the passes and the time axis still tell something.
  void RemoveChannel(int channel);
  [[nodiscard]] std::vector<int> ShownChannels() const;
  void SetMode(analysis::XMode mode);

  // Writes the chart at the window's size: PNG, or SVG when the name ends in ".svg". Returns
  // the reason on failure; nothing is written then.
  [[nodiscard]] std::optional<QString> SavePicture(const QString& path);
  // The records in view as tab-separated lines: time first, then each shown channel.
  [[nodiscard]] QString VisibleDataText() const;
  // The statistics of each shown channel over the records in view, in the order shown.
  [[nodiscard]] std::vector<analysis::RangeStatistics> VisibleStatistics() const;

  [[nodiscard]] ChartPlot* Plot() const { return plot_; }
  [[nodiscard]] QListWidget* ChannelList() const { return channel_list_; }
  [[nodiscard]] QTableWidget* StatisticsTable() const { return statistics_; }

 signals:
  // A click on the chart: the record nearest to it.
  void RecordChosen(int index);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ChannelItemChanged(QListWidgetItem* item);
  void ApplyChannels();
  void ShowLimits();
  void RefreshStatistics();
  void SavePictureClicked();
  void Place();
  void RememberPlace();

  const RecordTable& table_;
  const Limits* limits_ = nullptr;  // the session's; none over a bare table
  std::function<QStringList()> sources_;
  std::vector<int> channels_;  // in the order added
  std::vector<int> colours_;   // index into the palette, by channel shown
  ChartPlot* plot_ = nullptr;
  QListWidget* channel_list_ = nullptr;
  QComboBox* mode_box_ = nullptr;
  QTableWidget* statistics_ = nullptr;
  QLabel* status_ = nullptr;
  bool placed_ = false;
  // Hidden, it draws nothing: it shows the records anew when it is opened again.
  bool stale_ = false;
  bool updating_list_ = false;
};

}  // namespace orlin::viewer
