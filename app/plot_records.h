// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/time_segments.h"
#include "app/plot_bins.h"
#include "decoding/record_stream.h"

namespace orlin {

// What the plotter's x axis measures.
enum class PlotKeys : std::uint8_t {
  kRecords,    // one step per record, labelled with its day or time: the main window's chart
  kTime,       // the records at their times
  kCollapsed,  // the passes side by side, each gap a thin marker
};

// Seconds since 1970 (UTC) of a time as a log's timestamp field writes it, "YYYYMMDDhhmmss", or
// as the records show it, "YYYY-MM-DD HH:MM:SS"; nullopt for anything else.
[[nodiscard]] std::optional<double> PlotTimeSeconds(std::string_view text);

// The records of the logs as the plotter keeps them: binned as they arrive, so that memory stays
// the same whatever the logs hold. Records outside [from, to] (a record without a readable time
// when either is given) are passed over.
class PlotRecords final : public RecordSink {
 public:
  struct Pass {
    double begin;
    double end;
  };
  // The bins of the largest picture: twice its width, so that every pixel column gets at least
  // one bin of its own even after a doubling halved them.
  static constexpr int kBins = 16384;

  PlotRecords(std::vector<int> channels, PlotKeys keys, std::optional<double> from,
              std::optional<double> to);

  TelemetryRecord* Slot(long /*number*/) override { return &record_; }
  bool Add(const TelemetryRecord& record, const RawCounts& counts, long number) override;

  [[nodiscard]] const DoublingBins& Bins() const { return bins_; }
  // Fewer bins for a picture `columns` pixels wide: at most two a column. The main window's chart
  // keeps a bin per record while it has one, so that it draws the picture it always drew.
  void FitBinsTo(int columns);
  [[nodiscard]] const std::vector<int>& Channels() const { return channels_; }
  [[nodiscard]] long Count() const { return count_; }
  // "time span: first->last" of the plotted records, as the main window's label says it.
  [[nodiscard]] std::string TimeSpan() const;
  // The passes (records split where a line would break) with their first and last times.
  [[nodiscard]] const std::vector<Pass>& Passes() const { return passes_; }

 private:
  std::vector<int> channels_;
  PlotKeys keys_;
  std::optional<double> from_;
  std::optional<double> to_;
  DoublingBins bins_;
  analysis::TimeSegmenter segmenter_;
  std::vector<Pass> passes_;
  long count_ = 0;
  std::string first_timestamp_;
  std::string last_timestamp_;
  TelemetryRecord record_;
};

}  // namespace orlin
