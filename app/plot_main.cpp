// SPDX-License-Identifier: MIT
// orlin-rt-plot: the viewer's chart of a channel, or a chart of several on a time axis, as a PNG
// or SVG, for stations that publish their telemetry on a web page and have no screen.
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
#include <tuple>
#include <utility>
#include <vector>

#include "app/day_option.h"
#include "app/job_options.h"
#include "app/plot_picture.h"
#include "app/plot_records.h"
#include "app/program_main.h"
#include "decoding/channel_names.h"
#include "decoding/record_stream.h"
#include "orlin/version.h"
#include "outputs/atomic_file.h"
#include "outputs/signal_cleanup.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/chart/series_picture.h"

namespace {

constexpr int kLargestSide = 8192;
constexpr std::size_t kMostChannels = 6;  // beyond that a chart is no longer read  // pixels; a
                                          // bigger chart is a typing error, not a picture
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

// Qt's own warnings (no XDG_RUNTIME_DIR, a missing font) say nothing that a station's script
// could act on; the program reports its own failures itself.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& /*context*/,
                     const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::cerr << "orlin-rt-plot: " << message.toStdString() << "\n";
  }
}

// The picture as PNG bytes; empty when it cannot be drawn.
QByteArray EncodePng(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG", kPngQuality)) {
    return {};
  }
  return png;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app(
      "Draws the viewer's chart of one channel of ORLIN real-time telemetry logs, or several "
      "channels at once, into a PNG or SVG file, without a screen. Unlike the viewer it plots every line of the logs given, in "
      "order, and draws the chart's caption and the time span above it, as the window shows "
      "them beside the chart. Prints the time span of the plotted records (on standard error "
      "when the picture itself goes to standard output).",
      "orlin-rt-plot");
  app.set_version_flag("--version", std::string("orlin-rt-plot ") + ORLIN_VERSION);
  std::vector<std::string> channel_texts;
  bool time_axis = false;
  bool collapse_gaps = false;
  std::string from_text;
  std::string to_text;
  std::string output;
  std::string size_text = std::to_string(orlin::QCustomPlotChart::kDefaultSize.width()) + "x" +
                          std::to_string(orlin::QCustomPlotChart::kDefaultSize.height());
  std::string day;
  bool skip_bad_lines = false;
  bool line = false;
  bool no_title = false;
  std::vector<std::string> logs;
  app.add_option("--channel", channel_texts,
                 "channel to plot: its number 0 to 43 or its caption, with or without its unit, "
                 "such as \"Panel +X Volts\" or \"Panel +X Volts (V)\"; up to 6 times for "
                 "several channels, drawn as lines with a legend, one value axis per unit")
      ->required()
      ->allow_extra_args(false)  // one channel a --channel: the logs follow
      ->type_name("CHANNEL");
  app.add_flag("--time-axis", time_axis,
               "place the records at their times: the line breaks between passes, which are "
               "shaded in turn");
  app.add_flag("--collapse-gaps", collapse_gaps,
               "place the passes side by side, each gap a thin marker with its length");
  app.add_option("--from", from_text, "plot only the records from this time on")
      ->type_name("YYYYMMDDhhmmss");
  app.add_option("--to", to_text, "plot only the records up to this time")
      ->type_name("YYYYMMDDhhmmss");
  // Lists as --help helps: at once, whatever else is given or missing.
  bool list_channels = false;
  app.add_flag_callback(
      "--list-channels",
      [&list_channels] {
        list_channels = true;
        throw CLI::Success();
      },
      "print the channels, one a line: number, caption and unit, separated by tabs; then exit");
  app.add_option("-o,--output", output, "picture to write: PNG, or SVG for a name ending in .svg")
      ->required()
      ->type_name("FILE.png");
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

  if (channel_texts.size() > kMostChannels) {
    std::cerr << "orlin-rt-plot: " << channel_texts.size() << " channels given; a chart takes "
              << kMostChannels << " at most\n";
    return 1;
  }
  std::vector<int> channels;
  for (const std::string& channel_text : channel_texts) {
    const std::optional<int> channel = orlin::ChannelNamed(channel_text);
    if (!channel) {
      std::cerr << "orlin-rt-plot: unknown channel \"" << channel_text
                << "\": give a number from 0 to 43 or a caption such as \"Panel +X Volts\"; "
                   "--list-channels lists them\n";
      return 1;
    }
    channels.push_back(*channel);
  }
  std::optional<double> from;
  std::optional<double> to;
  for (auto [text, name, time] :
       {std::tuple(&from_text, "--from", &from), std::tuple(&to_text, "--to", &to)}) {
    if (text->empty()) {
      continue;
    }
    *time = orlin::PlotTimeSeconds(*text);
    if (!*time) {
      std::cerr << "orlin-rt-plot: bad time \"" << *text << "\" for " << name
                << ": give it as the log's timestamp field does, YYYYMMDDhhmmss, such as "
                   "20180304120000\n";
      return 1;
    }
  }
  if (from && to && *from > *to) {
    std::cerr << "orlin-rt-plot: --from " << from_text << " is after --to " << to_text << "\n";
    return 1;
  }
  const orlin::PlotKeys keys = collapse_gaps ? orlin::PlotKeys::kCollapsed
                               : time_axis   ? orlin::PlotKeys::kTime
                                             : orlin::PlotKeys::kRecords;
  const bool svg = QString::fromStdString(output).endsWith(".svg", Qt::CaseInsensitive);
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
  // Records go into bins as they are read, so a year of log takes no more memory than a day.
  orlin::PlotRecords records(channels, keys, from, to);
  orlin::StreamOptions stream_options;
  stream_options.program = "orlin-rt-plot";
  stream_options.day = only_day;
  stream_options.bad_lines = skip_bad_lines ? orlin::BadLines::kSkip : orlin::BadLines::kStop;
  orlin::RecordStream stream(std::move(stream_options), records, &std::cerr);
  // FIFOs and pipes read as files do.
  for (const std::string& log : logs) {
    if (!stream.ReadLog(log)) {
      return 1;
    }
  }
  stream.Finish("the chart is empty");
  if (records.Count() == 0 && stream.taken() > 0) {
    std::cerr << "orlin-rt-plot: warning: no line between --from and --to; the chart is empty\n";
  }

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

  records.FitBinsTo(size->width());
  const bool all_days = !only_day;
  const std::string time_span = records.TimeSpan();
  QString caption;
  for (const int channel : channels) {
    caption +=
        (caption.isEmpty() ? QString() : QStringLiteral(", ")) + orlin::ChartCaption(channel);
  }
  // The picture stands alone: it says itself what the window's frame and label say.
  const QString title =
      caption + QLatin1Char('\n') +
      QString::fromLatin1(time_span.data(), static_cast<qsizetype>(time_span.size()));
  // Limits, when they come, are drawn here: as bands on the value axes of their channels.
  QByteArray png;
  if (channels.size() == 1 && keys == orlin::PlotKeys::kRecords) {
    orlin::QCustomPlotChart chart;
    orlin::DrawBinnedChannel(chart, records, !line, all_days);
    if (!no_title) {
      chart.ShowTitle(title, orlin::ChartCaptionFont());
    }
    if (svg) {
      chart.PrepareForSize(*size);
      png = orlin::SvgOf(chart, *size);
    } else {
      png = EncodePng(chart.RenderImage(*size));
    }
  } else {
    orlin::SeriesPicture chart;
    orlin::DrawSeries(chart, records, keys, all_days);
    if (!no_title) {
      chart.ShowTitle(title, orlin::ChartCaptionFont());
    }
    png = svg ? chart.RenderSvg(*size) : EncodePng(chart.RenderImage(*size));
  }
  if (png.isEmpty()) {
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
