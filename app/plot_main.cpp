// SPDX-License-Identifier: MIT
// orlin-rt-plot: the viewer's chart of one channel as a PNG, for stations that publish their
// telemetry on a web page and have no screen.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/day_option.h"
#include "app/job_options.h"
#include "app/program_main.h"
#include "decoding/channel_names.h"
#include "decoding/record_stream.h"
#include "orlin/version.h"
#include "outputs/atomic_file.h"
#include "outputs/signal_cleanup.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart/qcustomplot_chart.h"

namespace {

constexpr int kLargestSide = 8192;  // pixels; a bigger chart is a typing error, not a picture
// Qt's PNG quality 80 is zlib's fastest level: a chart is mostly flat colour, so the file is
// still small (about 18 KB at 750x300, against 13 KB at the default level), and encoding takes
// a third of the time, which counts in a program that runs for some 40 ms.
constexpr int kPngQuality = 80;

// One line a channel, as --channel takes it: number, caption and unit (empty where the channel has
// none), separated by tabs. The unit comes last so that a shell's `read`, which folds adjacent
// tabs into one, still gives each field its own name.
int ListChannels() {
  for (int channel = 0; channel < orlin::kChannelCount; ++channel) {
    const orlin::ChannelInfo& info = orlin::ChannelTable[static_cast<std::size_t>(channel)];
    std::cout << channel << '\t' << info.caption << '\t' << info.unit << '\n';
  }
  // A script must not take a list cut short, on a full disk, for all the channels.
  if (!std::cout.flush()) {
    std::cerr << "orlin-rt-plot: cannot write the channels to standard output\n";
    return 1;
  }
  return 0;
}

// "WxH", each side 1..kLargestSide pixels.
std::optional<QSize> ParseSize(const std::string& text) {
  static const std::regex pattern(R"((\d{1,5})[xX](\d{1,5}))");
  std::smatch match;
  if (!std::regex_match(text, match, pattern)) {
    return std::nullopt;
  }
  const int width = std::stoi(match[1].str());
  const int height = std::stoi(match[2].str());
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
    return std::nullopt;
  }
  return QSize(width, height);
}

// The records of the logs, in order. The vector grows as it needs to: sized per log, many small
// logs would copy all records again for each one.
class ChartRecords final : public orlin::RecordSink {
 public:
  explicit ChartRecords(std::vector<orlin::TelemetryRecord>& records) : records_(records) {}
  orlin::TelemetryRecord* Slot(long /*number*/) override { return &record_; }
  bool Add(const orlin::TelemetryRecord& record, const orlin::RawCounts& /*counts*/,
           long /*number*/) override {
    records_.push_back(record);
    return true;
  }

 private:
  std::vector<orlin::TelemetryRecord>& records_;
  orlin::TelemetryRecord record_;
};

// Qt's own warnings (no XDG_RUNTIME_DIR, a missing font) say nothing that a station's script
// could act on; the program reports its own failures itself.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& /*context*/,
                     const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::cerr << "orlin-rt-plot: " << message.toStdString() << "\n";
  }
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app(
      "Draws the viewer's chart of one channel of ORLIN real-time telemetry logs into a PNG "
      "file, without a screen. Unlike the viewer it plots every line of the logs given, in "
      "order, and draws the chart's caption and the time span above it, as the window shows "
      "them beside the chart. Prints the time span of the plotted records (on standard error "
      "when the picture itself goes to standard output).",
      "orlin-rt-plot");
  app.set_version_flag("--version", std::string("orlin-rt-plot ") + ORLIN_VERSION);
  std::string channel_text;
  std::string output;
  std::string size_text = std::to_string(orlin::QCustomPlotChart::kDefaultSize.width()) + "x" +
                          std::to_string(orlin::QCustomPlotChart::kDefaultSize.height());
  std::string day;
  bool skip_bad_lines = false;
  bool line = false;
  bool no_title = false;
  std::vector<std::string> logs;
  app.add_option("--channel", channel_text,
                 "channel to plot: its number 0 to 43 or its caption, with or without its unit, "
                 "such as \"Panel +X Volts\" or \"Panel +X Volts (V)\"")
      ->required()
      ->type_name("CHANNEL");
  // Lists as --help helps: at once, whatever else is given or missing.
  bool list_channels = false;
  app.add_flag_callback(
      "--list-channels",
      [&list_channels] {
        list_channels = true;
        throw CLI::Success();
      },
      "print the channels, one a line: number, caption and unit, separated by tabs; then exit");
  app.add_option("-o,--output", output, "PNG file to write")->required()->type_name("FILE.png");
  app.add_flag("--line", line, "draw a line instead of bars");
  app.add_option("--size", size_text, "picture size in pixels (default: the chart in the window)")
      ->type_name("WxH")
      ->capture_default_str();
  app.add_flag("--no-title", no_title,
               "leave out the caption and time span above the chart; the chart takes the whole "
               "picture");
  app.add_option("--day", day, "plot only the lines of this day, labelled with times of day")
      ->type_name("YYYY-MM-DD")
      ->check(orlin::DayKeyValidator());
  orlin::AddSkipBadLinesFlag(app, skip_bad_lines);
  app.add_option("LOG", logs, "telemetry log files, plotted in this order")
      ->required()
      ->type_name("LOG");
  if (const auto status = orlin::ParseOptions(app, argc, argv)) {
    return list_channels ? ListChannels() : *status;
  }

  const std::optional<int> channel = orlin::ChannelNamed(channel_text);
  if (!channel) {
    std::cerr << "orlin-rt-plot: unknown channel \"" << channel_text
              << "\": give a number from 0 to 43 or a caption such as \"Panel +X Volts\"; "
                 "--list-channels lists them\n";
    return 1;
  }
  const std::optional<QSize> size = ParseSize(size_text);
  if (!size) {
    std::cerr << "orlin-rt-plot: bad size \"" << size_text << "\": give WIDTHxHEIGHT in pixels, "
              << "each from 1 to " << kLargestSide << ", such as 750x300\n";
    return 1;
  }
  // The picture's file is checked and opened before the logs are read, so that an output that
  // is one of them, or cannot be written, fails at once.
  orlin::RemoveTemporaryFileOnSignals();
  orlin::AtomicFile picture(output, orlin::OutputOptions{logs, false});
  if (const auto error = picture.Open()) {
    std::cerr << "orlin-rt-plot: " << *error << "\n";
    return 1;
  }

  const std::optional<std::string> only_day =
      day.empty() ? std::nullopt : std::optional<std::string>(day);
  std::vector<orlin::TelemetryRecord> records;
  ChartRecords chart_records(records);
  orlin::StreamOptions stream_options;
  stream_options.program = "orlin-rt-plot";
  stream_options.day = only_day;
  stream_options.bad_lines = skip_bad_lines ? orlin::BadLines::kSkip : orlin::BadLines::kStop;
  orlin::RecordStream stream(std::move(stream_options), chart_records, &std::cerr);
  // FIFOs and pipes read as files do.
  for (const std::string& log : logs) {
    if (!stream.ReadLog(log)) {
      return 1;
    }
  }
  stream.Finish("the chart is empty");

  // The picture is drawn into an image, so no display is needed: unless told otherwise the
  // program uses Qt's offscreen platform, which also spares it the start-up of a window system
  // and works where DISPLAY names a server that is gone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qInstallMessageHandler(QuietQtMessages);
  // Qt sees only the program's name: a log named like a Qt option stays a log.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);

  orlin::QCustomPlotChart chart;
  const std::string time_span =
      orlin::DrawChart(chart, records, *channel, !line, /*all_days=*/!only_day);
  if (!no_title) {
    // The picture stands alone: it says itself what the window's frame and label say.
    chart.ShowTitle(
        orlin::ChartCaption(*channel) + QLatin1Char('\n') +
            QString::fromLatin1(time_span.data(), static_cast<qsizetype>(time_span.size())),
        orlin::ChartCaptionFont());
  }
  const QImage image = chart.RenderImage(*size);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG", kPngQuality)) {
    std::cerr << "orlin-rt-plot: cannot draw a " << size_text << " picture\n";
    return 1;
  }
  static_cast<void>(
      picture.Write(std::string_view(png.constData(), static_cast<std::size_t>(png.size()))));
  if (const auto error = picture.Commit()) {  // it also reports a failed write
    std::cerr << "orlin-rt-plot: " << *error << "\n";
    return 1;
  }
  // A picture sent to standard output must stay a picture.
  (orlin::IsSameFile(STDOUT_FILENO, output) ? std::cerr : std::cout) << time_span << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return orlin::RunProgram("orlin-rt-plot", [&] { return Run(argc, argv); });
}
