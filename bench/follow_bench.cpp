// SPDX-License-Identifier: MIT
// "Follow Log", offscreen: how long a frame the receiver appends takes to reach the window, at
// 100 and at 10,000 records, and what following a log that does not change costs.
//
// AppendToCounter: one line appended with one write(2), then the event loop runs until the
// counter names the new record count (the file-system notification, the look, the decode and
// the window's update), and on until the chart has replotted and the window painted. The log is
// then cut back to where it was, which the window loads again untimed, so every append meets
// the same number of records (the table holds 10,001: a log of 10,000 has room for one more).
//
// IdleCpu: CPU time of the whole process over 10 s of event loop with the log unchanged, with
// following on and, for comparison, off; alone in its folder, and among 10,000 older logs, as in
// a station's folder after some years.
//
// DecoderIdleCpu: the same for orlin-rt-decode --follow, a process of its own, among 10,000 logs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_dialogs.h"
#include "viewer/log_follow.h"
#include "tools/log_generator.h"
#include "viewer/main_window.h"
#include "viewer/chart/qcustomplot_chart.h"

namespace {

using orlin::viewer::MainWindow;

using NoDialogs = orlin::bench::BenchDialogs;

// The first `lines` lines of a generated log, and the line after them.
struct Log {
  std::string text;
  std::string next_line;
};

Log GeneratedLog(int lines) {
  orlin::genlog::GeneratorOptions options;
  options.lines = lines + 1;
  options.days = 2;
  Log log;
  log.text = orlin::genlog::GenerateLog(options);
  const std::size_t last = log.text.rfind('\n', log.text.size() - 2) + 1;
  log.next_line = log.text.substr(last);
  log.text.resize(last);
  return log;
}

void RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// A shown window that opened `path` and follows it, its first look over.
std::unique_ptr<MainWindow> FollowingWindow(const QString& folder, const QString& path) {
  auto window = std::make_unique<MainWindow>(folder, std::make_unique<NoDialogs>());
  window->show();
  window->OpenLogs({path});
  bool looked = false;
  const QMetaObject::Connection connection =
      QObject::connect(window->findChild<orlin::viewer::LogFollow*>(),
                       &orlin::viewer::LogFollow::Looked, [&looked] { looked = true; });
  window->findChild<QAction*>(QStringLiteral("MnuFollow"))->trigger();
  RunUntil([&looked] { return looked; });
  QObject::disconnect(connection);
  return window;
}

// The user reads the newest record, so each append moves the grid on as well.
void ReadTheNewest(MainWindow& window) {
  QScrollBar* bar = window.Controls().HScroll1;
  bar->setValue(bar->maximum() - 1);
  bar->setValue(bar->maximum());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile90(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() * 9 / 10];
}

void AppendToCounter(benchmark::State& state) {
  constexpr int kAppends = 200;
  const int records = static_cast<int>(state.range(0));
  const bool bars = state.range(1) != 0;
  QTemporaryDir folder;
  const QString path = folder.filePath("Orlinrttelemetry20180303.log");
  const Log log = GeneratedLog(records);
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(log.text.data(), static_cast<qint64>(log.text.size())) !=
            static_cast<qint64>(log.text.size())) {
      state.SkipWithError("cannot write the log");
      return;
    }
  }
  const std::unique_ptr<MainWindow> window = FollowingWindow(folder.path(), path);
  if (window->Controls().Check1->isChecked() != bars) {
    window->Controls().Check1->click();  // "B", which every load keeps as the user set it
  }
  QLineEdit* counter = window->Controls().Text2;
  orlin::QCustomPlotChart* chart = window->Controls().MSChart1;
  bool replotted = false;
  QObject::connect(chart, &QCustomPlot::afterReplot, [&replotted] { replotted = true; });
  const QByteArray file_name = QFile::encodeName(path);
  const QString shown = QStringLiteral(" / %1").arg(records + 1);
  const QString back = QStringLiteral(" / %1").arg(records);

  for ([[maybe_unused]] auto _ : state) {
    std::vector<double> to_counter;
    std::vector<double> to_painted;
    for (int i = 0; i < kAppends; ++i) {
      RunUntil([&] { return counter->text().endsWith(back); });
      QCoreApplication::processEvents();  // whatever the load left to do
      ReadTheNewest(*window);
      replotted = false;
      const int fd = ::open(file_name.constData(), O_WRONLY | O_APPEND);
      QElapsedTimer timer;
      timer.start();
      if (fd < 0 || ::write(fd, log.next_line.data(), log.next_line.size()) !=
                        static_cast<ssize_t>(log.next_line.size())) {
        state.SkipWithError("cannot append");
        return;
      }
      ::close(fd);
      RunUntil([&] { return counter->text().endsWith(shown); });
      to_counter.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      RunUntil([&] { return replotted; });
      QCoreApplication::processEvents();  // the window's paint
      to_painted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      // Back to `records` lines: the window loads the log again, untimed.
      if (::truncate(file_name.constData(), static_cast<off_t>(log.text.size())) != 0) {
        state.SkipWithError("cannot cut the log back");
        return;
      }
    }
    state.counters["to_counter_median_ms"] = Median(to_counter);
    state.counters["to_counter_p90_ms"] = Percentile90(to_counter);
    state.counters["to_painted_median_ms"] = Median(to_painted);
    state.counters["to_painted_p90_ms"] = Percentile90(to_painted);
  }
  state.counters["records"] = records;
  state.counters["bars"] = bars ? 1 : 0;
}
// Bars, as the window starts, and a line ("B" unchecked), whose replot costs more.
BENCHMARK(AppendToCounter)
    ->ArgsProduct({{100, 10000}, {1, 0}})
    ->ArgNames({"records", "bars"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double Seconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The time a running process has spent on a CPU, to the nanosecond (the scheduler's own count;
// /proc/PID/stat counts in ticks of 10 ms, too coarse for a process that is nearly always asleep).
double OnCpuSeconds(pid_t process) {
  QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(process));
  if (!schedstat.open(QIODevice::ReadOnly)) {
    return 0;
  }
  return schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage);
}

// Empty logs of the receiver's that sort before the followed one.
bool AddOlderLogs(const QTemporaryDir& folder, int count) {
  for (int i = 0; i < count; ++i) {
    QFile older(folder.filePath(QStringLiteral("Orlinrttelemetry1%1.log").arg(i, 5, 10, QChar('0'))));
    if (!older.open(QIODevice::WriteOnly)) {
      return false;
    }
  }
  return true;
}

void IdleCpu(benchmark::State& state) {
  constexpr int kSeconds = 10;
  const bool following = state.range(0) != 0;
  QTemporaryDir folder;
  if (!AddOlderLogs(folder, static_cast<int>(state.range(1)))) {
    state.SkipWithError("cannot write the older logs");
    return;
  }
  const QString path = folder.filePath("Orlinrttelemetry20180303.log");
  const Log log = GeneratedLog(10000);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(log.text.data(), static_cast<qint64>(log.text.size())) !=
          static_cast<qint64>(log.text.size())) {
    state.SkipWithError("cannot write the log");
    return;
  }
  file.close();
  const std::unique_ptr<MainWindow> window = FollowingWindow(folder.path(), path);
  if (!following) {
    window->findChild<QAction*>(QStringLiteral("MnuFollow"))->trigger();
  }
  QCoreApplication::processEvents();
  for ([[maybe_unused]] auto _ : state) {
    const double before = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    state.counters["cpu_pct_of_a_core"] = 100.0 * (CpuSeconds() - before) / kSeconds;
  }
  state.counters["following"] = following ? 1 : 0;
}
BENCHMARK(IdleCpu)
    ->Args({1, 0})
    ->Args({1, 10000})
    ->Args({0, 10000})
    ->ArgNames({"following", "logs"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void DecoderIdleCpu(benchmark::State& state) {
  constexpr int kSeconds = 10;
  QTemporaryDir folder;
  const QString path = folder.filePath("Orlinrttelemetry20180303.log");
  const Log log = GeneratedLog(10);
  QFile file(path);
  if (!AddOlderLogs(folder, static_cast<int>(state.range(0))) ||
      !file.open(QIODevice::WriteOnly) ||
      file.write(log.text.data(), static_cast<qint64>(log.text.size())) !=
          static_cast<qint64>(log.text.size())) {
    state.SkipWithError("cannot write the logs");
    return;
  }
  file.close();
  const std::string log_path = QFile::encodeName(path).toStdString();
  const std::string output = QFile::encodeName(folder.filePath("out.csv")).toStdString();
  for ([[maybe_unused]] auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl(ORLIN_RT_DECODE, ORLIN_RT_DECODE, "--follow", "-o", output.c_str(), log_path.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Start-up and the log's few lines are over after a second; the quiet time comes after.
    ::sleep(1);
    const double before = OnCpuSeconds(child);
    ::sleep(kSeconds);
    const double idle = OnCpuSeconds(child) - before;
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    state.counters["cpu_pct_of_a_core"] = 100.0 * idle / kSeconds;
  }
}
BENCHMARK(DecoderIdleCpu)->Arg(0)->Arg(10000)->ArgName("logs")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
