// SPDX-License-Identifier: MIT
// The Chart window, offscreen, over the largest table (10,001 generated records over 3 days) with
// six channels on the time axis:
//
// Show: the window made, its channels added, shown and drawn once (the command's whole cost).
// ZoomStep: one wheel step's worth of zoom, in and out in turn, with the view's statistics
//   worked out again and the chart drawn.
// FollowAppend: one record added to the table, as following adds it, and the chart drawn.
// Statistics: the statistics of six channels over all records in view, alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "analysis/range_statistics.h"
#include "decoding/log_reader.h"
#include "tools/log_generator.h"
#include "viewer/chart_window/chart_plot.h"
#include "viewer/chart_window/chart_window.h"

namespace {

using orlin::viewer::ChartPlot;
using orlin::viewer::ChartWindow;

constexpr int kChannels[] = {9, 1, 2, 4, 22, 26};

class NoDays final : public orlin::DaySink {
 public:
  void AddDay(const std::string& /*day*/) override {}
};

orlin::RecordTable& LargestTable() {
  static orlin::RecordTable table = [] {
    orlin::genlog::GeneratorOptions options;
    options.lines = orlin::kRecordSlots;
    options.days = 3;
    orlin::RecordTable t;
    NoDays days;
    (void)orlin::DecodeLogText(orlin::genlog::GenerateLog(options), t, days);
    return t;
  }();
  return table;
}

std::unique_ptr<ChartWindow> ShownWindow(const orlin::RecordTable& table) {
  auto window = std::make_unique<ChartWindow>(table, kChannels[0], [] { return QStringList(); });
  for (const int channel : kChannels) {
    window->AddChannel(channel);
  }
  window->show();
  window->Plot()->Flush();
  return window;
}

void Show(benchmark::State& state) {
  const orlin::RecordTable& table = LargestTable();
  for ([[maybe_unused]] auto _ : state) {
    std::unique_ptr<ChartWindow> window = ShownWindow(table);
    QCoreApplication::processEvents();  // the first paint of the whole window
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["records"] = table.RecordCount;
}
BENCHMARK(Show)->Unit(benchmark::kMillisecond);

void ZoomStep(benchmark::State& state) {
  const std::unique_ptr<ChartWindow> window = ShownWindow(LargestTable());
  ChartPlot* plot = window->Plot();
  const QCPRange whole = plot->xAxis->range();
  bool in = true;
  for ([[maybe_unused]] auto _ : state) {
    // The wheel's factor at one notch, about the middle; a fifth of the span in.
    plot->xAxis->scaleRange(in ? 0.85 : 1 / 0.85, whole.center());
    plot->Flush();
    in = !in;
  }
}
BENCHMARK(ZoomStep)->Unit(benchmark::kMillisecond);

void FollowAppend(benchmark::State& state) {
  orlin::RecordTable& table = LargestTable();
  const int count = table.RecordCount;
  table.RecordCount = count - 1;
  const std::unique_ptr<ChartWindow> window = ShownWindow(table);
  for ([[maybe_unused]] auto _ : state) {
    table.RecordCount = count;
    window->ShowAddedRecords(count - 1);
    window->Plot()->Flush();
    state.PauseTiming();
    table.RecordCount = count - 1;
    window->ShowLoadedRecords();
    window->Plot()->Flush();
    state.ResumeTiming();
  }
  table.RecordCount = count;
}
BENCHMARK(FollowAppend)->Unit(benchmark::kMillisecond);

void Statistics(benchmark::State& state) {
  const std::unique_ptr<ChartWindow> window = ShownWindow(LargestTable());
  for ([[maybe_unused]] auto _ : state) {
    benchmark::DoNotOptimize(window->VisibleStatistics());
  }
}
BENCHMARK(Statistics)->Unit(benchmark::kMillisecond);

// The floor: the same statistics straight over the records, without finding those in view.
void StatisticsOverRecords(benchmark::State& state) {
  const orlin::RecordTable& table = LargestTable();
  const std::span records(table.records.data(), static_cast<std::size_t>(table.RecordCount));
  for ([[maybe_unused]] auto _ : state) {
    for (const int channel : kChannels) {
      benchmark::DoNotOptimize(orlin::analysis::ChannelStatistics(records, channel));
    }
  }
}
BENCHMARK(StatisticsOverRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
