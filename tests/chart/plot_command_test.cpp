// SPDX-License-Identifier: MIT
// orlin-rt-plot as a station's script runs it: no display, real files, exit statuses.
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/line_decoding.h"
#include "decoding/telemetry_record.h"
#include "tests/support/log_text.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart/draw_chart.h"
#include "viewer/chart/qcustomplot_chart.h"

namespace orlin {

class PlotCommandTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once. It writes the logs that every test reads into the temporary folder.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    Write("day3.log", testing::LogText(10001, 3));  // as long as the window's largest log
    Write("day4.log", day4_);
    std::string short_log = testing::LogText(2);
    short_log += "20180303130000,1,2,3,4,5,6,7,8,9\r\n";
    Write("short.log", short_log);
    // 1048577 bytes is one byte more than the 1048576-byte line limit the long-line row expects.
    Write("long.log", testing::LogText(2) + std::string(1048577, '7') + "\r\n");
    // A folder whose name ends in .log, for the "it is a folder" row.
    QVERIFY(QDir(dir_.path()).mkdir("folder.log"));
  }

  // Removes the outputs each test writes. The file count in badInputFailsAndKeepsTheOutputFile
  // stays 5 only if none of these is left behind.
  void cleanup() {
    for (const char* name : {"out.png", "out.svg", "titled.png", "plain.png"}) {
      QFile::remove(Path(name));
    }
  }

  void writesAPngOfTheAskedSize_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");
    QTest::newRow("default: the chart's size in the window")
        << QStringList{"--channel", "9"} << QSize(721, 281);
    QTest::newRow("bars 750x300") << QStringList{"--channel", "9", "--size", "750x300"}
                                  << QSize(750, 300);
    QTest::newRow("line 300x200") << QStringList{"--channel", "33", "--line", "--size", "300x200"}
                                  << QSize(300, 200);
    // The caption is matched regardless of case, and the size's X may be upper case.
    QTest::newRow("caption in any case")
        << QStringList{"--channel", "panel +x VOLTS", "--size", "1600X900"} << QSize(1600, 900);
    QTest::newRow("three channels, two of one unit")
        << QStringList{"--channel", "9", "--channel", "10", "--channel", "33", "--size", "800x300"}
        << QSize(800, 300);
    QTest::newRow("time axis") << QStringList{"--channel", "9", "--time-axis"} << QSize(721, 281);
    QTest::newRow("six channels, gaps collapsed")
        << QStringList{"--channel",      "0",  "--channel", "9",  "--channel", "10",
                       "--channel",      "12", "--channel", "33", "--channel", "43",
                       "--collapse-gaps"}
        << QSize(721, 281);
  }
  void writesAPngOfTheAskedSize() {
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    const Result result = Run(options + QStringList{"-o", Path("out.png"), Path("day4.log")});
    QCOMPARE(result.exit_code, 0);
    // day4.log holds four records one second apart, from 12:00:00 to 12:00:03 on 2018-03-04.
    QCOMPARE(result.out, QString("time span: 2018-03-04 12:00:00->2018-03-04 12:00:03\n"));
    QImageReader reader(Path("out.png"));
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), size);
    // Checks that the PNG decodes, not just that its header gives the right size.
    QVERIFY(!reader.read().isNull());
  }

  // An output named *.svg is an SVG of the same chart: its texts are there as text.
  void writesSvgWhenTheNameSaysSo_data() {
    QTest::addColumn<QStringList>("options");
    // When true, day4.log is passed before day3.log.
    QTest::addColumn<bool>("days_reversed");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("the window's chart")
        << QStringList{"--channel", "9"} << false
        << QStringList{R"(viewBox="0 0 721 281")", ">Panel +X Volts (V)<"};
    QTest::newRow("the legend names caption and unit")
        << QStringList{"--channel", "9", "--channel", "33", "--time-axis", "--size", "600x300"}
        << false
        << QStringList{R"(viewBox="0 0 600 300")", ">Panel +X Volts (V)<", ">IHU Diagnostic<"};
    QTest::newRow("a collapsed gap names its length")
        << QStringList{"--channel", "9", "--collapse-gaps"} << false
        << QStringList{">21 h 13 min<"};
    // The gap runs from day 3's last record at 14:46:40 to day 4's 12:00:00, which is 21 h 13 min
    // 20 s. It is shown as 21 h 13 min in either order of logs.
    QTest::newRow("logs out of order: the passes in time order")
        << QStringList{"--channel", "9", "--collapse-gaps"} << true << QStringList{">21 h 13 min<"};
  }
  void writesSvgWhenTheNameSaysSo() {
    QFETCH(QStringList, options);
    QFETCH(bool, days_reversed);
    QFETCH(QStringList, texts);
    const QStringList logs = days_reversed ? QStringList{Path("day4.log"), Path("day3.log")}
                                           : QStringList{Path("day3.log"), Path("day4.log")};
    const Result result = Run(options + QStringList{"-o", Path("out.svg")} + logs);
    QCOMPARE(result.exit_code, 0);
    // The printed span runs from the first record of the first log given to the last record of the
    // last log. In reversed order it goes from day 4 to day 3.
    QCOMPARE(result.out, days_reversed
                             ? QString("time span: 2018-03-04 12:00:00->2018-03-03 14:46:40\n")
                             : QString("time span: 2018-03-03 12:00:00->2018-03-04 12:00:03\n"));
    const QByteArray svg = Read("out.svg");
    // An SVG output starts with an XML declaration, while a PNG would not.
    QVERIFY(svg.startsWith("<?xml"));
    for (const QString& text : texts) {
      QVERIFY2(svg.contains(text.toUtf8()), qPrintable(text));
    }
  }

  // The program's picture against the chart drawn here by the same widget: with the caption and
  // the time span above the chart, and without them the whole picture the chart alone, as it
  // was before the picture had a title.
  void drawsTheWindowsCaptionAndTimeSpanAboveTheChart_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("bars");
    QTest::addColumn<bool>("all_days");
    QTest::addColumn<QString>("caption");
    // The channel number sets up the same chart locally. bars and all_days are DrawChart's choices
    // for these options, and the caption is the expected title text.
    QTest::newRow("bars of a channel with a unit")
        << QStringList{"--channel", "9"} << 9 << true << true << "Panel +X Volts (V)";
    QTest::newRow("a line of one day, a channel without a unit")
        << QStringList{"--channel",  "ihu diagnostic", "--line", "--day",
                       "2018-03-04", "--size",         "500x400"}
        << 33 << false << false << "IHU Diagnostic";
    QTest::newRow("a channel named as its picture names it")
        << QStringList{"--channel", "Panel +X Volts (V)", "--size", "400x300"} << 9 << true << true
        << "Panel +X Volts (V)";
  }
  void drawsTheWindowsCaptionAndTimeSpanAboveTheChart() {
    QFETCH(QStringList, options);
    QFETCH(int, channel);
    QFETCH(bool, bars);
    QFETCH(bool, all_days);
    QFETCH(QString, caption);
    // Each row runs twice: once with the title and once with --no-title.
    const Result titled = Run(options + QStringList{"-o", Path("titled.png"), Path("day4.log")});
    QCOMPARE(titled.exit_code, 0);
    const Result plain =
        Run(options + QStringList{"--no-title", "-o", Path("plain.png"), Path("day4.log")});
    QCOMPARE(plain.exit_code, 0);
    QCOMPARE(plain.out, titled.out);
    const QImage titled_picture(Path("titled.png"));
    const QImage plain_picture(Path("plain.png"));
    // The title is drawn inside the same picture size, not added to it.
    QCOMPARE(titled_picture.size(), plain_picture.size());

    std::vector<TelemetryRecord> records;
    // Decodes day4_ line by line into records, as the program decodes day4.log. DecodeLine fills
    // the field count, but it is not checked here.
    for (std::string_view text = day4_; !text.empty();) {
      const std::size_t end = text.find('\n');
      int fields = 0;
      QVERIFY(DecodeLine(text.substr(0, end), records.emplace_back(), fields));
      text.remove_prefix(end + 1);
    }
    QCustomPlotChart chart;
    // DrawChart returns the time-span text that the title shows under the caption.
    const std::string time_span = DrawChart(chart, records, channel, bars, all_days);
    // The untitled picture must match a local rendering at the same size pixel for pixel. It is
    // converted first because a PNG read back may come in another image format.
    const QImage expected_plain = chart.RenderImage(plain_picture.size());
    QCOMPARE(plain_picture.convertToFormat(expected_plain.format()), expected_plain);
    // The title is the caption, a newline, then the time span.
    chart.ShowTitle(caption + "\n" + QString::fromStdString(time_span), ChartCaptionFont());
    const QImage expected_titled = chart.RenderImage(titled_picture.size());
    // Without this, a program that ignored the title would pass both comparisons.
    QVERIFY(expected_titled != expected_plain);
    QCOMPARE(titled_picture.convertToFormat(expected_titled.format()), expected_titled);
  }

  void plotsEveryLineOfTheLogsInOrderOrOnlyOneDay_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("time_span");
    // 10001 lines from day3.log plus 4 from day4.log.
    QTest::newRow("10001 + 4 lines, beyond the window's limit")
        << QStringList{} << "time span: 2018-03-03 12:00:00->2018-03-04 12:00:03\n";
    QTest::newRow("the second day") << QStringList{"--day", "2018-03-04"}
                                    << "time span: 2018-03-04 12:00:00->2018-03-04 12:00:03\n";
    QTest::newRow("the first day") << QStringList{"--day", "2018-03-03"}
                                   << "time span: 2018-03-03 12:00:00->2018-03-03 14:46:40\n";
    // Times written as the log writes them, YYYYMMDDhhmmss.
    QTest::newRow("from and to, as the log writes times")
        << QStringList{"--from", "20180303144000", "--to", "20180304120001"}
        << "time span: 2018-03-03 14:40:00->2018-03-04 12:00:01\n";
    // The same instant can also be given in the form the printed span uses.
    QTest::newRow("from, as the records show times, on a time axis")
        << QStringList{"--from", "2018-03-04 12:00:02", "--time-axis"}
        << "time span: 2018-03-04 12:00:02->2018-03-04 12:00:03\n";
    // --to at the first record gives a span that starts and ends at the same second. The second
    // channel joins the 9 that the test adds.
    QTest::newRow("to the first line, two channels")
        << QStringList{"--to", "20180303120000", "--channel", "10"}
        << "time span: 2018-03-03 12:00:00->2018-03-03 12:00:00\n";
  }
  void plotsEveryLineOfTheLogsInOrderOrOnlyOneDay() {
    QFETCH(QStringList, options);
    QFETCH(QString, time_span);
    const Result result = Run(options + QStringList{"--channel", "9", "-o", Path("out.png"),
                                                    Path("day3.log"), Path("day4.log")});
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.out, time_span);
    QVERIFY(QFile::exists(Path("out.png")));
  }

  // A day with no records still exits 0. It prints an empty span, warns on stderr and writes a
  // picture at the default 721x281.
  void aDayWithoutLinesDrawsAnEmptyChartAndSaysSo() {
    const Result result = Run({"--channel", "9", "--day", "2018-03-05", "-o", Path("out.png"),
                               Path("day3.log"), Path("day4.log")});
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.out, QString("time span: \n"));
    QVERIFY2(result.err.contains("no line of the day 2018-03-05; the chart is empty"),
             qPrintable(result.err));
    QCOMPARE(QImageReader(Path("out.png")).size(), QSize(721, 281));
  }

  // What a script reads to find a channel: every channel as --channel takes it, tab-separated,
  // without a log or an output to name.
  void listsTheChannelsItTakes() {
    // Needs neither a log nor -o.
    const Result result = Run({"--list-channels"});
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.err, QString());
    const QStringList lines = result.out.split('\n');
    // The output ends with a newline, so the split gives kChannelCount lines plus one empty
    // string.
    QCOMPARE(lines.size(), kChannelCount + 1);
    QCOMPARE(lines.last(), QString());
    // Each line is number, caption and unit separated by tabs. A channel without a unit ends with
    // an empty field.
    QCOMPARE(lines[0], QString("0\tUptime\t"));
    QCOMPARE(lines[9], QString("9\tPanel +X Volts\tV"));
    QCOMPARE(lines[43], QString("43\tTX Antenna\t"));
  }

  void badInputFailsAndKeepsTheOutputFile_data() {
    QTest::addColumn<QStringList>("arguments");
    // 1 for bad values, 2 for usage errors.
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    const QString day4 = Path("day4.log");
    QTest::newRow("channel 44") << QStringList{"--channel", "44", day4} << 1
                                << "unknown channel \"44\"";
    // The = form keeps -1 from being read as an option.
    QTest::newRow("channel -1") << QStringList{"--channel=-1", day4} << 1 << "unknown channel";
    QTest::newRow("not a caption") << QStringList{"--channel", "Panel X Volts", day4} << 1
                                   << "unknown channel \"Panel X Volts\"";
    QTest::newRow("a caption with another unit")
        << QStringList{"--channel", "Panel +X Volts (C)", day4} << 1
        << "unknown channel \"Panel +X Volts (C)\": give a number from 0 to 43 or a caption "
           "such as \"Panel +X Volts\"; --list-channels lists them";
    QTest::newRow("size 0x281") << QStringList{"--channel", "9", "--size", "0x281", day4} << 1
                                << "bad size \"0x281\"";
    QTest::newRow("size 721") << QStringList{"--channel", "9", "--size", "721", day4} << 1
                              << "bad size";
    QTest::newRow("size 9000x300")
        << QStringList{"--channel", "9", "--size", "9000x300", day4} << 1 << "bad size";
    QTest::newRow("missing log") << QStringList{"--channel", "9", Path("none.log")} << 1
                                 << Path("none.log") + ": cannot read: No such file or directory";
    QTest::newRow("a folder") << QStringList{"--channel", "9", Path("folder.log")} << 1
                              << "it is a folder";
    QTest::newRow("short line, after a good log")
        << QStringList{"--channel", "9", day4, Path("short.log")} << 1
        << Path("short.log") + ":3: line 3 has 10 fields; 48 are needed";
    QTest::newRow("a line too long to be a log line")
        << QStringList{"--channel", "9", day4, Path("long.log")} << 1
        << Path("long.log") + ":3: line 3 is longer than 1048576 bytes";
    // Six channels are allowed, so seven is one too many.
    QTest::newRow("seven channels")
        << QStringList{"--channel", "0", "--channel", "1", "--channel", "2", "--channel", "3",
                       "--channel", "4", "--channel", "5", "--channel", "6", day4}
        << 1 << "7 channels given; a chart takes 6 at most";
    QTest::newRow("from: not a time") << QStringList{"--channel", "9", "--from", "2018", day4} << 1
                                      << "bad time \"2018\" for --from";
    QTest::newRow("to: month 13") << QStringList{"--channel", "9", "--to", "20181301000000", day4}
                                  << 1 << "bad time \"20181301000000\" for --to";
    QTest::newRow("from after to")
        << QStringList{"--channel", "9", "--from", "20180304120000", "--to", "20180303120000", day4}
        << 1 << "--from 20180304120000 is after --to 20180303120000";
    // Usage errors exit with 2 and are prefixed with the program's name.
    QTest::newRow("usage: no channel")
        << QStringList{day4} << 2 << "orlin-rt-plot: --channel is required";
    QTest::newRow("usage: bad day") << QStringList{"--channel", "9", "--day", "3.3.2018", day4} << 2
                                    << "orlin-rt-plot: --day: expected YYYY-MM-DD";
  }
  void badInputFailsAndKeepsTheOutputFile() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QFETCH(QString, message);
    // A known earlier output: any failure has to leave these bytes as they are.
    Write("out.png", "an earlier picture");
    const Result result = Run(QStringList{"-o", Path("out.png")} + arguments);
    QCOMPARE(result.exit_code, exit_code);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(Read("out.png"), QByteArray("an earlier picture"));
    // The four logs plus out.png. Only files are counted, so folder.log and pieces are not, and a
    // temporary file the program left here would raise the count.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).size(), 5);  // no temporary file left
  }

  // Splits LogText(400) into 40 logs of 10 lines each. Plotting them together must print the same
  // span and draw the same picture as the whole log.
  void manyLogsDrawWhatTheirLinesDrawInOneLog() {
    QVERIFY(QDir(dir_.path()).mkdir("pieces"));
    const std::string whole = testing::LogText(400);
    QStringList pieces;
    // 40 logs of 10 lines each.
    for (std::size_t start = 0; start < whole.size();) {
      std::size_t end = start;
      for (int line = 0; line < 10; ++line) {
        // Moves end past the next newline, so after ten rounds it sits just after the tenth line.
        end = whole.find('\n', end) + 1;
      }
      // Names the pieces 00.log to 39.log, padded to two digits.
      const QString name = QStringLiteral("pieces/%1.log").arg(pieces.size(), 2, 10, QChar('0'));
      Write(name, whole.substr(start, end - start));
      pieces << Path(name);
      start = end;
    }
    Write("pieces/whole.log", whole);
    // 400 lines at 10 per piece gives 40 pieces.
    QCOMPARE(pieces.size(), 40);
    const QStringList options{"--channel", "9", "--line", "-o"};
    const Result one = Run(options + QStringList{Path("pieces/one.png"), Path("pieces/whole.log")});
    const Result many = Run(options + QStringList{Path("pieces/many.png")} + pieces);
    QCOMPARE(one.exit_code, 0);
    QCOMPARE(many.exit_code, 0);
    QCOMPARE(many.out, one.out);
    const QImage picture(Path("pieces/one.png"));
    QVERIFY(!picture.isNull());
    QVERIFY(QImage(Path("pieces/many.png")) == picture);
  }

  // Lines outside --from and --to are not drawn: the picture is the one of the lines between.
  void fromAndToDrawWhatTheLinesBetweenThemDraw_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("bars") << QStringList{"--channel", "9"};
    QTest::newRow("two channels on a time axis")
        << QStringList{"--channel", "9", "--channel", "33", "--time-axis"};
    QTest::newRow("gaps collapsed") << QStringList{"--channel", "9", "--collapse-gaps"};
  }
  // Builds a log of only the lines between --from and --to. That run must match a run over both
  // full logs with --from and --to, in both printed span and picture.
  void fromAndToDrawWhatTheLinesBetweenThemDraw() {
    QFETCH(QStringList, options);
    const std::string day3 = testing::LogText(10001, 3);
    // From 14:40:00 (line 9601) to the end of the day, and the first two lines of the next.
    std::size_t start = 0;
    for (int line = 0; line < 9600; ++line) {
      start = day3.find('\n', start) + 1;
    }
    // end sits just past the second newline of day4_, keeping 12:00:00 and 12:00:01.
    const std::size_t end = day4_.find('\n', day4_.find('\n') + 1) + 1;
    Write("between.log", day3.substr(start) + day4_.substr(0, end));
    const QStringList size{"--size", "500x250"};
    const Result between =
        Run(options + size + QStringList{"-o", Path("plain.png"), Path("between.log")});
    // Reuses titled.png and plain.png so that cleanup removes them.
    const Result cut = Run(options + size +
                           QStringList{"--from", "20180303144000", "--to", "20180304120001", "-o",
                                       Path("titled.png"), Path("day3.log"), Path("day4.log")});
    // Removed at once so the file count of 5 in badInputFailsAndKeepsTheOutputFile holds.
    QFile::remove(Path("between.log"));
    QCOMPARE(between.exit_code, 0);
    QCOMPARE(cut.exit_code, 0);
    QCOMPARE(cut.out, between.out);
    const QImage picture(Path("plain.png"));
    QVERIFY(!picture.isNull());
    QVERIFY(QImage(Path("titled.png")) == picture);
  }

  void anUnwritableOutputFails() {
    const Result result =
        Run({"--channel", "9", "-o", Path("no-such-folder/out.png"), Path("day4.log")});
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.err.contains("no-such-folder"), qPrintable(result.err));
  }

 private:
  // exit_code stays -1 when the program did not finish or did not exit normally, so it matches
  // none of the expected codes 0, 1 or 2.
  struct Result {
    int exit_code = -1;
    QString out;
    QString err;
  };

  // Runs the program as a station without a screen would: no display, no platform chosen.
  static Result Run(const QStringList& arguments) {
    // Removing these variables makes the program run with no display to use.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.start(ORLIN_RT_PLOT, arguments);
    Result result;
    // Waits up to 60 seconds. A timeout or a crash returns the default Result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
      return result;
    }
    result.exit_code = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
  }

  // Every file lives in the temporary folder, which QTemporaryDir removes when it is destroyed.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // QVERIFY returns from this void helper on failure, so the test carries on without the file.
  void Write(const QString& name, const std::string& bytes) const {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  QByteArray Read(const QString& name) const {
    QFile file(Path(name));
    // An empty array when the file cannot be opened, so comparisons with expected bytes fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Four records on day 4, from 12:00:00 to 12:00:03.
  const std::string day4_ = testing::LogText(4, 4);
  QTemporaryDir dir_;
};

}  // namespace orlin

QTEST_MAIN(orlin::PlotCommandTest)
#include "plot_command_test.moc"
