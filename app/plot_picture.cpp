// SPDX-License-Identifier: MIT
#include "app/plot_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/record_positions.h"
#include "decoding/passes.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart/chart_palette.h"
#include "viewer/chart/draw_chart.h"

namespace orlin {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

bool Exact(const DoublingBins& bins) { return bins.BinWidth() <= 1; }

// Rows a bin gives: one while every record has its own bin; else its two extremes, and for a thick
// line a row without a value after them. That row breaks the line into a short stroke a column:
// the same band, but one polyline up and down every column crosses its own outline thousands of
// times, and filling that costs about a second.
std::size_t RowsPerBin(const DoublingBins& bins, bool thick_line) {
  return Exact(bins) ? 1 : (thick_line ? 3 : 2);
}

// The rows of one channel as the category chart takes them (see DrawBinnedChannel). Bars rise
// from the bottom of the axis, so a bin's bars are its maximum twice: a bar to the minimum would
// leave a notch where it has a column to itself. Only the bin of the lowest value gives it, for
// the axis to reach down to it.
std::vector<double> RowValues(const DoublingBins& bins, int channel, bool thick_line, bool bars) {
  std::vector<double> rows;
  const bool exact = Exact(bins);
  int lowest = -1;
  for (int i = 0; bars && i < bins.Size(); ++i) {
    const PlotBin& bin = bins.Bin(channel, i);
    if (bin.column.count > 0 &&
        (lowest < 0 || bin.column.min < bins.Bin(channel, lowest).column.min)) {
      lowest = i;
    }
  }
  rows.reserve(static_cast<std::size_t>(bins.Size()) * RowsPerBin(bins, thick_line));
  for (int i = 0; i < bins.Size(); ++i) {
    const PlotBin& bin = bins.Bin(channel, i);
    if (exact) {
      rows.push_back(bin.column.count > 0 ? bin.first_value : kNoValue);
    } else if (bin.column.count == 0) {
      rows.insert(rows.end(), RowsPerBin(bins, thick_line), kNoValue);
    } else {
      const double low = bars && i != lowest ? bin.column.max : bin.column.min;
      rows.push_back(bin.min_before_max ? low : bin.column.max);
      rows.push_back(bin.min_before_max ? bin.column.max : low);
      if (thick_line) {
        rows.push_back(kNoValue);
      }
    }
  }
  return rows;
}

std::vector<std::string> RowLabels(const DoublingBins& bins, bool all_days, bool thick_line) {
  std::vector<std::string> labels;
  const std::size_t per_bin = RowsPerBin(bins, thick_line);
  for (int i = 0; i < bins.Size(); ++i) {
    labels.insert(labels.end(), per_bin, std::string(CategoryLabel(bins.Label(i), all_days)));
  }
  return labels;
}

// Where each pass lies when the gaps are collapsed: passes one after the other, each gap
// 1/200 of the passes' summed length wide, at least a second, as the chart window lays them out.
class CollapsedTimes {
 public:
  explicit CollapsedTimes(std::vector<PlotRecords::Pass> passes) : passes_(std::move(passes)) {
    double total = 0;
    for (const PlotRecords::Pass& pass : passes_) {
      total += pass.end - pass.begin;
    }
    gap_ = std::max(1.0, total / 200);
    double key = 0;
    for (const PlotRecords::Pass& pass : passes_) {
      offsets_.push_back(key);
      key += pass.end - pass.begin + gap_;
    }
  }
  [[nodiscard]] double Gap() const { return gap_; }
  [[nodiscard]] double Offset(std::size_t pass) const { return offsets_[pass]; }
  [[nodiscard]] double KeyOf(double time) const {
    const std::size_t pass = PassAt(time);
    if (pass >= passes_.size()) {
      return kNoValue;
    }
    return offsets_[pass] +
           std::clamp(time - passes_[pass].begin, 0.0, passes_[pass].end - passes_[pass].begin);
  }
  [[nodiscard]] double TimeAt(double key) const {
    const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), key);
    if (after == offsets_.begin()) {
      return passes_.empty() ? kNoValue : passes_.front().begin;
    }
    const auto pass = static_cast<std::size_t>(after - offsets_.begin() - 1);
    return std::min(passes_[pass].begin + (key - offsets_[pass]), passes_[pass].end);
  }

 private:
  [[nodiscard]] std::size_t PassAt(double time) const {
    const auto after =
        std::upper_bound(passes_.begin(), passes_.end(), time,
                         [](double t, const PlotRecords::Pass& pass) { return t < pass.begin; });
    return after == passes_.begin() ? 0 : static_cast<std::size_t>(after - passes_.begin() - 1);
  }

  std::vector<PlotRecords::Pass> passes_;  // its own: the axis ticker keeps it past the drawing
  std::vector<double> offsets_;
  double gap_ = 1;
};

// A line through the bins of one channel at their times: first value, the extremes in their
// order, last value; broken wherever the records between two bins are a pass gap apart.
QVector<QCPGraphData> TimePoints(const DoublingBins& bins, int channel,
                                 const std::function<double(double)>& key_of) {
  QVector<QCPGraphData> points;
  double last_time = kNoValue;
  for (int i = 0; i < bins.Size(); ++i) {
    const PlotBin& bin = bins.Bin(channel, i);
    if (bin.column.count == 0) {
      continue;
    }
    const double first = bin.column.first_x;
    const double last = bin.column.last_x;
    if (!std::isnan(last_time) && (first - last_time > kDefaultPassGap || first < last_time)) {
      points.append(QCPGraphData((key_of(last_time) + key_of(first)) / 2, kNoValue));
    }
    points.append(QCPGraphData(key_of(first), bin.first_value));
    if (bin.column.count > 2) {
      const double middle = (key_of(first) + key_of(last)) / 2;
      points.append(QCPGraphData(middle, bin.min_before_max ? bin.column.min : bin.column.max));
      points.append(QCPGraphData(middle, bin.min_before_max ? bin.column.max : bin.column.min));
    }
    if (bin.column.count > 1) {
      points.append(QCPGraphData(key_of(last), bin.last_value));
    }
    last_time = last;
  }
  return points;
}

const ChannelLimits* LimitsOf(const Limits& limits, int channel) {
  for (const ChannelLimits& one : limits.channels) {
    if (one.channel == channel) {
      return &one;
    }
  }
  return nullptr;
}

// A mark for each extreme of a bin that is beyond `limits`, at the key `key_of_bin` gives it.
std::vector<LimitMark> LimitMarks(const DoublingBins& bins, int index, const ChannelLimits& limits,
                                  const std::function<double(int)>& key_of_bin) {
  std::vector<LimitMark> marks;
  for (int i = 0; i < bins.Size(); ++i) {
    const PlotBin& bin = bins.Bin(index, i);
    if (bin.column.count == 0) {
      continue;
    }
    const double extremes[] = {bin.column.min, bin.column.max};
    for (const double value : extremes) {
      const std::optional<LimitState> state = limits.StateOf(value);
      if (state && *state != LimitState::kGreen) {
        marks.push_back({key_of_bin(i), value, *state});
      }
      if (bin.column.count == 1 || bin.column.max == bin.column.min) {
        break;  // one value: one mark
      }
    }
  }
  return marks;
}

// The key of a bin on a chart of rows: its row, or the middle of its rows.
std::function<double(int)> RowKeyOfBin(const DoublingBins& bins, bool thick_line) {
  const auto per_bin = static_cast<double>(RowsPerBin(bins, thick_line));
  const double middle = Exact(bins) ? 0 : 0.5;
  return [per_bin, middle](int bin) { return bin * per_bin + middle; };
}

}  // namespace

void ShowBinnedLimits(QCustomPlot& chart, const PlotRecords& records, bool bars,
                      const Limits& limits) {
  const ChannelLimits* channel_limits = LimitsOf(limits, records.Channels().front());
  if (channel_limits != nullptr) {
    const DoublingBins& bins = records.Bins();
    ShowLimits(chart, chart.yAxis, *channel_limits,
               LimitMarks(bins, 0, *channel_limits, RowKeyOfBin(bins, !bars)));
  }
}

void DrawBinnedChannel(ChartAdapter& chart, const PlotRecords& records, bool bars, bool all_days) {
  const DoublingBins& bins = records.Bins();
  const std::vector<double> values = RowValues(bins, 0, !bars, bars);
  const std::vector<std::string> labels = RowLabels(bins, all_days, !bars);
  const auto count = static_cast<std::int32_t>(values.size());
  chart.SetChartType(bars ? ChartType::kBar2d : ChartType::kLine2d);
  chart.SetSeriesPenWidth(bars ? kBarPenWidth : kLinePenWidth);
  SetCategorySpacing(chart, count);
  chart.SetRowCount(count);
  char buffer[kDecimalTextMaxChars];
  for (std::int32_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::size_t>(i);
    chart.SelectCell(i + 1, 1);
    chart.SetCellData(DecimalText(values[row], buffer));
    chart.SetRowLabel(labels[row]);
  }
}

void DrawSeries(SeriesPicture& picture, const PlotRecords& records, PlotKeys keys, bool all_days,
                const Limits& limits) {
  const DoublingBins& bins = records.Bins();
  // The bins lie in time order whatever order the logs came in, so the passes are laid out in
  // time order too: logs given out of order, or a clock set back, still put every record on
  // its own pass.
  std::vector<PlotRecords::Pass> passes = records.Passes();
  std::stable_sort(
      passes.begin(), passes.end(),
      [](const PlotRecords::Pass& a, const PlotRecords::Pass& b) { return a.begin < b.begin; });
  const CollapsedTimes collapsed(passes);
  std::function<double(double)> key_of = [](double time) { return time; };
  if (keys == PlotKeys::kCollapsed) {
    key_of = [&collapsed](double time) { return collapsed.KeyOf(time); };
  }
  std::vector<SeriesPicture::Series> series;
  for (std::size_t i = 0; i < records.Channels().size(); ++i) {
    const int channel = records.Channels()[i];
    SeriesPicture::Series one;
    one.name = ChartCaption(channel);
    one.unit = std::string(ChannelTable[static_cast<std::size_t>(channel)].unit);
    one.colour = ChannelPalette()[i % ChannelPalette().size()];
    if (keys == PlotKeys::kRecords) {
      const std::vector<double> values = RowValues(bins, static_cast<int>(i), false, false);
      for (std::size_t row = 0; row < values.size(); ++row) {
        one.points.append(QCPGraphData(static_cast<double>(row), values[row]));
      }
    } else {
      one.points = TimePoints(bins, static_cast<int>(i), key_of);
    }
    series.push_back(std::move(one));
  }
  picture.SetSeries(series);
  for (std::size_t i = 0; i < records.Channels().size(); ++i) {
    const ChannelLimits* channel_limits = LimitsOf(limits, records.Channels()[i]);
    if (channel_limits == nullptr) {
      continue;
    }
    std::function<double(int)> key_of_bin = RowKeyOfBin(bins, false);
    if (keys != PlotKeys::kRecords) {
      key_of_bin = [&bins, &key_of, nth = static_cast<int>(i)](int bin) {
        const auto& column = bins.Bin(nth, bin).column;
        return key_of((column.first_x + column.last_x) / 2);
      };
    }
    ShowLimits(picture, picture.graph(static_cast<int>(i))->valueAxis(), *channel_limits,
               LimitMarks(bins, static_cast<int>(i), *channel_limits, key_of_bin));
  }
  if (keys == PlotKeys::kRecords) {
    std::vector<std::string> labels = RowLabels(bins, all_days, false);
    const auto spacing = FixedCategorySpacing(static_cast<std::int32_t>(labels.size()));
    picture.SetRowKeys(std::move(labels), spacing ? *spacing : 0);
    return;
  }
  if (passes.empty()) {
    picture.SetTimeKeys(0, 1);
    return;
  }
  const double first_time = passes.front().begin;
  const double last_time = passes.back().end;
  std::vector<SeriesPicture::KeySpan> shaded;
  std::vector<SeriesPicture::GapMarker> markers;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    if (i % 2 == 1) {
      shaded.push_back({key_of(passes[i].begin), key_of(passes[i].end)});
    }
    if (keys == PlotKeys::kCollapsed && i + 1 < passes.size()) {
      const double key =
          collapsed.Offset(i) + (passes[i].end - passes[i].begin) + collapsed.Gap() / 2;
      markers.push_back(
          {key, QString::fromStdString(analysis::GapText(passes[i + 1].begin - passes[i].end))});
    }
  }
  picture.SetBackdrop(std::move(shaded), std::move(markers));
  if (keys == PlotKeys::kTime) {
    picture.SetTimeKeys(first_time, last_time);
  } else {
    const double last_key =
        collapsed.Offset(passes.size() - 1) + (passes.back().end - passes.back().begin);
    picture.SetMappedTimeKeys(
        0, last_key, [collapsed](double key) { return collapsed.TimeAt(key); },
        last_time - first_time);
  }
}

}  // namespace orlin
