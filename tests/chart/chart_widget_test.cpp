// SPDX-License-Identifier: MIT
// The chart widget as the window uses it, driven by real mouse and wheel events.
#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/chart/category_bars.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "decoding/telemetry_record.h"

namespace orlin {
namespace {

// `count` records one second apart from 2018-03-03 12:00:00. Channel 9 (volts, two decimals)
// steps through 1.00 .. 4.00; channel 33 (hex in the grid) counts up from 4660.
void Fill(
    RecordTable& table, int count,
    const std::function<double(int)>& channel_9 = [](int i) { return 1 + (i % 7) * 0.5; }) {
  for (int i = 0; i < count; ++i) {
    char timestamp[32];
    // Index i becomes seconds past the start, as hour 12 + i/3600, minute (i/60)%60 and second
    // i%60, so i = 3661 gives 13:01:01. The check against 19 asserts that the text is exactly a
    // ten-character date, a space and an eight-character time, with no field running past two
    // digits.
    QCOMPARE(std::snprintf(timestamp, sizeof timestamp, "2018-03-03 %02d:%02d:%02d", 12 + i / 3600,
                           (i / 60) % 60, i % 60),
             19);
    // at() throws past the end of table.records, so count may not exceed the table's slots.
    TelemetryRecord& record = table.records.at(static_cast<std::size_t>(i));
    record.Timestamp = timestamp;
    // Zeroing every channel first keeps values from an earlier Fill out of the channels this call
    // does not set.
    record.Values.fill(0);
    // Channel 0 gets 1000 + i, so the uptime readout case expects "1000" for record 0.
    record.Values[0] = 1000 + i;
    record.Values[9] = channel_9(i);
    record.Values[33] = 4660 + i;
  }
  // Slots at or above count keep whatever an earlier, longer Fill wrote there; only RecordCount
  // marks them as not loaded.
  table.RecordCount = count;
}

}  // namespace

// Qt Test runs each private slot as one test, calling init before it and cleanup after it, so
// every test starts with a new empty table and a new chart shown on screen.
class ChartWidgetTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The C locale keeps locale-aware number text in readouts and labels the same on every host, so
  // the expected strings hold.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  // The chart is resized and exposed before any test runs, so axis geometry, coordToPixel and
  // mouse positions refer to a laid-out widget at its default size.
  void init() {
    table_ = std::make_unique<RecordTable>();
    chart_ = std::make_unique<QCustomPlotChart>();
    chart_->resize(QCustomPlotChart::kDefaultSize);
    chart_->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart_.get()));
  }

  // Releasing both here means no state from one test reaches the next, because init creates them
  // again.
  void cleanup() {
    chart_.reset();
    table_.reset();
  }

  // -------------------------------------------------------------------------------------------
  // Filling and drawing

  void fillingCellByCellReplotsOnceOnTheNextTurnOfTheEventLoop() {
    // Fills every slot the table has, the largest load the chart can receive.
    Fill(*table_, kRecordSlots);
    int replots = 0;
    // afterReplot fires once per real replot, so counting it shows how many times the widget
    // actually redrew.
    connect(chart_.get(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    DrawChannelChart(*chart_, *table_, 9, true, true);
    // Right after DrawChannelChart no replot has happened yet, although every cell has been set.
    QCOMPARE(replots, 0);
    // QTRY_COMPARE spins the event loop until the single deferred replot arrives or the wait times
    // out.
    QTRY_COMPARE(replots, 1);
    // A further turn of the loop must not bring a second replot, so the thousands of cell writes
    // were merged into one.
    QCoreApplication::processEvents();
    QCOMPARE(replots, 1);
  }

  // by_columns is whether CategoryBars is expected to take its column shortcut. With 300 records
  // the bars are wider than a pixel, so the shortcut must not be used.
  void barsNarrowerThanAPixelLookTheSameAsEveryBarDrawn_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("by_columns");
    QTest::newRow("10001 records") << 10001 << false << true;
    QTest::newRow("3000 records around 0") << 3000 << true << true;
    QTest::newRow("300 records, bars wider than a pixel") << 300 << false << false;
  }
  void barsNarrowerThanAPixelLookTheSameAsEveryBarDrawn() {
    QFETCH(int, records);
    QFETCH(bool, negative);
    QFETCH(bool, by_columns);
    // The sine adds a slow swing and the cosine adds jitter between neighbours. Their sum lies in
    // [-4, 4], so the offset 4.5 keeps every value at 0.5 or more, while negative=true lets the
    // values cross 0.
    Fill(*table_, records, [negative](int i) {
      return std::sin(i / 97.0) * 3 + std::cos(i * 1.7) + (negative ? 0 : 4.5);
    });
    DrawChannelChart(*chart_, *table_, 9, true, true);
    auto* bars = chart_->findChild<CategoryBars*>();
    QVERIFY(bars != nullptr);

    // The first render uses whatever drawing mode the bars choose for themselves, which is then
    // checked against by_columns.
    const QImage fast = chart_->RenderImage(QCustomPlotChart::kDefaultSize);
    QCOMPARE(bars->DrewColumns(), by_columns);
    // Forcing every bar to be drawn gives the reference picture, and the two renders must match
    // pixel for pixel.
    bars->SetColumnDrawing(false);
    const QImage every_bar = chart_->RenderImage(QCustomPlotChart::kDefaultSize);
    QVERIFY(!bars->DrewColumns());

    QCOMPARE(fast, every_bar);
    // Not two empty pictures: the bars cover a good part of the plot.
    const QColor outline = bars->pen().color();
    // Counting pixels in the outline colour shows that the match is not two blank images.
    qsizetype bar_pixels = 0;
    for (int y = 0; y < fast.height(); ++y) {
      for (int x = 0; x < fast.width(); ++x) {
        bar_pixels += fast.pixelColor(x, y) == outline ? 1 : 0;
      }
    }
    // At least one twentieth of the picture must be bar outline, and the count is printed on
    // failure.
    QVERIFY2(bar_pixels > fast.width() * fast.height() / 20,
             qPrintable(QString::number(bar_pixels)));
  }

  // The value axis fits the values, and bars rise from its bottom: a channel all below 0
  // shows its shape instead of a block hanging from 0.
  void barsRiseFromTheBottomOfTheValueAxis_data() {
    // Each row is one channel-9 series, with one record per value.
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("all negative, as RSSI")
        << QList<double>{-120, -112, -104, -97, -90, -101, -118, -109};
    QTest::newRow("mixed signs") << QList<double>{-3, -1, 0, 2, 4, 1, -2, 3};
    QTest::newRow("constant") << QList<double>{-100, -100, -100, -100};
  }
  void barsRiseFromTheBottomOfTheValueAxis() {
    QFETCH(QList<double>, values);
    // The table length equals the number of values, so record i holds values[i].
    Fill(*table_, static_cast<int>(values.size()), [&values](int i) { return values[i]; });
    DrawChannelChart(*chart_, *table_, 9, true, true);
    // Flush applies the pending replot, so the axis range read next is the drawn one.
    chart_->Flush();
    // The expected range comes from the same FitValueAxis rule that the chart is meant to follow.
    const ValueAxisRange fitted = FitValueAxis(std::vector<double>(values.begin(), values.end()));
    QCOMPARE(chart_->yAxis->range(), QCPRange(fitted.lower, fitted.upper));

    const QImage image = chart_->RenderImage(QCustomPlotChart::kDefaultSize);
    const auto* bars = chart_->findChild<CategoryBars*>();
    // A bar pixel is either outline or fill colour, so each probe accepts both.
    const auto is_bar = [&image, bars](int x, int y) {
      const QColor colour = image.pixelColor(x, y);
      return colour == bars->pen().color() || colour == bars->brush().color();
    };
    // The bottom row is the key axis, and a tick mark stands over each category's middle.
    const int bottom = static_cast<int>(std::lround(chart_->yAxis->coordToPixel(fitted.lower)));
    for (qsizetype i = 0; i < values.size(); ++i) {
      // Probing 4 pixels right of the category's centre avoids the tick mark drawn over the
      // centre.
      const int x = PixelOf(static_cast<int>(i)).x() + 4;
      const int top = static_cast<int>(std::lround(chart_->yAxis->coordToPixel(values[i])));
      const QString where = QStringLiteral("record %1, column %2, top %3").arg(i).arg(x).arg(top);
      // Two pixels above the axis bottom must already be bar, even for all-negative values.
      QVERIFY2(is_bar(x, bottom - 2), qPrintable(where));
      // One pixel below the value's top lies inside the bar, and two pixels above it lies outside,
      // so the bar ends at its value.
      QVERIFY2(is_bar(x, top + 1), qPrintable(where));
      QVERIFY2(!is_bar(x, top - 2), qPrintable(where));
    }

    // The line is drawn against the same axis.
    DrawChannelChart(*chart_, *table_, 9, false, true);
    chart_->Flush();
    QCOMPARE(chart_->yAxis->range(), QCPRange(fitted.lower, fitted.upper));
  }

  // Switching the type hides one series and shows the other. The line pen is 2 pixels and the bar
  // pen is 1 pixel.
  void barsAndLineHaveTheirPenWidths() {
    Fill(*table_, 50);
    DrawChannelChart(*chart_, *table_, 9, /*bars=*/false, true);
    QCOMPARE(chart_->chart_type(), ChartType::kLine2d);
    QCOMPARE(chart_->SeriesPenPixels(), 2.0);
    QVERIFY(chart_->graph(0)->visible());
    QVERIFY(!chart_->findChild<CategoryBars*>()->visible());
    DrawChannelChart(*chart_, *table_, 9, /*bars=*/true, true);
    QCOMPARE(chart_->chart_type(), ChartType::kBar2d);
    QCOMPARE(chart_->SeriesPenPixels(), 1.0);
    QVERIFY(!chart_->graph(0)->visible());
    QVERIFY(chart_->findChild<CategoryBars*>()->visible());
  }

  // A step of 0 means the chart spaces its own labels, which happens at 100 records or fewer.
  void labelsFollowTheSpacingAndStayApart_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("all_days");
    QTest::addColumn<int>("step");  // 0: the chart's own
    QTest::addColumn<QString>("first_label");
    // The step is the record count over 40, rounded half to even: 10001 gives 250.025, so 250; 101
    // gives 2.525, so 3; 180 gives 4.5, so the even 4.
    QTest::newRow("10001 records, all days") << 10001 << true << 250 << "2018-03-03";
    QTest::newRow("101 records, one day") << 101 << false << 3 << "12:00:00";
    QTest::newRow("180 records, one day") << 180 << false << 4 << "12:00:00";
    QTest::newRow("100 records, the chart's own") << 100 << false << 0 << "12:00:00";
    QTest::newRow("5 records, the chart's own") << 5 << false << 0 << "12:00:00";
  }
  void labelsFollowTheSpacingAndStayApart() {
    QFETCH(int, records);
    QFETCH(bool, all_days);
    QFETCH(int, step);
    QFETCH(QString, first_label);
    Fill(*table_, records);
    DrawChannelChart(*chart_, *table_, 9, true, all_days);
    chart_->Flush();
    const QVector<double> ticks = chart_->xAxis->tickVector();
    const QVector<QString> labels = chart_->xAxis->tickVectorLabels();
    QVERIFY(ticks.size() >= 2);
    // The first tick is on category 0, so the first label belongs to the first record.
    QCOMPARE(ticks.first(), 0.0);
    QCOMPARE(labels.first(), first_label);
    if (step > 0) {
      QCOMPARE(ticks[1] - ticks[0], double(step));
      // Ticks stand at 0, step, 2·step and so on up to the last index, so 10001 records at step
      // 250 give 10000/250 + 1 = 41 ticks.
      QCOMPARE(ticks.size(), (records - 1) / step + 1);
    } else if (records <= 5) {
      // With five records there is room for a label under every category.
      QCOMPARE(ticks.size(), records);  // room for every label
    }
    // One text line height is the smallest gap that keeps neighbouring labels from overlapping.
    const double line_height = QFontMetrics(chart_->xAxis->tickLabelFont()).height();
    for (qsizetype i = 1; i < ticks.size(); ++i) {
      const double apart =
          chart_->xAxis->coordToPixel(ticks[i]) - chart_->xAxis->coordToPixel(ticks[i - 1]);
      QVERIFY2(apart >= line_height, qPrintable(QString("labels %1 px apart").arg(apart)));
    }
    // The label of category i is its own record's.
    const double second = ticks.size() > 1 ? ticks[1] : 0;
    const QString expected = QString::fromStdString(
        all_days ? table_->records[static_cast<std::size_t>(second)].Timestamp.substr(0, 10)
                 : table_->records[static_cast<std::size_t>(second)].Timestamp.substr(11, 8));
    QCOMPARE(labels[1], expected);
  }

  void emptyChartDrawsAndIgnoresTheMouse() {
    // Filling zero records leaves RecordCount at 0, so the chart gets no rows.
    Fill(*table_, 0);
    QSignalSpy clicked(chart_.get(), &QCustomPlotChart::RecordClicked);
    // Without records the time-span text is only its prefix.
    QCOMPARE(DrawChannelChart(*chart_, *table_, 9, true, true), std::string("time span: "));
    chart_->Flush();
    QVERIFY(chart_->xAxis->tickVector().isEmpty());
    QVERIFY(!chart_->RenderImage(QCustomPlotChart::kDefaultSize).isNull());
    // Wheel, click and move in the middle of an empty plot must neither emit RecordClicked nor
    // produce readout text.
    const QPoint middle = chart_->axisRect()->rect().center();
    Wheel(middle, 120);
    QTest::mouseClick(chart_.get(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(chart_.get(), middle);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(chart_->ReadoutText().isEmpty());
  }

  // -------------------------------------------------------------------------------------------
  // Reading the chart

  void wheelZoomsTheTimeAxisAroundTheMouse() {
    // With 1000 records the key axis runs from -0.5 to 999.5, since each category spans its index
    // ± 0.5.
    DrawRecords(1000);
    const QCPRange whole = chart_->xAxis->range();
    const QCPRange values = chart_->yAxis->range();
    QCOMPARE(whole, QCPRange(-0.5, 999.5));
    const QPoint mouse = PixelOf(700);
    const double under_mouse = chart_->xAxis->pixelToCoord(mouse.x());
    // An angle of 120 is one wheel notch in Qt's angleDelta units.
    Wheel(mouse, 120);
    const QCPRange zoomed = chart_->xAxis->range();
    // One notch must shrink the time axis by more than 10%.
    QVERIFY(zoomed.size() < whole.size() * 0.9);
    QVERIFY(zoomed.contains(700));
    // Stays put. A pixel holds about one and a half records here, so the mouse stands near 700,
    // where the pixels fall, not on it.
    QVERIFY(std::fabs(chart_->xAxis->pixelToCoord(mouse.x()) - under_mouse) < 1e-9);
    // PixelOf rounds to a whole pixel, so under_mouse may miss 700 by up to one pixel's worth of
    // records, which is the whole range over the plot width.
    QVERIFY(std::fabs(under_mouse - 700) <= whole.size() / chart_->axisRect()->width());
    QCOMPARE(chart_->yAxis->range(), values);  // the value axis does not zoom

    // A hundred notches go far past the zoom limit, so the clamp is what the next check sees.
    for (int i = 0; i < 100; ++i) {
      Wheel(PixelOf(500), 120);
    }
    QCOMPARE(chart_->xAxis->range().size(), 10.0);  // no further than 10 records
    chart_->Flush();
    // Zoomed in, the tick spacing must shrink so that at least five ticks show.
    QVERIFY(chart_->xAxis->tickVector().size() >= 5);  // zoomed in, more times show, not fewer
    // A hundred notches out must clamp back to exactly the full range.
    for (int i = 0; i < 100; ++i) {
      Wheel(PixelOf(500), -120);
    }
    QCOMPARE(chart_->xAxis->range(), whole);  // no further out than all records
  }

  void dragPansWithinTheRecords() {
    DrawRecords(1000);
    QSignalSpy clicked(chart_.get(), &QCustomPlotChart::RecordClicked);
    // Ten notches in leave room to pan in both directions.
    for (int i = 0; i < 10; ++i) {
      Wheel(PixelOf(500), 120);
    }
    const QCPRange zoomed = chart_->xAxis->range();
    // per_pixel is the number of records under one pixel at this zoom level.
    const double per_pixel = zoomed.size() / chart_->axisRect()->width();

    const QPoint start = PixelOf(500);
    // Dragging the content 100 pixels left must shift the view right by 100·per_pixel records,
    // within two pixels for rounding across the four move steps.
    Drag(start, start - QPoint(100, 0));
    const QCPRange panned = chart_->xAxis->range();
    QCOMPARE(panned.size(), zoomed.size());
    QVERIFY(std::fabs(panned.lower - (zoomed.lower + 100 * per_pixel)) < 2 * per_pixel);

    // A drag fifty widths to the right goes past the first record, and the view must stop at -0.5
    // without changing its width.
    Drag(start, start + QPoint(chart_->width() * 50, 0));  // far past the first record
    QCOMPARE(chart_->xAxis->range().lower, -0.5);
    QCOMPARE(chart_->xAxis->range().size(), zoomed.size());
    // Neither drag ends as a click, so no record is named.
    QCOMPARE(clicked.count(), 0);
  }

  void doubleClickShowsAllRecords() {
    DrawRecords(1000);
    const QCPRange whole = chart_->xAxis->range();
    // 120 * 5 is five notches delivered in one event.
    Wheel(PixelOf(300), 120 * 5);
    QVERIFY(chart_->xAxis->range().size() < whole.size());
    const QPoint at = PixelOf(300);
    // This press, release, double-click, release sequence follows the order in which Qt delivers a
    // real double-click.
    QTest::mousePress(chart_.get(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(chart_.get(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(chart_.get(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(chart_.get(), Qt::LeftButton, {}, at);
    QCOMPARE(chart_->xAxis->range(), whole);
  }

  void everyDrawChartStartsUnzoomed() {
    DrawRecords(1000);
    Wheel(PixelOf(300), 120 * 5);
    // Redrawing, even with the same records, must drop the earlier zoom.
    DrawChannelChart(*chart_, *table_, 9, false, true);  // the same records as a line
    chart_->Flush();
    QCOMPARE(chart_->xAxis->range(), QCPRange(-0.5, 999.5));
    Wheel(PixelOf(300), 120 * 5);
    // A shorter Fill reuses the table, and RecordCount becomes 40, so the full range is -0.5 to
    // 39.5.
    Fill(*table_, 40);
    DrawChannelChart(*chart_, *table_, 9, true, true);
    chart_->Flush();
    QCOMPARE(chart_->xAxis->range(), QCPRange(-0.5, 39.5));
  }

  // -------------------------------------------------------------------------------------------
  // Records appended while a log grows

  void addedRecordsDrawAsIfDrawnWhole_data() {
    QTest::addColumn<bool>("bars");
    QTest::newRow("bars") << true;
    QTest::newRow("line") << false;
  }
  void addedRecordsDrawAsIfDrawnWhole() {
    QFETCH(bool, bars);
    // Across 100 records, where the chart stops spacing its labels itself.
    Fill(*table_, 150);
    // Only the first 90 of the filled records count as loaded for the first draw.
    table_->RecordCount = 90;
    DrawChannelChart(*chart_, *table_, 9, bars, false);
    chart_->Flush();
    table_->RecordCount = 150;
    // The rows from 90 on are appended to the chart drawn with 90 records.
    DrawAddedRecords(*chart_, *table_, 90, 9, false);
    const QImage grown = chart_->RenderImage(QCustomPlotChart::kDefaultSize);

    // A second chart drawn from all 150 records at once is the reference that the grown chart must
    // match pixel for pixel.
    QCustomPlotChart whole;
    whole.resize(QCustomPlotChart::kDefaultSize);
    DrawChannelChart(whole, *table_, 9, bars, false);
    QCOMPARE(grown, whole.RenderImage(QCustomPlotChart::kDefaultSize));
    QCOMPARE(chart_->xAxis->range(), QCPRange(-0.5, 149.5));

    // Qt drops a move to where the mouse already is, as after the row before.
    QTest::mouseMove(chart_.get(), QPoint(1, 1));
    // Record 140 has channel 9 = 1 + (140 % 7)·0.5 = 1.00, and it lies 140 seconds after the
    // start, so 12:02:20.
    QTest::mouseMove(chart_.get(), PixelOf(140));
    QCOMPARE(chart_->ReadoutText(), "2018-03-03 12:02:20   1.00 V");
  }

  void addedRecordsKeepTheZoom() {
    DrawRecords(1000);
    // Five notches leave the chart zoomed in before records are added.
    for (int i = 0; i < 5; ++i) {
      Wheel(PixelOf(300), 120);
    }
    const QCPRange zoomed = chart_->xAxis->range();
    Fill(*table_, 1200);
    // Adding records while zoomed must keep the visible range unchanged.
    DrawAddedRecords(*chart_, *table_, 1000, 9, true);
    chart_->Flush();
    QCOMPARE(chart_->xAxis->range(), zoomed);

    // Zoomed out to everything again, the chart goes on showing everything as it grows.
    for (int i = 0; i < 100; ++i) {
      // Zooming all the way out returns to the full view, and after that the view follows the
      // growth.
      Wheel(PixelOf(300), -120);
    }
    QCOMPARE(chart_->xAxis->range(), QCPRange(-0.5, 1199.5));
    Fill(*table_, 1300);
    DrawAddedRecords(*chart_, *table_, 1200, 9, true);
    chart_->Flush();
    QCOMPARE(chart_->xAxis->range(), QCPRange(-0.5, 1299.5));
  }

  void readoutShowsTheRecordUnderTheMouse_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("readout");
    // Record 5 gives 1 + 5·0.5 = 3.50. Record 199 gives 199 % 7 = 3, so 2.50. Channel 33 at record
    // 20 gives 4660 + 20 = 4680. Channel 0 at record 0 gives 1000.
    QTest::newRow("volts, two decimals") << 9 << 5 << "2018-03-03 12:00:05   3.50 V";
    QTest::newRow("last record") << 9 << 199 << "2018-03-03 12:03:19   2.50 V";
    QTest::newRow("no unit, the plotted number") << 33 << 20 << "2018-03-03 12:00:20   4680";
    QTest::newRow("uptime") << 0 << 0 << "2018-03-03 12:00:00   1000";
  }
  void readoutShowsTheRecordUnderTheMouse() {
    QFETCH(int, channel);
    QFETCH(int, record);
    QFETCH(QString, readout);
    Fill(*table_, 200);
    DrawChannelChart(*chart_, *table_, channel, true, true);
    chart_->Flush();
    // Before the mouse has moved over the chart, the readout is empty.
    QVERIFY(chart_->ReadoutText().isEmpty());
    QTest::mouseMove(chart_.get(), PixelOf(record));
    QCOMPARE(chart_->ReadoutText(), readout);
    // Below the plot, among the labels: no record.
    QTest::mouseMove(chart_.get(), QPoint(PixelOf(record).x(), chart_->height() - 3));
    QVERIFY(chart_->ReadoutText().isEmpty());
  }

  void readoutNeverPairsNewValuesWithOldTimes() {
    Fill(*table_, 200);
    DrawChannelChart(*chart_, *table_, 9, true, true);
    chart_->Flush();
    // A plain DrawChart, without the readout's context: values, but no stale timestamps.
    Fill(*table_, 100, [](int) { return 2.0; });
    // DrawChart is called instead of DrawChannelChart, so the chart gets values without the
    // timestamps the readout would pair them with. The readout therefore shows only the number.
    DrawChart(*chart_, *table_, 9, true, true);
    chart_->Flush();
    QTest::mouseMove(chart_.get(), PixelOf(10));
    // The value 2.0 shows as "2", with no unit and no time.
    QCOMPARE(chart_->ReadoutText(), QString("2"));
  }

  void clickNamesTheRecordUnderTheMouse() {
    DrawRecords(1000);
    QSignalSpy clicked(chart_.get(), &QCustomPlotChart::RecordClicked);
    // About one and a half records to a pixel: the click names the one whose category holds
    // the pixel's place, 123 or a neighbour.
    const QPoint at = PixelOf(123);
    QTest::mouseClick(chart_.get(), Qt::LeftButton, {}, at);
    QCOMPARE(clicked.count(), 1);
    const int named = clicked.takeFirst().at(0).toInt();
    QVERIFY2(std::abs(named - 123) <= 1, qPrintable(QString::number(named)));
    QVERIFY(std::fabs(chart_->xAxis->pixelToCoord(at.x()) - named) <= 0.5);

    // Twenty notches around 800 make each record several pixels wide, so a click at 805's centre
    // must name 805 exactly.
    for (int i = 0; i < 20; ++i) {
      Wheel(PixelOf(800), 120);
    }
    QTest::mouseClick(chart_.get(), Qt::LeftButton, {}, PixelOf(805));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.takeFirst().at(0).toInt(), 805);

    // The right button, and the labels below the plot, name no record.
    QTest::mouseClick(chart_.get(), Qt::RightButton, {}, PixelOf(805));
    QTest::mouseClick(chart_.get(), Qt::LeftButton, {},
                      QPoint(PixelOf(805).x(), chart_->height() - 3));
    QCOMPARE(clicked.count(), 0);
  }

 private:
  // This is the standard draw for the interaction tests: channel 9 as bars with date labels,
  // flushed so the axes are final.
  void DrawRecords(int count) {
    Fill(*table_, count);
    DrawChannelChart(*chart_, *table_, 9, true, true);
    chart_->Flush();
  }

  // Returns the pixel over the record's category centre, vertically in the middle of the plot,
  // which is the point the readout and click tests aim at.
  QPoint PixelOf(int record) const {
    return QPoint(static_cast<int>(std::lround(chart_->xAxis->coordToPixel(record))),
                  chart_->axisRect()->rect().center().y());
  }

  // The vertical angleDelta is (0, angle), and a positive angle scrolls away from the user.
  // sendEvent delivers the event synchronously, so the range can be checked right after the call.
  void Wheel(QPoint at, int angle) {
    QWheelEvent event(at, chart_->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart_.get(), &event);
  }

  // Four intermediate moves make the chart see a drag rather than a jump, and the last move lands
  // exactly on to.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(chart_.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
      QTest::mouseMove(chart_.get(), from + (to - from) * step / 4);
    }
    QTest::mouseRelease(chart_.get(), Qt::LeftButton, {}, to);
  }

  std::unique_ptr<RecordTable> table_;
  std::unique_ptr<QCustomPlotChart> chart_;
};

}  // namespace orlin

QTEST_MAIN(orlin::ChartWidgetTest)
#include "chart_widget_test.moc"
