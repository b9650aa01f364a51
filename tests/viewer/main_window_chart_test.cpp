// SPDX-License-Identifier: MIT
// Channel selection and the chart in the real window, driven by clicks on the option buttons,
// the "B" box and the chart itself.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <cmath>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/chart/qcustomplot_chart.h"

using orlin::QCustomPlotChart;
using orlin::viewer::testing::LineTimestamp;
using orlin::viewer::testing::WindowFixture;
using orlin::viewer::testing::WriteLog;
using orlin::viewer::testing::WriteText;

namespace {

const QColor kHighlight(255, 255, 192);
const QColor kWhite(255, 255, 255);

QCustomPlotChart* Chart(WindowFixture& f) { return f.window->Controls().MSChart1; }

// A click where the user clicks: on the button's indicator.
void ClickIndicator(QAbstractButton* button, QStyle::SubElement indicator) {
  QStyleOptionButton option;
  option.initFrom(button);
  const QRect rect = button->style()->subElementRect(indicator, &option, button);
  QTest::mouseClick(button, Qt::LeftButton, {}, rect.isValid() ? rect.center() : QPoint(6, 6));
}

void ClickOption(WindowFixture& f, int channel) {
  ClickIndicator(f.window->Controls().Option1[static_cast<std::size_t>(channel)],
                 QStyle::SE_RadioButtonIndicator);
}

void ClickB(WindowFixture& f) {
  ClickIndicator(f.window->Controls().Check1, QStyle::SE_CheckBoxIndicator);
}

QPoint PixelOf(QCustomPlotChart& chart, int record) {
  return QPoint(static_cast<int>(std::lround(chart.xAxis->coordToPixel(record))),
                chart.axisRect()->rect().center().y());
}

// The readout of `record`: its timestamp, the plotted value and the channel's unit. The move
// goes to the chart itself, whichever window is on top.
QString ReadoutAt(QCustomPlotChart& chart, int record) {
  chart.Flush();
  const QPoint at = PixelOf(chart, record);
  QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&chart, &move);
  return chart.ReadoutText();
}

// What a chart of its own shows for `channel` of the window's table: the window's chart must
// show the same.
QString ExpectedReadout(WindowFixture& f, int channel, bool bars, int record) {
  QCustomPlotChart reference;
  reference.resize(QCustomPlotChart::kDefaultSize);
  reference.show();
  if (!QTest::qWaitForWindowExposed(&reference)) {
    return QStringLiteral("(the reference chart was not shown)");
  }
  orlin::DrawChannelChart(reference, f.window->Table(), channel, bars, true);
  return ReadoutAt(reference, record);
}

// Limits of the window's program folder: Exp 1 Failure (34) reads FAIL in every line WriteLog
// writes, so it is red; TX Antenna (43) reads DEPLOYED, so it is green. The bad line is named
// and left out, and the others still apply.
const QByteArray kLimits =
    "Exp 1 Failure = 0, , , 0\r\n"
    "No Such Channel = 1, 2, 3, 4\r\n"
    "TX Antenna = , 1, ,\r\n";

// The values of the chart's limit lines, from the lowest limit up.
QList<double> LimitLines(QCustomPlotChart& chart) {
  QList<double> values;
  for (int i = 0; i < chart.itemCount(); ++i) {
    if (const auto* line = qobject_cast<QCPItemStraightLine*>(chart.item(i))) {
      values << line->point1->coords().y();
    }
  }
  return values;
}

QColor BoxColour(WindowFixture& f, int channel) {
  return f.window->Controls().Text1[static_cast<std::size_t>(channel)]->palette().color(
      QPalette::Base);
}

}  // namespace

class MainWindowChartTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }
  void ClickSelectsAChannel_data();
  void ClickSelectsAChannel();
  void EveryLoadSelectsChannel9();
  void BSwitchesBetweenBarsAndLine();
  void TimeSpanBelowTheChart_data();
  void TimeSpanBelowTheChart();
  void ClickOnARecordMovesTheScrollBar_data();
  void ClickOnARecordMovesTheScrollBar();
};

void MainWindowChartTest::ClickSelectsAChannel_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QList<double>>("limit_lines");
  QTest::addColumn<QString>("limit_crossed");  // the value box's tooltip; empty: not marked

  QTest::newRow("volts") << 9 << "Panel +X Volts (V)" << QList<double>() << QString();
  QTest::newRow("rpm") << 22 << "SPIN (rpm)" << QList<double>() << QString();
  QTest::newRow("no unit") << 33 << "IHU Diagnostic" << QList<double>() << QString();
  QTest::newRow("uptime, whose unit label is hidden")
      << 0 << "Uptime" << QList<double>() << QString();
  QTest::newRow("antenna state, green within its limit")
      << 43 << "TX Antenna" << QList<double>{1} << QString();
  QTest::newRow("failure flag reading FAIL, red")
      << 34 << "Exp 1 Failure" << QList<double>{0, 0} << "Above the red high limit 0";
}

void MainWindowChartTest::ClickSelectsAChannel() {
  QFETCH(int, channel);
  QFETCH(QString, caption);
  QFETCH(QList<double>, limit_lines);
  QFETCH(QString, limit_crossed);

  QTemporaryDir program;
  WriteText(QDir(program.path()).filePath("limits.ini"), kLimits);
  WindowFixture f(program.path());
  WriteLog(f.LogPath("a.log"), 120, 5000);
  f.Open({f.LogPath("a.log")});
  ClickOption(f, 20);  // away from the load's channel 9 first, so the highlight has to move
  ClickOption(f, channel);

  auto& c = f.window->Controls();
  // A value outside its limits is framed over its box, whatever its highlight, with a sign
  // beside it and a tooltip; green or without limits the box is as it always was.
  const QLineEdit* box = c.Text1[static_cast<std::size_t>(channel)];
  QCOMPARE(box->toolTip(), limit_crossed);
  const auto* frame = c.Option1[0]->parentWidget()->findChild<QFrame*>(
      QStringLiteral("LimitFrame_%1").arg(channel), Qt::FindDirectChildrenOnly);
  const auto* sign = c.Option1[0]->parentWidget()->findChild<QLabel*>(
      QStringLiteral("LimitSign_%1").arg(channel), Qt::FindDirectChildrenOnly);
  QCOMPARE(frame != nullptr && frame->isVisible(), !limit_crossed.isEmpty());
  QCOMPARE(sign != nullptr && sign->isVisible(), !limit_crossed.isEmpty());
  if (!limit_crossed.isEmpty()) {
    QCOMPARE(frame->geometry(), box->geometry());
    QCOMPARE(sign->text(), QString::fromUtf8("\u25B2\u25B2"));  // above, red
    QCOMPARE(sign->toolTip(), limit_crossed);
  }
  QCOMPARE(LimitLines(*Chart(f)), limit_lines);
  QCOMPARE(f.window->SelectedChannel(), channel);
  QCOMPARE(c.Frame1->title(), caption);
  QCOMPARE(c.Option1Group->checkedId(), channel);
  for (int other = 0; other < orlin::kChannelCount; ++other) {
    QCOMPARE(BoxColour(f, other), other == channel ? kHighlight : kWhite);
  }
  QCOMPARE(Chart(f)->chart_type(), orlin::ChartType::kBar2d);
  for (const int record : {0, 57, 119}) {
    QCOMPARE(ReadoutAt(*Chart(f), record), ExpectedReadout(f, channel, true, record));
  }

  // A channel without limits draws no lines, whichever had them before; the grid's marks stay.
  ClickOption(f, 9);
  QCOMPARE(LimitLines(*Chart(f)), QList<double>());
  QCOMPARE(c.Text1[34]->toolTip(), "Above the red high limit 0");
}

void MainWindowChartTest::EveryLoadSelectsChannel9() {
  WindowFixture f;
  QCOMPARE(f.window->SelectedChannel(), 0);
  QCOMPARE(f.window->Controls().Frame1->title(), "");
  WriteLog(f.LogPath("a.log"), 120, 5000);
  f.Open({f.LogPath("a.log")});
  QCOMPARE(f.window->SelectedChannel(), 9);
  ClickOption(f, 20);
  QCOMPARE(f.window->SelectedChannel(), 20);

  f.Open({});  // the same log again
  QCOMPARE(f.window->SelectedChannel(), 9);
  QCOMPARE(f.window->Controls().Frame1->title(), "Panel +X Volts (V)");
  QCOMPARE(BoxColour(f, 9), kHighlight);
  QCOMPARE(BoxColour(f, 20), kWhite);
  QCOMPARE(ReadoutAt(*Chart(f), 30), ExpectedReadout(f, 9, true, 30));
}

void MainWindowChartTest::BSwitchesBetweenBarsAndLine() {
  WindowFixture f;
  WriteLog(f.LogPath("a.log"), 120, 5000);
  f.Open({f.LogPath("a.log")});
  ClickOption(f, 22);
  QCustomPlotChart* chart = Chart(f);
  QCOMPARE(chart->chart_type(), orlin::ChartType::kBar2d);
  QCOMPARE(chart->SeriesPenPixels(), 1.0);

  ClickB(f);
  QVERIFY(!f.window->Controls().Check1->isChecked());
  QCOMPARE(chart->chart_type(), orlin::ChartType::kLine2d);
  QCOMPARE(chart->SeriesPenPixels(), 2.0);  // 30 twips
  // The same channel, now as a line through the records.
  QCOMPARE(f.window->SelectedChannel(), 22);
  QCOMPARE(f.window->Controls().Frame1->title(), "SPIN (rpm)");
  chart->Flush();
  QCOMPARE(chart->graph(0)->dataCount(), 120);
  for (const int record : {0, 64, 119}) {
    QCOMPARE(chart->graph(0)->data()->at(record)->value,
             orlin::viewer::RecordAt(f.window->Table(), record).Values[22]);
  }

  ClickB(f);
  QCOMPARE(chart->chart_type(), orlin::ChartType::kBar2d);
  QCOMPARE(chart->SeriesPenPixels(), 1.0);
  QCOMPARE(ReadoutAt(*chart, 64), ExpectedReadout(f, 22, true, 64));
}

void MainWindowChartTest::TimeSpanBelowTheChart_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<QString>("time_span");

  QTest::newRow("120 lines") << 120 << "time span: " + LineTimestamp(0) + "->" + LineTimestamp(119);
  QTest::newRow("one line") << 1 << "time span: " + LineTimestamp(0) + "->" + LineTimestamp(0);
  QTest::newRow("empty log") << 0 << "time span: ";
}

void MainWindowChartTest::TimeSpanBelowTheChart() {
  QFETCH(int, lines);
  QFETCH(QString, time_span);

  WindowFixture f;
  WriteLog(f.LogPath("long.log"), 300, 5000);
  f.Open({f.LogPath("long.log")});
  const QString path = f.LogPath("a.log");
  if (lines > 0) {
    WriteLog(path, lines, 7000);
  } else {
    WriteText(path, "");
  }
  f.Open({path});

  QCOMPARE(f.window->Controls().Label3->text(), time_span);
  QCustomPlotChart* chart = Chart(f);
  chart->Flush();
  // The new records only: nothing of the 300 lines before is left in the chart.
  QCOMPARE(chart->xAxis->tickVector().isEmpty(), lines == 0);
  if (lines > 0) {
    QCOMPARE(chart->xAxis->range(), QCPRange(-0.5, lines - 0.5));
  }
  QCOMPARE(ReadoutAt(*chart, 0).isEmpty(), lines == 0);
  QVERIFY(f.dialogs->messages.isEmpty());
}

void MainWindowChartTest::ClickOnARecordMovesTheScrollBar_data() {
  QTest::addColumn<int>("record");

  QTest::newRow("a record inside") << 57;
  QTest::newRow("the last record") << 119;
  // Right after a load the bar stands on 1 while the grid shows the tenth line.
  QTest::newRow("the record the bar stands on") << 0;
}

void MainWindowChartTest::ClickOnARecordMovesTheScrollBar() {
  QFETCH(int, record);

  WindowFixture f;
  WriteLog(f.LogPath("a.log"), 120, 5000);
  f.Open({f.LogPath("a.log")});
  QCustomPlotChart* chart = Chart(f);
  chart->Flush();
  QTest::mouseClick(chart, Qt::LeftButton, {}, PixelOf(*chart, record));

  QCOMPARE(f.window->Controls().HScroll1->value(), record + 1);
  QCOMPARE(f.window->Controls().Text2->text(), QString("#%1 / 120").arg(record + 1));
  QCOMPARE(f.Value(0), QString::number(5000 + record));
  QCOMPARE(f.window->Controls().Label1->text(), LineTimestamp(record));
}

QTEST_MAIN(MainWindowChartTest)
#include "main_window_chart_test.moc"
