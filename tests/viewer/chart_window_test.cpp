// SPDX-License-Identifier: MIT
// The "Chart" window over the main window's records: its channels and axes, following, the
// statistics of the view, the collapsed gaps, and what a click moves.
#include "viewer/chart_window/chart_window.h"

#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include "analysis/range_statistics.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/chart_window/channel_series.h"
#include "viewer/chart_window/chart_plot.h"
#include "viewer/chart_window/plot_backdrop.h"
#include "viewer/log_follow.h"

using orlin::analysis::RangeStatistics;
using orlin::analysis::XMode;
using orlin::viewer::ChartPlot;
using orlin::viewer::ChartWindow;
using orlin::viewer::LogFollow;
using orlin::viewer::PlotBackdrop;
using orlin::viewer::testing::AppendText;
using orlin::viewer::testing::LogLines;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteText;

namespace {

// Channels by unit: two of "V", one of "C", one of "rpm".
constexpr int kBattAVolts = 1;
constexpr int kBattBVolts = 2;
constexpr int kBattATemp = 4;
constexpr int kSpin = 22;
constexpr int kSelectedAfterLoad = 9;  // "Panel +X Volts", V

// A log of two passes: 30 lines from 12:00:00, then 15 from 13:00:00.
struct ChartFixture : WindowFixture {
  ChartFixture() {
    WriteText(log, LogLines(0, 30, 100) + LogLines(3600, 15, 200));
    Open({log});
    Trigger("MnuChartWindow");
    chart = window->findChild<ChartWindow*>();
    if (chart != nullptr) {
      plot = chart->Plot();
      plot->Flush();
    }
  }

  void Check(int channel, bool on) const {
    chart->ChannelList()->item(channel)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  [[nodiscard]] int Counter() const { return window->Controls().HScroll1->value(); }

  QString log = LogPath("Orlinrttelemetry20180303.log");
  ChartWindow* chart = nullptr;
  ChartPlot* plot = nullptr;
};

}  // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT

 private slots:
  static void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Every window starts where a first one would, whatever an earlier test left.
  static void init() { QSettings().clear(); }

  // The command opens one window, with the main window's channel, and raises it again.
  static void OpensOnceWithTheSelectedChannel() {
    ChartFixture f;
    QVERIFY(f.chart != nullptr);
    QVERIFY(f.chart->isVisible());
    QCOMPARE(f.chart->windowTitle(), QStringLiteral("Chart"));
    QCOMPARE(f.chart->ShownChannels(), std::vector<int>{kSelectedAfterLoad});
    QCOMPARE(f.plot->RecordCount(), 45);
    f.chart->hide();
    f.Trigger("MnuChartWindow");
    QCOMPARE(f.window->findChildren<ChartWindow*>().size(), 1);
    QVERIFY(f.chart->isVisible());
  }

  // Checks in the list add channels, six at most; a seventh check is taken back; unchecking
  // removes one. The statistics table has a row per channel shown.
  static void ChannelsAddedAndRemoved() {
    ChartFixture f;
    for (const int channel : {kBattAVolts, kBattBVolts, kBattATemp, kSpin, 30}) {
      f.Check(channel, true);
    }
    QCOMPARE(f.chart->ShownChannels(), (std::vector<int>{kSelectedAfterLoad, kBattAVolts,
                                                         kBattBVolts, kBattATemp, kSpin, 30}));
    f.Check(31, true);
    QCOMPARE(f.chart->ShownChannels().size(), std::size_t{6});
    QCOMPARE(f.chart->ChannelList()->item(31)->checkState(), Qt::Unchecked);
    f.Check(kBattBVolts, false);
    QCOMPARE(f.chart->ShownChannels(),
             (std::vector<int>{kSelectedAfterLoad, kBattAVolts, kBattATemp, kSpin, 30}));
    QCOMPARE(f.chart->StatisticsTable()->rowCount(), 5);
    QCOMPARE(f.chart->StatisticsTable()->item(1, 0)->text(), QStringLiteral("Batt A Volts (V)"));
  }

  // Channels of one unit share an axis; the first unit is on the left, the second on the right.
  static void AxesSharedByUnit() {
    ChartFixture f;
    f.chart->RemoveChannel(kSelectedAfterLoad);
    for (const int channel : {kBattAVolts, kBattATemp, kBattBVolts, kSpin}) {
      QVERIFY(f.chart->AddChannel(channel));
    }
    const ChartPlot* plot = f.plot;
    QCOMPARE(plot->ValueAxisOf(kBattAVolts), plot->ValueAxisOf(kBattBVolts));
    QCOMPARE(plot->ValueAxisOf(kBattAVolts)->axisType(), QCPAxis::atLeft);
    QCOMPARE(plot->ValueAxisOf(kBattATemp)->axisType(), QCPAxis::atRight);
    QCOMPARE(plot->ValueAxisOf(kSpin)->axisType(), QCPAxis::atLeft);
    QVERIFY(plot->ValueAxisOf(kSpin) != plot->ValueAxisOf(kBattAVolts));
    QCOMPARE(plot->ValueAxisOf(kSpin)->label(), QStringLiteral("rpm"));
    f.chart->RemoveChannel(kBattATemp);
    f.chart->RemoveChannel(kSpin);
    QVERIFY(!plot->yAxis2->visible());
  }

  // The statistics are those of the records in view, again after every zoom.
  static void StatisticsOfTheView() {
    ChartFixture f;
    const auto expected = [&f](int first, int last) {
      const orlin::RecordTable& table = f.window->Table();
      return orlin::analysis::ChannelStatistics(
          std::span(table.records)
              .subspan(static_cast<std::size_t>(first),
                       static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1),
          kSelectedAfterLoad);
    };
    const auto shown = [&f] { return f.chart->VisibleStatistics().front(); };
    QCOMPARE(shown().count, 45);
    QCOMPARE(shown().mean, expected(0, 44).mean);
    // Records 5 to 20, at 12:00:05 to 12:00:20.
    const double start = f.plot->Positions().times[0];
    f.plot->xAxis->setRange(start + 4.5, start + 20.5);
    f.plot->Flush();
    const RangeStatistics s = shown();
    const RangeStatistics e = expected(5, 20);
    QCOMPARE(s.count, 16);
    QCOMPARE(s.min, e.min);
    QCOMPARE(s.max, e.max);
    QCOMPARE(s.first, e.first);
    QCOMPARE(s.last, e.last);
    QCOMPARE(f.chart->StatisticsTable()->item(0, 1)->text(), QStringLiteral("16"));
    QVERIFY(f.chart->VisibleDataText().startsWith(
        QStringLiteral("Time\tPanel +X Volts (V)\n2018-03-03 12:00:05\t")));
    QCOMPARE(f.chart->VisibleDataText().count(QLatin1Char('\n')), 17);
  }

  // Collapsed, the hour between the passes is a narrow marker that names it.
  static void CollapsedGapsAreMarked() {
    ChartFixture f;
    f.chart->SetMode(XMode::kCollapsedGaps);
    f.plot->Flush();
    const std::vector<double>& keys = f.plot->Positions().keys;
    QVERIFY(keys[30] - keys[29] < 5);
    const auto* backdrop = f.plot->findChild<PlotBackdrop*>();
    QVERIFY(backdrop != nullptr);
    QCOMPARE(backdrop->GapMarkers().size(), std::size_t{1});
    QCOMPARE(backdrop->GapMarkers().front().text, QStringLiteral("59 min"));
  }

  // A limited channel gets bands across its value axis, and its values beyond the limits marks:
  // Exp 1 Failure reads FAIL in every record, red above 0. A channel without limits gets neither.
  static void LimitsAsBandsAndMarks() {
    QTemporaryDir program;
    WriteText(QDir(program.path()).filePath("limits.ini"), "Exp 1 Failure = 0, , , 0\r\n");
    WindowFixture f(program.path());
    const QString log = f.LogPath("Orlinrttelemetry20180303.log");
    WriteText(log, LogLines(0, 30, 100) + LogLines(3600, 15, 200));
    f.Open({log});
    f.Trigger("MnuChartWindow");
    auto* chart = f.window->findChild<ChartWindow*>();
    QVERIFY(chart != nullptr);
    constexpr int kExp1Failure = 34;
    QVERIFY(chart->AddChannel(kExp1Failure));
    chart->Plot()->Flush();
    const auto* backdrop = chart->Plot()->findChild<PlotBackdrop*>();
    QCOMPARE(backdrop->ValueBands().size(), std::size_t{2});  // below 0 and above it, red
    for (const orlin::viewer::ValueBand& band : backdrop->ValueBands()) {
      QCOMPARE(band.axis, chart->Plot()->ValueAxisOf(kExp1Failure));
      QCOMPARE(band.colour.red(), 220);
    }
    QCOMPARE(chart->Plot()->SeriesOf(kExp1Failure)->LimitMarkCount(), 45);
    QCOMPARE(chart->Plot()->SeriesOf(kSelectedAfterLoad)->LimitMarkCount(), 0);

    chart->RemoveChannel(kExp1Failure);
    chart->Plot()->Flush();
    QVERIFY(backdrop->ValueBands().empty());
  }

  // A load while it is open shows the new records, all of them.
  static void ShowsEachLoad() {
    ChartFixture f;
    const QString other = f.LogPath("Orlinrttelemetry20180304.log");
    WriteText(other, LogLines(0, 10, 5, QDate(2018, 3, 4)));
    f.Open({other});
    QCOMPARE(f.plot->RecordCount(), 10);
    f.plot->Flush();
    QCOMPARE(f.chart->VisibleStatistics().front().count, 10);
  }

  // Following adds records to the chart, which goes on showing all of them.
  static void FollowsAppends() {
    ChartFixture f;
    QSignalSpy looked(f.window->findChild<LogFollow*>(), &LogFollow::Looked);
    f.Trigger("MnuFollow");
    QVERIFY(looked.wait());
    AppendText(f.log, LogLines(3615, 5, 300));
    QTRY_COMPARE(f.plot->RecordCount(), 50);
    f.plot->Flush();
    QCOMPARE(f.chart->VisibleStatistics().front().count, 50);
    QVERIFY(f.plot->xAxis->range().contains(f.plot->Positions().keys.back()));
  }

  // A picture is PNG or SVG by its name; it never replaces the log it shows, nor takes a name
  // it cannot tell the form of.
  static void SavesPictures() {
    ChartFixture f;
    const QByteArray log_bytes = [&f] {
      QFile file(f.log);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    struct Case {
      QString path;
      bool saved;
      QByteArray starts;
    };
    const QList<Case> cases = {
        {f.LogPath("chart.png"), true, QByteArray("\x89PNG")},
        {f.LogPath("chart.SVG"), true, QByteArray("<?xml")},
        {f.LogPath("chart.bmp"), false, {}},
        {f.log, false, {}},
    };
    for (const Case& c : cases) {
      const std::optional<QString> failure = f.chart->SavePicture(c.path);
      QVERIFY2(failure.has_value() != c.saved, qPrintable(c.path));
      if (c.saved) {
        QFile file(c.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().startsWith(c.starts), qPrintable(c.path));
      }
    }
    QFile log(f.log);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), log_bytes);
    QVERIFY(!QFile::exists(f.LogPath("chart.bmp")));
  }

  // A window opened again later takes the size its predecessor was left at.
  static void RemembersItsSize() {
    ChartFixture f;
    f.chart->resize(700, 500);
    f.chart->close();
    delete f.chart;
    f.Trigger("MnuChartWindow");
    const auto* again = f.window->findChild<ChartWindow*>();
    QVERIFY(again != nullptr);
    QCOMPARE(again->size(), QSize(700, 500));
  }

  // A click on the chart moves the main window's grid to the record under it.
  static void ClickMovesTheGrid() {
    ChartFixture f;
    f.chart->SetMode(XMode::kByRecord);
    f.plot->Flush();
    const int x = static_cast<int>(f.plot->xAxis->coordToPixel(37));
    const int y = f.plot->axisRect()->rect().center().y();
    QTest::mouseClick(f.plot, Qt::LeftButton, {}, QPoint(x, y));
    QCOMPARE(f.Counter(), 38);
  }
};

QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
