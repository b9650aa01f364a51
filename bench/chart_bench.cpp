// SPDX-License-Identifier: MIT
// Selecting a channel on the largest log: DrawChart through the window's chart and the repaint
// of the chart into an image of its size, in bar and in line mode, against a floor that only
// paints the same values as one polyline. The window's selection step adds a caption, a colour
// change of two value boxes and a label text to this, a few widget updates.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPointF>
#include <memory>
#include <vector>

#include "tools/log_generator.h"
#include "decoding/log_reader.h"
#include "bench/polyline_floor.h"
#include "viewer/chart/qcustomplot_chart.h"

namespace {

constexpr int kChannel = 9;  // the channel every load selects

class NoDays : public orlin::DaySink {
 public:
  void AddDay(const std::string& /*day*/) override {}
};

const orlin::RecordTable& LargestLoad() {
  static const auto table = [] {
    orlin::genlog::GeneratorOptions options;
    options.lines = orlin::kRecordSlots;
    options.days = 2;
    const std::string log = orlin::genlog::GenerateLog(options);
    auto loaded = std::make_unique<orlin::RecordTable>();
    NoDays days;
    if (orlin::DecodeLogText(log, *loaded, days)) {
      std::abort();
    }
    return loaded;
  }();
  return *table;
}

void DrawAndRepaint(benchmark::State& state, bool bars) {
  const orlin::RecordTable& table = LargestLoad();
  orlin::QCustomPlotChart chart;
  chart.resize(orlin::QCustomPlotChart::kDefaultSize);
  chart.show();
  QImage image(orlin::QCustomPlotChart::kDefaultSize, QImage::Format_ARGB32_Premultiplied);
  for ([[maybe_unused]] auto _ : state) {
    benchmark::DoNotOptimize(orlin::DrawChannelChart(chart, table, kChannel, bars, true));
    chart.Flush();         // the replot the next turn of the event loop does in the window
    chart.render(&image);  // and the chart's paint, here into the image
    benchmark::DoNotOptimize(image.constBits());
  }
}

void Bars(benchmark::State& state) { DrawAndRepaint(state, true); }
BENCHMARK(Bars)->Unit(benchmark::kMillisecond);

void Line(benchmark::State& state) { DrawAndRepaint(state, false); }
BENCHMARK(Line)->Unit(benchmark::kMillisecond);

// The floor: the same 10,001 values scaled into the chart's size and painted as one polyline.
void PolylineFloor(benchmark::State& state) {
  orlin::bench::RunPolylineFloor(state, orlin::LoadedRecords(LargestLoad()), kChannel,
                                 orlin::QCustomPlotChart::kDefaultSize);
}
BENCHMARK(PolylineFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
