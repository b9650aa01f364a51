// SPDX-License-Identifier: MIT
// The viewer's waits: from a chosen log to the window showing it (LoadLog, RefreshAfterLoad
// and one paint of the whole window) for the largest log it holds; from start-up to the first
// painted window; and from a click on a channel to its chart painted, in bar and in line mode,
// against a floor that only paints the same values as one polyline. Also whether a session of
// many opens stays as quick and as small as its first open. Offscreen, so the figures are the
// program's own work, not the display's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "bench/bench_dialogs.h"
#include "tools/log_generator.h"
#include "viewer/main_window.h"
#include "bench/polyline_floor.h"
#include "viewer/chart/qcustomplot_chart.h"

namespace {

using orlin::viewer::MainWindow;

using NoDialogs = orlin::bench::BenchDialogs;

QTemporaryDir& ScratchFolder() {
  static QTemporaryDir dir;
  return dir;
}

// 10,001 lines: every slot of the record table.
const QString& LargestLogPath() {
  static const QString path = [] {
    orlin::genlog::GeneratorOptions options;
    options.lines = orlin::kRecordSlots;
    options.days = 2;
    const std::string log = orlin::genlog::GenerateLog(options);
    QString file_path = ScratchFolder().filePath("Orlinrttelemetry20180303.log");
    QFile file(file_path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(log.data(), static_cast<qint64>(log.size())) !=
            static_cast<qint64>(log.size())) {
      qFatal("cannot write %s", qPrintable(file_path));
    }
    return file_path;
  }();
  return path;
}

// Resident memory now, not the peak: what a long session keeps.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages_total = 0;
  long pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

void OpenToShown(benchmark::State& state) {
  const QString& path = LargestLogPath();
  MainWindow window(ScratchFolder().path(), std::make_unique<NoDialogs>());
  window.show();
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  for ([[maybe_unused]] auto _ : state) {
    if (!window.LoadLogFile(path)) {
      state.SkipWithError("the log did not load");
      break;
    }
    // The chart of channel 9 waits for the next turn of the event loop to draw itself.
    window.Controls().MSChart1->Flush();
    window.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["records"] = window.Table().RecordCount;
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(OpenToShown)->Unit(benchmark::kMillisecond);

void StartUpToFirstPaint(benchmark::State& state) {
  std::optional<MainWindow> window;
  for ([[maybe_unused]] auto _ : state) {
    window.emplace(ScratchFolder().path(), std::make_unique<NoDialogs>());
    window->show();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    window->render(&image);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(StartUpToFirstPaint)->Unit(benchmark::kMillisecond);

// The open command run 100 times in a row on the largest log, each open shown and painted: the
// time of the first and of the last ten opens, and resident memory after the first and after
// the last. A leak or a cache that grows with every open shows as a rising time or memory.
void OpenHundredTimes(benchmark::State& state) {
  constexpr int kOpens = 100;
  const QString& path = LargestLogPath();
  MainWindow window(ScratchFolder().path(),
                    std::make_unique<orlin::bench::BenchDialogs>(QStringList{path}));
  window.show();
  auto* open = window.findChild<QAction*>(QStringLiteral("MnuOpen"));
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  for ([[maybe_unused]] auto _ : state) {
    std::vector<double> milliseconds;
    double first_mib = 0;
    for (int i = 0; i < kOpens; ++i) {
      QElapsedTimer timer;
      timer.start();
      open->trigger();
      window.Controls().MSChart1->Flush();
      window.render(&image);
      milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      if (i == 0) {
        first_mib = ResidentMiB();
      }
    }
    const double last_mib = ResidentMiB();
    const auto mean = [](auto from, auto to) {
      double sum = 0;
      for (auto it = from; it != to; ++it) {
        sum += *it;
      }
      return sum / static_cast<double>(to - from);
    };
    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    state.counters["first10_ms"] = mean(milliseconds.begin(), milliseconds.begin() + 10);
    state.counters["last10_ms"] = mean(milliseconds.end() - 10, milliseconds.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["rss_first_MiB"] = first_mib;
    state.counters["rss_last_MiB"] = last_mib;
    state.counters["rss_growth_pct"] = 100.0 * (last_mib - first_mib) / first_mib;
  }
  state.counters["records"] = window.Table().RecordCount;
}
BENCHMARK(OpenHundredTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kChannel = 9;  // the channel every load selects

// Option1_Click on the largest log, then the chart's repaint into an image of its size: the
// replot the next turn of the event loop does, and the chart's paint.
void SelectChannel(benchmark::State& state, bool bars) {
  MainWindow window(ScratchFolder().path(), std::make_unique<NoDialogs>());
  window.show();
  window.Controls().Check1->setChecked(bars);
  if (!window.LoadLogFile(LargestLogPath())) {
    state.SkipWithError("the log did not load");
    return;
  }
  orlin::QCustomPlotChart& chart = *window.Controls().MSChart1;
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for ([[maybe_unused]] auto _ : state) {
    window.Option1_Click(kChannel);
    chart.Flush();
    chart.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["records"] = window.Table().RecordCount;
}

void SelectChannelBars(benchmark::State& state) { SelectChannel(state, true); }
BENCHMARK(SelectChannelBars)->Unit(benchmark::kMillisecond);

void SelectChannelLine(benchmark::State& state) { SelectChannel(state, false); }
BENCHMARK(SelectChannelLine)->Unit(benchmark::kMillisecond);

// The floor: the same values painted as one polyline into an image of the chart's size.
void PolylineFloor(benchmark::State& state) {
  MainWindow window(ScratchFolder().path(), std::make_unique<NoDialogs>());
  if (!window.LoadLogFile(LargestLogPath())) {
    state.SkipWithError("the log did not load");
    return;
  }
  orlin::bench::RunPolylineFloor(state, orlin::LoadedRecords(window.Table()), kChannel,
                                 window.Controls().MSChart1->size());
}
BENCHMARK(PolylineFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
